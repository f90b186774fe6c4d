// SPDX-License-Identifier: GPL-2.0-or-later
// RC4 key set-up and key stream as commonly published (the values of RFC 6229 hold).
#include "crypto/ciphers/rc4.h"

#include <algorithm>
#include <cstring>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the running permutation S, then the copy of S taken right after key loading
// (after the IV step), which RestartChain returns to.
constexpr std::size_t kStateBytes = 256;
constexpr std::size_t kBlock = 16;
// Key stream made ahead per batch: 64 blocks.
constexpr std::size_t kBatchBytes = 1024;

}  // namespace

const std::uint8_t TCipher_RC4::ReferenceVector[32] = {
    0x2d, 0x8f, 0xee, 0x42, 0x87, 0x7b, 0xae, 0x72, 0xf8, 0x2b, 0x8c, 0xa5, 0x12, 0x14, 0xa8, 0x7e,
    0x7e, 0x8c, 0xdb, 0x5e, 0x96, 0x49, 0x6c, 0x9c, 0xee, 0x5e, 0x20, 0x6c, 0x7a, 0x67, 0x02, 0x5d};

const CipherClass& TCipher_RC4::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_RC4>("TCipher_RC4");
    return cls;
}

void TCipher_RC4::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t* s = Schedule();
    stream_ = StreamPosition{};
    for (std::size_t n = 0; n < kStateBytes; ++n) s[n] = static_cast<std::uint8_t>(n);
    const auto length = static_cast<std::size_t>(size);
    std::uint8_t j = 0;
    for (std::size_t n = 0; n < kStateBytes; ++n) {
        const std::uint8_t a = s[n];
        j = static_cast<std::uint8_t>(j + a + key[n % length]);
        s[n] = s[j];
        s[j] = a;
    }
    SecureZero(&j, sizeof j);
}

// Runs after the IV step of the key load, so a restart replays the stream from the point the
// first message began, not from the bare key.
void TCipher_RC4::KeyLoaded() {
    std::uint8_t* s = Schedule();
    std::memcpy(s + kStateBytes, s, kStateBytes);
    saved_ = *stream_;
}

void TCipher_RC4::RestartOwnState() {
    std::uint8_t* s = Schedule();
    std::memcpy(s, s + kStateBytes, kStateBytes);
    stream_ = *saved_;
}

void TCipher_RC4::WipeOwnState() {
    stream_.Wipe();
    saved_.Wipe();
}

void TCipher_RC4::KeyStream(std::uint8_t* out, std::size_t length) {
    std::uint8_t* s = Schedule();
    std::uint8_t i = stream_->I;
    std::uint8_t j = stream_->J;
    const auto next = [&]() -> std::uint64_t {
        ++i;
        const std::uint8_t a = s[i];
        j = static_cast<std::uint8_t>(j + a);
        const std::uint8_t b = s[j];
        s[i] = b;
        s[j] = a;
        return s[static_cast<std::uint8_t>(a + b)];
    };
    std::size_t n = 0;
    // Eight bytes of stream gathered in a register and stored at once: the loop is bound by its
    // loads and stores, and this saves seven stores in eight.
    for (; n + 8 <= length; n += 8) {
        std::uint64_t word = 0;
        for (int k = 0; k < 8; ++k) word |= next() << (8 * k);
        StoreLE64(out + n, word);
    }
    for (; n < length; ++n) out[n] = static_cast<std::uint8_t>(next());
    stream_ = StreamPosition{i, j};
}

// The key stream does not depend on the data, so it is made a batch at a time on the stack and
// XORed in afterwards, eight bytes at a time.
void TCipher_RC4::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    alignas(16) std::uint8_t stream[kBatchBytes];
    for (std::size_t at = 0, total = blocks * kBlock; at < total; at += kBatchBytes) {
        const std::size_t length = std::min(kBatchBytes, total - at);
        KeyStream(stream, length);
        XorBytes(data + at, data + at, stream, length);
    }
    SecureZero(stream, sizeof stream);
}

void TCipher_RC4::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    EncryptBlocks(data, blocks);
}

// E(P xor F) is P xor F xor the stream, so with the stream made ahead the chain costs only XORs.
void TCipher_RC4::EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                               std::uint8_t* feedback, bool cts) {
    alignas(16) std::uint8_t stream[kBatchBytes];
    std::uint64_t f0 = LoadLE64(feedback), f1 = LoadLE64(feedback + 8);
    for (std::size_t at = 0, total = blocks * kBlock; at < total; at += kBatchBytes) {
        const std::size_t length = std::min(kBatchBytes, total - at);
        KeyStream(stream, length);
        for (std::size_t b = 0; b < length; b += kBlock) {
            const std::uint64_t c0 = LoadLE64(source + at + b) ^ f0 ^ LoadLE64(stream + b);
            const std::uint64_t c1 = LoadLE64(source + at + b + 8) ^ f1 ^ LoadLE64(stream + b + 8);
            StoreLE64(dest + at + b, c0);
            StoreLE64(dest + at + b + 8, c1);
            f0 = cts ? f0 ^ c0 : c0;
            f1 = cts ? f1 ^ c1 : c1;
        }
    }
    StoreLE64(feedback, f0);
    StoreLE64(feedback + 8, f1);
    SecureZero(stream, sizeof stream);
}

void TCipher_RC4::EncryptBlock(std::uint8_t* block) {
    EncryptBlocks(block, 1);
}

void TCipher_RC4::DecryptBlock(std::uint8_t* block) {
    EncryptBlock(block);
}

}  // namespace lumvault
