// SPDX-License-Identifier: GPL-2.0-or-later
// Q128: each word of the block in turn picks a table word by its low 10 bits, which (plus a
// round subkey) is XORed into the next word; the picking word then turns by 10 bits.
#include "crypto/ciphers/q128.h"

#include <array>
#include <cstring>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kRounds = 16;
constexpr int kRotation = 10;
constexpr std::uint32_t kIndexMask = TCipher_Q128::TableWords - 1;
// The key schedule runs this many mixing steps before it keeps any output.
constexpr int kDiscardedSteps = 3;

// The final mixer of MurmurHash3 (A. Appleby): xorshifts and multiplications by odd constants,
// each invertible, so it is a permutation of the 32-bit words with full avalanche.
constexpr std::uint32_t Fmix32(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// The table T, fixed forever (data encrypted with Q128 decrypts only with the same table):
//   T[i] = Fmix32((i + 1) * 0x9E3779B9 mod 2^32),  i = 0..1023.
// 0x9E3779B9 (the golden ratio's fraction) is odd, so the products are distinct and non-zero,
// and Fmix32 is a permutation that keeps 0 alone at 0: the 1024 words are distinct and none is
// zero. Its avalanche spreads every input bit over the low 10 bits that index the table.
constexpr std::array<std::uint32_t, TCipher_Q128::TableWords> MakeTable() {
    std::array<std::uint32_t, TCipher_Q128::TableWords> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) t[i] = Fmix32((i + 1) * 0x9E3779B9u);
    return t;
}

constexpr auto kT = MakeTable();

inline std::uint32_t T(std::uint32_t index) {
    return kT[index & kIndexMask];
}

}  // namespace

// Follows from the table T above; it changes with any change to T.
const std::uint8_t TCipher_Q128::ReferenceVector[32] = {
    0xb5, 0x20, 0xd9, 0xe9, 0xdc, 0x0b, 0x84, 0x58, 0x47, 0xd3, 0xf0, 0x7e, 0x0c, 0xfe, 0xe7, 0xfa,
    0xee, 0x06, 0x80, 0xb2, 0x6b, 0xf2, 0x1c, 0x73, 0xa3, 0xe5, 0x8b, 0xc5, 0xdc, 0x56, 0xcc, 0xfa};

const CipherClass& TCipher_Q128::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Q128>("TCipher_Q128");
    return cls;
}

std::span<const std::uint32_t, TCipher_Q128::TableWords> TCipher_Q128::Table() {
    return kT;
}

void TCipher_Q128::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t buffer[16] = {};
    if (size > 0) std::memcpy(buffer, key, static_cast<std::size_t>(size));
    std::uint32_t q0 = LoadLE32(buffer), q1 = LoadLE32(buffer + 4);
    std::uint32_t q2 = LoadLE32(buffer + 8), q3 = LoadLE32(buffer + 12);
    std::uint32_t* subkey = ScheduleAs<std::uint32_t>();
    for (int step = 0; step < kDiscardedSteps + kRounds; ++step) {
        q1 ^= T(q0), q0 = Rotr32(q0, kRotation);
        q2 ^= T(q1), q1 = Rotr32(q1, kRotation);
        q3 ^= T(q2), q2 = Rotr32(q2, kRotation);
        q0 ^= T(q3), q3 = Rotr32(q3, kRotation);
        if (step < kDiscardedSteps) continue;
        subkey[0] = q0, subkey[1] = q1, subkey[2] = q2, subkey[3] = q3;
        subkey += 4;
    }
    SecureZero(buffer, sizeof buffer);
    SecureZero(&q0, sizeof q0), SecureZero(&q1, sizeof q1);
    SecureZero(&q2, sizeof q2), SecureZero(&q3, sizeof q3);
}

void TCipher_Q128::EncryptBlock(std::uint8_t* block) {
    const std::uint32_t* k = ScheduleAs<std::uint32_t>();
    std::uint32_t w0 = LoadLE32(block), w1 = LoadLE32(block + 4);
    std::uint32_t w2 = LoadLE32(block + 8), w3 = LoadLE32(block + 12);
    for (int round = 0; round < kRounds; ++round, k += 4) {
        w1 ^= T(w0) + k[0], w0 = Rotl32(w0, kRotation);
        w2 ^= T(w1) + k[1], w1 = Rotl32(w1, kRotation);
        w3 ^= T(w2) + k[2], w2 = Rotl32(w2, kRotation);
        w0 ^= T(w3) + k[3], w3 = Rotl32(w3, kRotation);
    }
    StoreLE32(block, w0), StoreLE32(block + 4, w1);
    StoreLE32(block + 8, w2), StoreLE32(block + 12, w3);
}

void TCipher_Q128::DecryptBlock(std::uint8_t* block) {
    const std::uint32_t* k = ScheduleAs<std::uint32_t>() + 4 * kRounds;
    std::uint32_t w0 = LoadLE32(block), w1 = LoadLE32(block + 4);
    std::uint32_t w2 = LoadLE32(block + 8), w3 = LoadLE32(block + 12);
    for (int round = 0; round < kRounds; ++round) {
        k -= 4;
        w3 = Rotr32(w3, kRotation), w0 ^= T(w3) + k[3];
        w2 = Rotr32(w2, kRotation), w3 ^= T(w2) + k[2];
        w1 = Rotr32(w1, kRotation), w2 ^= T(w1) + k[1];
        w0 = Rotr32(w0, kRotation), w1 ^= T(w0) + k[0];
    }
    StoreLE32(block, w0), StoreLE32(block + 4, w1);
    StoreLE32(block + 8, w2), StoreLE32(block + 12, w3);
}

}  // namespace lumvault
