// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/blowfish.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/blowfish_tables.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the four S-boxes (words 0..1023), then the P-array (words 1024..1041).
constexpr int kSBoxWords = 1024;
// With the 1024 S-box words this makes 1042 words, or 4168 bytes, which is the ScheduleSize in
// Sizes.
constexpr int kPWords = 18;

// Each byte of x, top byte first, indexes its own 256-word box: 0x01020304 reads s[1], s[258],
// s[515] and s[772]. The sums wrap modulo 2^32, and the add, XOR, add order is part of the cipher.
inline std::uint32_t F(const std::uint32_t* s, std::uint32_t x) {
    return ((s[x >> 24] + s[256 + ((x >> 16) & 0xFF)]) ^ s[512 + ((x >> 8) & 0xFF)]) +
           s[768 + (x & 0xFF)];
}

// Each pass does two rounds with the halves trading roles, which saves a swap per round. The key
// word is XORed into the half that the next F reads.
inline void Encrypt(const std::uint32_t* s, std::uint32_t& left, std::uint32_t& right) {
    const std::uint32_t* p = s + kSBoxWords;
    std::uint32_t l = left ^ p[0];
    std::uint32_t r = right;
    for (int i = 1; i <= 16; i += 2) {
        r ^= p[i] ^ F(s, l);
        l ^= p[i + 1] ^ F(s, r);
    }
    // The halves leave crossed over, so Decrypt can begin by XORing p[17] into the first word.
    left = r ^ p[17];
    right = l;
}

// Runs the same network with the P-array read from p[17] down to p[0]; the S-boxes are used
// unchanged.
inline void Decrypt(const std::uint32_t* s, std::uint32_t& left, std::uint32_t& right) {
    const std::uint32_t* p = s + kSBoxWords;
    std::uint32_t l = left ^ p[17];
    std::uint32_t r = right;
    for (int i = 16; i >= 1; i -= 2) {
        r ^= p[i] ^ F(s, l);
        l ^= p[i - 1] ^ F(s, r);
    }
    left = r ^ p[0];
    right = l;
}

// Encrypt or Decrypt on Lanes blocks side by side, for blocks that do not wait for each other:
// their S-box look-ups overlap.
template <bool Decrypting, std::size_t Lanes>
inline void CryptLanes(const std::uint32_t* s, std::array<BlockWords<2>, Lanes>& x) {
    const std::uint32_t* p = s + kSBoxWords;
    // Mirroring the index lets one loop serve both directions: when decrypting, key(0) is p[17]
    // and key(17) is p[0].
    const auto key = [p](int i) { return Decrypting ? p[17 - i] : p[i]; };
    std::uint32_t l[Lanes], r[Lanes];
    for (std::size_t j = 0; j < Lanes; ++j) l[j] = x[j][0] ^ key(0), r[j] = x[j][1];
    for (int i = 1; i <= 16; i += 2) {
        for (std::size_t j = 0; j < Lanes; ++j) r[j] ^= key(i) ^ F(s, l[j]);
        for (std::size_t j = 0; j < Lanes; ++j) l[j] ^= key(i + 1) ^ F(s, r[j]);
    }
    for (std::size_t j = 0; j < Lanes; ++j) x[j] = {r[j] ^ key(17), l[j]};
}

}  // namespace

const std::uint8_t TCipher_Blowfish::ReferenceVector[32] = {
    0x19, 0x71, 0xca, 0xcd, 0x2b, 0x9c, 0x85, 0x29, 0xda, 0x81, 0x47, 0xb7, 0xeb, 0xce, 0x16, 0xc6,
    0x91, 0x0e, 0x1d, 0xc8, 0x40, 0x12, 0x3e, 0x35, 0x70, 0xed, 0xbc, 0x96, 0x4c, 0x13, 0xd0, 0xb8};

const CipherClass& TCipher_Blowfish::StaticClass() {
    // The registry tells classes apart by address, so there must be just this one object.
    static const CipherClass cls = MakeCipherClass<TCipher_Blowfish>("TCipher_Blowfish");
    return cls;
}

void TCipher_Blowfish::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint32_t* s = ScheduleAs<std::uint32_t>();
    std::uint32_t* p = s + kSBoxWords;
    std::memcpy(s, tables::BlowfishInitialS, sizeof tables::BlowfishInitialS);
    std::memcpy(p, tables::BlowfishInitialP, sizeof tables::BlowfishInitialP);
    // k runs on across word borders: the key 01 02 03 gives 0x01020301, then 0x02030102. A size of
    // 0 would divide by zero, which the MinKeySize of 1 rules out.
    int k = 0;
    for (int i = 0; i < kPWords; ++i) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | key[k];
            k = (k + 1) % size;
        }
        p[i] ^= word;
    }
    // The block starts at zero and is not reset between the loops. Each of the 521 encryptions (9
    // for P, 512 for S) takes the previous output and already uses the words replaced so far, so
    // the loops can be neither reordered nor run in parallel.
    std::uint32_t left = 0, right = 0;
    for (int i = 0; i < kPWords; i += 2) {
        Encrypt(s, left, right);
        p[i] = left;
        p[i + 1] = right;
    }
    for (int i = 0; i < kSBoxWords; i += 2) {
        Encrypt(s, left, right);
        s[i] = left;
        s[i + 1] = right;
    }
    // The halves still equal the last two S-box words, which are key material.
    SecureZero(&left, sizeof left);
    SecureZero(&right, sizeof right);
}

auto TCipher_Blowfish::EncryptWords() const {
    // The lambda holds a pointer into the schedule, not a copy, so it must not outlive the cipher
    // object.
    return [s = ScheduleAs<std::uint32_t>()](BlockWords<2>& x) { Encrypt(s, x[0], x[1]); };
}

auto TCipher_Blowfish::DecryptWords() const {
    return [s = ScheduleAs<std::uint32_t>()](BlockWords<2>& x) { Decrypt(s, x[0], x[1]); };
}

auto TCipher_Blowfish::EncryptLanes() const {
    return [s = ScheduleAs<std::uint32_t>()](std::array<BlockWords<2>, Lanes>& x) {
        CryptLanes<false>(s, x);
    };
}

auto TCipher_Blowfish::DecryptLanes() const {
    return [s = ScheduleAs<std::uint32_t>()](std::array<BlockWords<2>, Lanes>& x) {
        CryptLanes<true>(s, x);
    };
}

// This has to follow the four functions above: their return types are deduced from their bodies,
// which must be seen before the template uses them.
template class TWordCipher<TCipher_Blowfish, 2, WordOrder::Big>;

}  // namespace lumvault
