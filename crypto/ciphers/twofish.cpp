// SPDX-License-Identifier: GPL-2.0-or-later
// Twofish after B. Schneier et al., "Twofish: A 128-Bit Block Cipher" (1998), in everything but
// the odd round subkeys: K(2i+1) = ROL(A + (B >> 1), 9) instead of the paper's ROL(A + 2B, 9).
// Data encrypted by this program depends on that rule, so it is kept.
#include "crypto/ciphers/twofish.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/twofish_tables.h"
#include "crypto/pinned.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the 40 round subkeys, then the four key-dependent tables T0..T3 of 256 words,
// where Tj[x] is byte j of the g input with value x taken through its q chain and MDS column j.
constexpr int kSubkeys = 40;
constexpr int kTableWords = 256;

constexpr unsigned kMdsPolynomial = 0x169;
constexpr unsigned kRsPolynomial = 0x14D;

constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b, unsigned polynomial) {
    unsigned x = a, product = 0;
    for (; b != 0; b >>= 1) {
        if ((b & 1) != 0) product ^= x;
        x <<= 1;
        if ((x & 0x100) != 0) x ^= polynomial;
    }
    return static_cast<std::uint8_t>(product);
}

// MdsQ[j][y]: MDS column j times qfin_j[y], with qfin = q1, q0, q1, q0 the last permutation of
// each byte position; built once from the published q and MDS tables.
struct MdsQTables {
    std::array<std::array<std::uint32_t, 256>, 4> MdsQ{};
};

const MdsQTables& Fixed() {
    static const MdsQTables built = [] {
        MdsQTables t;
        const std::uint8_t* qfin[4] = {tables::TwofishQ1, tables::TwofishQ0, tables::TwofishQ1,
                                       tables::TwofishQ0};
        for (int j = 0; j < 4; ++j) {
            for (int y = 0; y < 256; ++y) {
                const std::uint8_t q = qfin[j][y];
                std::uint32_t column = 0;
                for (int i = 0; i < 4; ++i) {
                    column |= std::uint32_t{GfMul(tables::TwofishMds[4 * i + j], q, kMdsPolynomial)}
                              << (8 * i);
                }
                t.MdsQ[j][y] = column;
            }
        }
        return t;
    }();
    return built;
}

inline std::uint8_t ByteOf(std::uint32_t word, int n) {
    return static_cast<std::uint8_t>(word >> (8 * n));
}

// The q chains of the h function for each byte of x with the key words l[0..k-1], stopping
// before the last q, which MdsQ applies.
std::array<std::uint8_t, 4> Chains(std::uint32_t x, const std::uint32_t* l, int k) {
    const std::uint8_t* q0 = tables::TwofishQ0;
    const std::uint8_t* q1 = tables::TwofishQ1;
    std::uint8_t y0 = ByteOf(x, 0), y1 = ByteOf(x, 1), y2 = ByteOf(x, 2), y3 = ByteOf(x, 3);
    if (k == 4) {
        y0 = q1[y0] ^ ByteOf(l[3], 0);
        y1 = q0[y1] ^ ByteOf(l[3], 1);
        y2 = q0[y2] ^ ByteOf(l[3], 2);
        y3 = q1[y3] ^ ByteOf(l[3], 3);
    }
    if (k >= 3) {
        y0 = q1[y0] ^ ByteOf(l[2], 0);
        y1 = q1[y1] ^ ByteOf(l[2], 1);
        y2 = q0[y2] ^ ByteOf(l[2], 2);
        y3 = q0[y3] ^ ByteOf(l[2], 3);
    }
    return {static_cast<std::uint8_t>(q0[q0[y0] ^ ByteOf(l[1], 0)] ^ ByteOf(l[0], 0)),
            static_cast<std::uint8_t>(q0[q1[y1] ^ ByteOf(l[1], 1)] ^ ByteOf(l[0], 1)),
            static_cast<std::uint8_t>(q1[q0[y2] ^ ByteOf(l[1], 2)] ^ ByteOf(l[0], 2)),
            static_cast<std::uint8_t>(q1[q1[y3] ^ ByteOf(l[1], 3)] ^ ByteOf(l[0], 3))};
}

std::uint32_t H(std::uint32_t x, const std::uint32_t* l, int k) {
    const auto& m = Fixed().MdsQ;
    const auto y = Chains(x, l, k);
    return m[0][y[0]] ^ m[1][y[1]] ^ m[2][y[2]] ^ m[3][y[3]];
}

// S_i = RS times key bytes 8i..8i+7 over GF(2^8) mod 0x14D.
std::uint32_t ReedSolomon(const std::uint8_t* bytes) {
    std::uint32_t s = 0;
    for (int row = 0; row < 4; ++row) {
        std::uint8_t sum = 0;
        for (int col = 0; col < 8; ++col) {
            sum ^= GfMul(tables::TwofishRs[8 * row + col], bytes[col], kRsPolynomial);
        }
        s |= std::uint32_t{sum} << (8 * row);
    }
    return s;
}

