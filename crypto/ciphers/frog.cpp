// SPDX-License-Identifier: GPL-2.0-or-later
// FROG as in its AES submission's reference code, with the block size fixed at 32 bytes.
#include "crypto/ciphers/frog.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "crypto/ciphers/frog_tables.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr std::size_t kBlock = 32;
constexpr std::size_t kRandomSeedBytes = 251;

struct Record {
    const std::uint8_t* xorBytes;
    const std::uint8_t* subst;
    const std::uint8_t* spread;
};

inline Record RecordAt(const std::uint8_t* internalKey, std::size_t iteration) {
    const std::uint8_t* r = internalKey + iteration * TCipher_FROG::kRecordBytes;
    return {r + TCipher_FROG::kXorBytesOffset, r + TCipher_FROG::kSubstOffset,
            r + TCipher_FROG::kSpreadOffset};
}

// Turns the first n bytes of area into a permutation of 0..n-1, each byte choosing, as an offset
// from the previous choice, among the values still unused.
void MakePermutation(std::uint8_t* area, std::size_t n) {
    std::uint8_t unused[256];
    for (std::size_t i = 0; i < n; ++i) unused[i] = static_cast<std::uint8_t>(i);
    std::size_t count = n;
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        j = (j + area[i]) % count;
        area[i] = unused[j];
        std::memmove(unused + j, unused + j + 1, count - j - 1);
        --count;
        if (j >= count) j = 0;
    }
    area[n - 1] = unused[0];
}

void Invert(std::uint8_t* permutation) {
    std::uint8_t inverse[256];
    for (std::size_t i = 0; i < 256; ++i) inverse[permutation[i]] = static_cast<std::uint8_t>(i);
    std::memcpy(permutation, inverse, sizeof inverse);
}

// Links the cycles of the spread permutation into one, then moves every target that is the next
// position on by one more place, since that position already receives the byte.
void ShapeSpread(std::uint8_t* spread) {
    bool used[kBlock] = {};
    std::size_t j = 0;
    for (std::size_t step = 0; step + 1 < kBlock; ++step) {
        if (spread[j] == 0) {
            std::size_t l = j;
            do {
                l = (l + 1) % kBlock;
            } while (used[l]);
            spread[j] = static_cast<std::uint8_t>(l);
            std::size_t at = l;
            while (spread[at] != l) at = spread[at];
            spread[at] = 0;
        }
        used[j] = true;
        j = spread[j];
    }
    // The cycle is not kept here: a moved target generally breaks it (the known answers rely on
    // exactly this), but no byte ever spreads into its own or the next position.
    for (std::size_t k = 0; k < kBlock; ++k) {
        if (spread[k] == (k + 1) % kBlock) spread[k] = static_cast<std::uint8_t>((k + 2) % kBlock);
    }
}

void MakeInternalKey(std::uint8_t* area, bool decrypting) {
    for (std::size_t i = 0; i < TCipher_FROG::kIterations; ++i) {
        std::uint8_t* record = area + i * TCipher_FROG::kRecordBytes;
        std::uint8_t* subst = record + TCipher_FROG::kSubstOffset;
        MakePermutation(subst, 256);
        if (decrypting) Invert(subst);
        std::uint8_t* spread = record + TCipher_FROG::kSpreadOffset;
        MakePermutation(spread, kBlock);
        ShapeSpread(spread);
    }
}

// Each position takes the previous position's new byte; that byte is carried in a register
// instead of being stored and loaded again, which would put a memory round trip on the chain.
// The two targets of a byte never coincide: a spread target is never the position itself nor
// the next one.
void Encrypt(const std::uint8_t* internalKey, std::uint8_t* x) {
    for (std::size_t i = 0; i < TCipher_FROG::kIterations; ++i) {
        const Record r = RecordAt(internalKey, i);
        std::uint8_t a = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            a = r.subst[static_cast<std::uint8_t>(x[j] ^ a ^ r.xorBytes[j])];
            x[r.spread[j]] ^= a;
            x[j] = a;
        }
        x[0] ^= a;
    }
}

void Decrypt(const std::uint8_t* internalKey, std::uint8_t* x) {
    for (std::size_t i = TCipher_FROG::kIterations; i-- > 0;) {
        const Record r = RecordAt(internalKey, i);
        for (std::size_t j = kBlock; j-- > 0;) {
            const std::uint8_t c = x[j];
            x[r.spread[j]] ^= c;
            x[(j + 1) % kBlock] ^= c;
            x[j] = r.subst[c] ^ r.xorBytes[j];
        }
    }
}

}  // namespace

const std::uint8_t TCipher_FROG::ReferenceVector[32] = {
    0x22, 0x2D, 0x06, 0x67, 0x16, 0x31, 0x9C, 0xC8, 0xA5, 0x56, 0x4B, 0x4C, 0xF7, 0x69, 0xB0, 0x7A,
    0xD5, 0x1F, 0x9F, 0xB8, 0xD0, 0x0E, 0xED, 0xD1, 0x70, 0x50, 0x9B, 0xC8, 0x0B, 0x35, 0x28, 0x4A};

const CipherClass& TCipher_FROG::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_FROG>("TCipher_FROG");
    return cls;
}

void TCipher_FROG::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    const auto length = static_cast<std::size_t>(size);

    // A first internal key from the key bytes and the random seed, each repeated on its own.
    std::uint8_t* schedule = Schedule();
    for (std::size_t i = 0; i < kInternalKeyBytes; ++i) {
        schedule[i] = key[i % length] ^ tables::FrogRandomSeed[i % kRandomSeedBytes];
    }
    MakeInternalKey(schedule, false);

    // Encrypting a block made from the key under that first internal key, over and over, gives
    // the bytes of the real one.
    std::array<std::uint8_t, kBlock> buffer{};
    for (std::size_t i = 0; i < std::min(length, kBlock); ++i) buffer[i] ^= key[i];
    buffer[0] ^= static_cast<std::uint8_t>(length);
    std::array<std::uint8_t, kInternalKeyBytes> randomKey;
    for (std::size_t at = 0; at < kInternalKeyBytes; at += kBlock) {
        Encrypt(schedule, buffer.data());
        std::memcpy(randomKey.data() + at, buffer.data(), kBlock);
    }

    // The first internal key and everything else of this load are wiped before the real keys
    // are built.
    Wipe();
    std::memcpy(schedule, randomKey.data(), kInternalKeyBytes);
    MakeInternalKey(schedule, false);
    std::memcpy(schedule + kInternalKeyBytes, randomKey.data(), kInternalKeyBytes);
    MakeInternalKey(schedule + kInternalKeyBytes, true);
    SecureZero(randomKey.data(), randomKey.size());
    SecureZero(buffer.data(), buffer.size());
}

void TCipher_FROG::EncryptBlock(std::uint8_t* block) {
    Encrypt(Schedule(), block);
}

void TCipher_FROG::DecryptBlock(std::uint8_t* block) {
    Decrypt(Schedule() + kInternalKeyBytes, block);
}

}  // namespace lumvault
