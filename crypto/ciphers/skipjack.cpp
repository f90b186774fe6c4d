// SPDX-License-Identifier: GPL-2.0-or-later
// Skipjack after NIST, "SKIPJACK and KEA Algorithm Specifications", version 2.0 (1998).
#include "crypto/ciphers/skipjack.h"

#include <array>
#include <cstring>
#include <utility>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/skipjack_tables.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: ten 256-byte tables, T[i][x] = F[x ^ key[i]], so every look-up of G costs one
// load instead of an XOR with a key byte and a load.
constexpr int kKeyBytes = 10;
constexpr int kTableBytes = 256;

// The four look-ups of step k use the tables 4k .. 4k+3 (mod 10). The steps are unrolled at
// compile time, so each table address is a constant offset.
template <int K>
inline std::uint16_t G(const std::uint8_t* t, std::uint16_t w) {
    const std::uint8_t* t0 = t + kTableBytes * ((4 * K) % kKeyBytes);
    const std::uint8_t* t1 = t + kTableBytes * ((4 * K + 1) % kKeyBytes);
    const std::uint8_t* t2 = t + kTableBytes * ((4 * K + 2) % kKeyBytes);
    const std::uint8_t* t3 = t + kTableBytes * ((4 * K + 3) % kKeyBytes);
    std::uint8_t high = static_cast<std::uint8_t>(w >> 8);
    std::uint8_t low = static_cast<std::uint8_t>(w);
    high ^= t0[low];
    low ^= t1[high];
    high ^= t2[low];
    low ^= t3[high];
    return static_cast<std::uint16_t>((high << 8) | low);
}

template <int K>
inline std::uint16_t GInverse(const std::uint8_t* t, std::uint16_t w) {
    const std::uint8_t* t0 = t + kTableBytes * ((4 * K) % kKeyBytes);
    const std::uint8_t* t1 = t + kTableBytes * ((4 * K + 1) % kKeyBytes);
    const std::uint8_t* t2 = t + kTableBytes * ((4 * K + 2) % kKeyBytes);
    const std::uint8_t* t3 = t + kTableBytes * ((4 * K + 3) % kKeyBytes);
    std::uint8_t high = static_cast<std::uint8_t>(w >> 8);
    std::uint8_t low = static_cast<std::uint8_t>(w);
    low ^= t3[high];
    high ^= t2[low];
    low ^= t1[high];
    high ^= t0[low];
    return static_cast<std::uint16_t>((high << 8) | low);
}

// Steps 0..7 and 16..23 follow rule A, the others rule B.
constexpr bool IsRuleA(int k) {
    return (k / 8) % 2 == 0;
}

struct Words {
    std::uint16_t w1, w2, w3, w4;
};

template <int K>
inline void EncryptStep(const std::uint8_t* t, Words& b) {
    constexpr auto counter = static_cast<std::uint16_t>(K + 1);
    const std::uint16_t g = G<K>(t, b.w1);
    if constexpr (IsRuleA(K)) {
        b = {static_cast<std::uint16_t>(g ^ b.w4 ^ counter), g, b.w2, b.w3};
    } else {
        b = {b.w4, g, static_cast<std::uint16_t>(b.w1 ^ b.w2 ^ counter), b.w3};
    }
}

template <int K>
inline void DecryptStep(const std::uint8_t* t, Words& b) {
    constexpr auto counter = static_cast<std::uint16_t>(K + 1);
    const std::uint16_t g = GInverse<K>(t, b.w2);
    if constexpr (IsRuleA(K)) {
        b = {g, b.w3, b.w4, static_cast<std::uint16_t>(b.w1 ^ b.w2 ^ counter)};
    } else {
        b = {g, static_cast<std::uint16_t>(b.w3 ^ g ^ counter), b.w4, b.w1};
    }
}

template <int... K>
inline void EncryptSteps(const std::uint8_t* t, Words& b, std::integer_sequence<int, K...>) {
    (EncryptStep<K>(t, b), ...);
}