struct RoundTables {
    const std::uint32_t* T;

    // g(x) and g(ROL(x, 8)). The look-up of byte 2 of x, which takes two steps to extract, is
    // joined last (see Pinned).
    std::uint32_t G0(std::uint32_t x) const {
        const std::uint32_t early = Pinned(Pinned(T[ByteOf(x, 0)] ^ T[kTableWords + ByteOf(x, 1)]) ^
                                           T[3 * kTableWords + ByteOf(x, 3)]);
        return early ^ T[2 * kTableWords + ByteOf(x, 2)];
    }
    std::uint32_t G1(std::uint32_t x) const {
        const std::uint32_t early = Pinned(Pinned(T[ByteOf(x, 3)] ^ T[kTableWords + ByteOf(x, 0)]) ^
                                           T[2 * kTableWords + ByteOf(x, 1)]);
        return early ^ T[3 * kTableWords + ByteOf(x, 2)];
    }
};

inline void Encrypt(const std::uint32_t* w, BlockWords<4>& x) {
    const RoundTables s{w + kSubkeys};
    const std::uint32_t* k = w + 8;
    std::uint32_t r0 = x[0] ^ w[0];
    std::uint32_t r1 = x[1] ^ w[1];
    std::uint32_t r2 = x[2] ^ w[2];
    std::uint32_t r3 = x[3] ^ w[3];
    // Two rounds per pass, with the halves trading places instead of the words moving.
    for (int pass = 0; pass < 8; ++pass, k += 4) {
        std::uint32_t t0 = s.G0(r0);
        std::uint32_t t1 = s.G1(r1);
        r2 = Rotr32(r2 ^ (t0 + t1 + k[0]), 1);
        r3 = Rotl32(r3, 1) ^ (t0 + 2 * t1 + k[1]);
        t0 = s.G0(r2);
        t1 = s.G1(r3);
        r0 = Rotr32(r0 ^ (t0 + t1 + k[2]), 1);
        r1 = Rotl32(r1, 1) ^ (t0 + 2 * t1 + k[3]);
    }
    x = {r2 ^ w[4], r3 ^ w[5], r0 ^ w[6], r1 ^ w[7]};
}

inline void Decrypt(const std::uint32_t* w, BlockWords<4>& x) {
    const RoundTables s{w + kSubkeys};
    const std::uint32_t* k = w + kSubkeys - 4;
    std::uint32_t r2 = x[0] ^ w[4];
    std::uint32_t r3 = x[1] ^ w[5];
    std::uint32_t r0 = x[2] ^ w[6];
    std::uint32_t r1 = x[3] ^ w[7];
    for (int pass = 0; pass < 8; ++pass, k -= 4) {
        std::uint32_t t0 = s.G0(r2);
        std::uint32_t t1 = s.G1(r3);
        r1 = Rotr32(r1 ^ (t0 + 2 * t1 + k[3]), 1);
        r0 = Rotl32(r0, 1) ^ (t0 + t1 + k[2]);
        t0 = s.G0(r0);
        t1 = s.G1(r1);
        r3 = Rotr32(r3 ^ (t0 + 2 * t1 + k[1]), 1);
        r2 = Rotl32(r2, 1) ^ (t0 + t1 + k[0]);
    }
    x = {r0 ^ w[0], r1 ^ w[1], r2 ^ w[2], r3 ^ w[3]};
}

