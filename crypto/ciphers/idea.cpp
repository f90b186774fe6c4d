// SPDX-License-Identifier: GPL-2.0-or-later
// IDEA as published by X. Lai and J. Massey, with big-endian 16-bit words.
#include "crypto/ciphers/idea.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/idea_wide.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: 52 encryption subkeys, then 52 decryption subkeys in the order the shared block
// routine consumes them, so decryption is the same code on a different half.
constexpr int kSubkeys = 52;

// Multiplication modulo 65537 where 0 stands for 65536, on 16-bit values held in 32-bit words.
// The product of two non-zero factors below 2^16 is never 0, so one test tells the 65536 case
// apart; it is rare, so a branch costs less than computing both results. Otherwise the result
// is lo - hi, plus 1 when that is negative, and t >> 16 is then all ones.
inline std::uint32_t Mul(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t p = a * b;
    if (__builtin_expect(p == 0, 0)) return (1 - a - b) & 0xFFFF;
    const std::uint32_t t = (p & 0xFFFF) - (p >> 16);
    return (t - (t >> 16)) & 0xFFFF;
}

// The inverse modulo 65537 by the extended Euclidean algorithm; 0 (that is 65536 = -1) and 1
// are their own inverses.
std::uint16_t MulInverse(std::uint16_t x) {
    if (x <= 1) return x;
    std::int32_t r0 = 65537, r1 = x;
    std::int32_t t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int32_t q = r0 / r1;
        const std::int32_t r2 = r0 - q * r1;
        r0 = r1;
        r1 = r2;
        const std::int32_t t2 = t0 - q * t1;
        t0 = t1;
        t1 = t2;
    }
    if (t0 < 0) t0 += 65537;
    return static_cast<std::uint16_t>(t0);
}

inline std::uint16_t Neg(std::uint16_t x) {
    return static_cast<std::uint16_t>(0x10000 - x);
}

// The block as two big-endian words, x1 x2 and x3 x4.
inline void Crypt(const std::uint16_t* k, BlockWords<2>& block) {
    std::uint32_t x1 = block[0] >> 16, x2 = block[0] & 0xFFFF;
    std::uint32_t x3 = block[1] >> 16, x4 = block[1] & 0xFFFF;
    for (int round = 0; round < 8; ++round, k += 6) {
        const std::uint32_t a = Mul(x1, k[0]);
        const std::uint32_t b = (x2 + k[1]) & 0xFFFF;
        const std::uint32_t c = (x3 + k[2]) & 0xFFFF;
        const std::uint32_t d = Mul(x4, k[3]);
        const std::uint32_t e = Mul(a ^ c, k[4]);
        const std::uint32_t t = Mul((e + (b ^ d)) & 0xFFFF, k[5]);
        const std::uint32_t u = (e + t) & 0xFFFF;
        x1 = a ^ t;
        x2 = c ^ t;
        x3 = b ^ u;
        x4 = d ^ u;
    }
    // The output transformation undoes the exchange of the two middle words.
    block[0] = (Mul(x1, k[0]) << 16) | ((x3 + k[1]) & 0xFFFF);
    block[1] = (((x2 + k[2]) & 0xFFFF) << 16) | Mul(x4, k[3]);
}

// Crypt on Lanes blocks side by side, for blocks that do not wait for each other.
template <std::size_t Lanes>
inline void CryptLanes(const std::uint16_t* k, std::array<BlockWords<2>, Lanes>& block) {
    std::uint32_t x1[Lanes], x2[Lanes], x3[Lanes], x4[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        x1[l] = block[l][0] >> 16, x2[l] = block[l][0] & 0xFFFF;
        x3[l] = block[l][1] >> 16, x4[l] = block[l][1] & 0xFFFF;
    }
    for (int round = 0; round < 8; ++round, k += 6) {
        for (std::size_t l = 0; l < Lanes; ++l) {
            const std::uint32_t a = Mul(x1[l], k[0]);
            const std::uint32_t b = (x2[l] + k[1]) & 0xFFFF;
            const std::uint32_t c = (x3[l] + k[2]) & 0xFFFF;
            const std::uint32_t d = Mul(x4[l], k[3]);
            const std::uint32_t e = Mul(a ^ c, k[4]);
            const std::uint32_t t = Mul((e + (b ^ d)) & 0xFFFF, k[5]);
            const std::uint32_t u = (e + t) & 0xFFFF;
            x1[l] = a ^ t;
            x2[l] = c ^ t;
            x3[l] = b ^ u;
            x4[l] = d ^ u;
        }
    }
    for (std::size_t l = 0; l < Lanes; ++l) {
        block[l][0] = (Mul(x1[l], k[0]) << 16) | ((x3[l] + k[1]) & 0xFFFF);
        block[l][1] = (((x2[l] + k[2]) & 0xFFFF) << 16) | Mul(x4[l], k[3]);
    }
}

}  // namespace