template <int... K>
inline void DecryptSteps(const std::uint8_t* t, Words& b, std::integer_sequence<int, K...>) {
    (DecryptStep<31 - K>(t, b), ...);
}

// The block as two big-endian words: w1 w2 and w3 w4.
inline Words Split(const BlockWords<2>& x) {
    return {static_cast<std::uint16_t>(x[0] >> 16), static_cast<std::uint16_t>(x[0]),
            static_cast<std::uint16_t>(x[1] >> 16), static_cast<std::uint16_t>(x[1])};
}

inline BlockWords<2> Join(const Words& b) {
    return {(std::uint32_t{b.w1} << 16) | b.w2, (std::uint32_t{b.w3} << 16) | b.w4};
}

inline void Encrypt(const std::uint8_t* t, BlockWords<2>& x) {
    Words b = Split(x);
    EncryptSteps(t, b, std::make_integer_sequence<int, 32>{});
    x = Join(b);
}

inline void Decrypt(const std::uint8_t* t, BlockWords<2>& x) {
    Words b = Split(x);
    DecryptSteps(t, b, std::make_integer_sequence<int, 32>{});
    x = Join(b);
}

// Decrypt on Lanes blocks side by side, for blocks that do not wait for each other: each step
// is taken for every block before the next, so their look-up chains overlap.
template <std::size_t Lanes, int... K>
inline void DecryptStepsSideBySide(const std::uint8_t* t, Words (&b)[Lanes],
                                   std::integer_sequence<int, K...>) {
    const auto step = [&](auto k) {
        for (std::size_t l = 0; l < Lanes; ++l) DecryptStep<decltype(k)::value>(t, b[l]);
    };
    (step(std::integral_constant<int, 31 - K>{}), ...);
}

template <std::size_t Lanes>
inline void DecryptLanes(const std::uint8_t* t, std::array<BlockWords<2>, Lanes>& x) {
    Words b[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) b[l] = Split(x[l]);
    DecryptStepsSideBySide(t, b, std::make_integer_sequence<int, 32>{});
    for (std::size_t l = 0; l < Lanes; ++l) x[l] = Join(b[l]);
}

}  // namespace

const std::uint8_t TCipher_Skipjack::ReferenceVector[32] = {
    0xD5, 0x13, 0xA6, 0x92, 0xEC, 0x24, 0x35, 0xE8, 0x17, 0x4E, 0x2B, 0x55, 0x5E, 0x8D, 0x27, 0xDA,
    0xC9, 0x9A, 0xA9, 0xB9, 0x21, 0x3D, 0xA0, 0x01, 0x18, 0x02, 0xB3, 0x0E, 0xB7, 0xB5, 0x51, 0xEA};

const CipherClass& TCipher_Skipjack::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Skipjack>("TCipher_Skipjack");
    return cls;
}

void TCipher_Skipjack::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // A short key is padded with zero bytes; an empty key is the all-zero key.
    std::uint8_t cv[kKeyBytes] = {};
    if (size > 0) std::memcpy(cv, key, static_cast<std::size_t>(size));
    std::uint8_t* t = Schedule();
    for (int i = 0; i < kKeyBytes; ++i) {
        for (int x = 0; x < kTableBytes; ++x) {
            t[i * kTableBytes + x] = tables::SkipjackF[x ^ cv[i]];
        }
    }
    SecureZero(cv, sizeof cv);
}

auto TCipher_Skipjack::EncryptWords() const {
    return [t = KeySchedule()](BlockWords<2>& x) { Encrypt(t, x); };
}

auto TCipher_Skipjack::DecryptWords() const {
    return [t = KeySchedule()](BlockWords<2>& x) { Decrypt(t, x); };
}

auto TCipher_Skipjack::DecryptLanes() const {
    return
        [t = KeySchedule()](std::array<BlockWords<2>, Lanes>& x) { lumvault::DecryptLanes(t, x); };
}

template class TWordCipher<TCipher_Skipjack, 2, WordOrder::Big>;

}  // namespace lumvault