// Encrypt or Decrypt on Lanes blocks side by side, for blocks that do not wait for each other:
// the same rounds, with each step taken for every block before the next.
template <bool Decrypting, std::size_t Lanes>
inline void CryptLanes(const std::uint32_t* w, std::array<BlockWords<4>, Lanes>& x) {
    const RoundTables s{w + kSubkeys};
    // Encryption reads (r0, r1, r2, r3) and writes r2, r3 then r0, r1; decryption reads
    // (r2, r3, r0, r1) and writes them in the other order, with the subkeys backwards.
    constexpr std::size_t a0 = Decrypting ? 2 : 0, a1 = a0 + 1;
    constexpr std::size_t b0 = Decrypting ? 0 : 2, b1 = b0 + 1;
    const std::uint32_t* in = Decrypting ? w + 4 : w;
    const std::uint32_t* out = Decrypting ? w : w + 4;
    std::uint32_t r[4][Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        r[a0][l] = x[l][0] ^ in[0];
        r[a1][l] = x[l][1] ^ in[1];
        r[b0][l] = x[l][2] ^ in[2];
        r[b1][l] = x[l][3] ^ in[3];
    }
    // One round: the words f0, f1 feed g; the words e0, e1 take its output with subkeys k0, k1.
    const auto round = [&](std::size_t f0, std::size_t f1, std::size_t e0, std::size_t e1,
                           std::uint32_t k0, std::uint32_t k1) {
        std::uint32_t t0[Lanes], t1[Lanes];
        for (std::size_t l = 0; l < Lanes; ++l) t0[l] = s.G0(r[f0][l]), t1[l] = s.G1(r[f1][l]);
        for (std::size_t l = 0; l < Lanes; ++l) {
            if constexpr (Decrypting) {
                r[e1][l] = Rotr32(r[e1][l] ^ (t0[l] + 2 * t1[l] + k1), 1);
                r[e0][l] = Rotl32(r[e0][l], 1) ^ (t0[l] + t1[l] + k0);
            } else {
                r[e0][l] = Rotr32(r[e0][l] ^ (t0[l] + t1[l] + k0), 1);
                r[e1][l] = Rotl32(r[e1][l], 1) ^ (t0[l] + 2 * t1[l] + k1);
            }
        }
    };
    if constexpr (Decrypting) {
        for (const std::uint32_t* k = w + kSubkeys - 4; k > w + 4; k -= 4) {
            round(2, 3, 0, 1, k[2], k[3]);
            round(0, 1, 2, 3, k[0], k[1]);
        }
    } else {
        for (const std::uint32_t* k = w + 8; k < w + kSubkeys; k += 4) {
            round(0, 1, 2, 3, k[0], k[1]);
            round(2, 3, 0, 1, k[2], k[3]);
        }
    }
    for (std::size_t l = 0; l < Lanes; ++l) {
        x[l] = {r[b0][l] ^ out[0], r[b1][l] ^ out[1], r[a0][l] ^ out[2], r[a1][l] ^ out[3]};
    }
}

}  // namespace

const std::uint8_t TCipher_Twofish::ReferenceVector[32] = {
    0xa5, 0x53, 0x57, 0x03, 0xef, 0x33, 0x48, 0x79, 0x9f, 0x22, 0xb4, 0x54, 0x97, 0x05, 0x84, 0x19,
    0x87, 0xbd, 0x83, 0x1c, 0x4d, 0xae, 0x12, 0x13, 0x60, 0x7c, 0x7c, 0xd1, 0x98, 0x45, 0x02, 0x19};

const CipherClass& TCipher_Twofish::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Twofish>("TCipher_Twofish");
    return cls;
}

void TCipher_Twofish::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // Short keys are padded with zero bytes to 16, 24 or 32 bytes, as the paper pads them; an
    // empty key is the all-zero 16-byte key.
    std::uint8_t buffer[32] = {};
    if (size > 0) std::memcpy(buffer, key, static_cast<std::size_t>(size));
    const int k = size <= 16 ? 2 : size <= 24 ? 3 : 4;

    std::uint32_t me[4] = {}, mo[4] = {}, sbox[4] = {};
    for (int i = 0; i < k; ++i) {
        me[i] = LoadLE32(buffer + 8 * i);
        mo[i] = LoadLE32(buffer + 8 * i + 4);
        // g takes the S words in reverse order: (S_(k-1), ..., S_0).
        sbox[k - 1 - i] = ReedSolomon(buffer + 8 * i);
    }

    std::uint32_t* w = ScheduleAs<std::uint32_t>();
    constexpr std::uint32_t rho = 0x01010101;
    for (std::uint32_t i = 0; i < kSubkeys / 2; ++i) {
        const std::uint32_t a = H(2 * i * rho, me, k);
        const std::uint32_t b = Rotl32(H((2 * i + 1) * rho, mo, k), 8);
        w[2 * i] = a + b;
        w[2 * i + 1] = Rotl32(a + (b >> 1), 9);
    }

    // One builder serves all three key lengths: the extra q layers of longer keys sit in Chains.
    const auto& m = Fixed().MdsQ;
    std::uint32_t* t = w + kSubkeys;
    for (std::uint32_t x = 0; x < 256; ++x) {
        const auto y = Chains(x * rho, sbox, k);
        for (int j = 0; j < 4; ++j) t[j * kTableWords + x] = m[j][y[j]];
    }

    SecureZero(buffer, sizeof buffer);
    SecureZero(me, sizeof me);
    SecureZero(mo, sizeof mo);
    SecureZero(sbox, sizeof sbox);
}

auto TCipher_Twofish::EncryptWords() const {
    return [w = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Encrypt(w, x); };
}

auto TCipher_Twofish::DecryptWords() const {
    return [w = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Decrypt(w, x); };
}

auto TCipher_Twofish::EncryptLanes() const {
    return [w = ScheduleAs<std::uint32_t>()](std::array<BlockWords<4>, Lanes>& x) {
        CryptLanes<false>(w, x);
    };
}

auto TCipher_Twofish::DecryptLanes() const {
    return [w = ScheduleAs<std::uint32_t>()](std::array<BlockWords<4>, Lanes>& x) {
        CryptLanes<true>(w, x);
    };
}

template class TWordCipher<TCipher_Twofish, 4, WordOrder::Little>;

}  // namespace lumvault