const std::uint8_t TCipher_IDEA::ReferenceVector[32] = {
    0x8c, 0x65, 0xca, 0xd8, 0x43, 0xe7, 0x99, 0x93, 0xed, 0x41, 0xea, 0x48, 0xfd, 0x66, 0x50, 0x94,
    0xa2, 0x25, 0x6d, 0xd7, 0xb1, 0xd0, 0x9a, 0x23, 0x3d, 0xd2, 0xe8, 0xec, 0xc9, 0x45, 0x7f, 0x7e};

const CipherClass& TCipher_IDEA::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_IDEA>("TCipher_IDEA");
    return cls;
}

void TCipher_IDEA::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // A short key is padded with zero bytes, so an empty key is the all-zero key.
    std::uint8_t padded[16] = {};
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    std::uint16_t* z = ScheduleAs<std::uint16_t>();
    for (int i = 0; i < 8; ++i) z[i] = LoadBE16(padded + 2 * i);
    SecureZero(padded, sizeof padded);
    // Each group of eight subkeys is the previous group's 128 bits rotated left by 25.
    for (int i = 8; i < kSubkeys; ++i) {
        const int base = (i - 8) & ~7;
        const int at = (i - 8) & 7;
        z[i] = static_cast<std::uint16_t>((z[base + (at + 1) % 8] << 9) |
                                          (z[base + (at + 2) % 8] >> 7));
    }
    // Decryption round r uses the inverted subkeys of encryption round 10 - r; the adder pair
    // is exchanged in the middle rounds because the round swaps its middle words.
    std::uint16_t* d = z + kSubkeys;
    const auto enc = [z](int round, int j) { return z[6 * (round - 1) + (j - 1)]; };
    for (int i = 1; i <= 9; ++i) {
        const int r = 10 - i;
        const bool outer = i == 1 || i == 9;
        std::uint16_t* out = d + 6 * (i - 1);
        out[0] = MulInverse(enc(r, 1));
        out[1] = Neg(enc(r, outer ? 2 : 3));
        out[2] = Neg(enc(r, outer ? 3 : 2));
        out[3] = MulInverse(enc(r, 4));
        if (i < 9) {
            out[4] = enc(r - 1, 5);
            out[5] = enc(r - 1, 6);
        }
    }
}

auto TCipher_IDEA::EncryptWords() const {
    return [k = ScheduleAs<std::uint16_t>()](BlockWords<2>& x) { Crypt(k, x); };
}

auto TCipher_IDEA::DecryptWords() const {
    return [k = ScheduleAs<std::uint16_t>() + kSubkeys](BlockWords<2>& x) { Crypt(k, x); };
}

auto TCipher_IDEA::EncryptLanes() const {
    return [k = ScheduleAs<std::uint16_t>()](std::array<BlockWords<2>, Lanes>& x) {
        CryptLanes(k, x);
    };
}

auto TCipher_IDEA::DecryptLanes() const {
    return [k = ScheduleAs<std::uint16_t>() + kSubkeys](std::array<BlockWords<2>, Lanes>& x) {
        CryptLanes(k, x);
    };
}

std::size_t TCipher_IDEA::EncryptWide(std::uint8_t* data, std::size_t blocks) const {
    return idea_wide::Transform(ScheduleAs<std::uint16_t>(), data, blocks);
}

std::size_t TCipher_IDEA::DecryptWide(std::uint8_t* data, std::size_t blocks) const {
    return idea_wide::Transform(ScheduleAs<std::uint16_t>() + kSubkeys, data, blocks);
}

template class TWordCipher<TCipher_IDEA, 2, WordOrder::Big>;

}  // namespace lumvault
