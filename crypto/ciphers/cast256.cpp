// SPDX-License-Identifier: GPL-2.0-or-later
// CAST-256 as RFC 2612 defines it, big-endian words, short keys padded with zero bytes.
#include "crypto/ciphers/cast256.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/cast_tables.h"
#include "crypto/pinned.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

using tables::CastS1;
using tables::CastS2;
using tables::CastS3;
using tables::CastS4;

// KeySchedule: 48 masking words, then 48 rotation counts. Quad-rounds 0..5 keep their four
// subkeys in the order Q uses them, quad-rounds 6..11 in the order QBAR uses them, so
// encryption walks the words forwards and decryption backwards.
constexpr int kRotationOffset = 48;
constexpr int kQuadRounds = 12;

// f1 = ((S1 ^ S2) - S3) + S4 and f2 = ((S1 - S2) + S3) ^ S4, computed as (S1 ^ S2) + (S4 - S3)
// and ((S1 + S3) - S2) ^ S4: the same numbers modulo 2^32, with S2, whose byte takes two steps
// to extract, one operation nearer the end (see Pinned).
inline std::uint32_t F1(std::uint32_t d, std::uint32_t km, std::uint32_t kr) {
    const std::uint32_t i = Rotl32(km + d, static_cast<int>(kr));
    const std::uint32_t late = Pinned(CastS4[i & 0xFF] - CastS3[(i >> 8) & 0xFF]);
    return Pinned(CastS1[i >> 24] ^ CastS2[(i >> 16) & 0xFF]) + late;
}

inline std::uint32_t F2(std::uint32_t d, std::uint32_t km, std::uint32_t kr) {
    const std::uint32_t i = Rotl32(km ^ d, static_cast<int>(kr));
    const std::uint32_t early = Pinned(CastS1[i >> 24] + CastS3[(i >> 8) & 0xFF]);
    return Pinned(early - CastS2[(i >> 16) & 0xFF]) ^ CastS4[i & 0xFF];
}

inline std::uint32_t F3(std::uint32_t d, std::uint32_t km, std::uint32_t kr) {
    const std::uint32_t i = Rotl32(km - d, static_cast<int>(kr));
    return ((CastS1[i >> 24] + CastS2[(i >> 16) & 0xFF]) ^ CastS3[(i >> 8) & 0xFF]) -
           CastS4[i & 0xFF];
}

struct Block {
    std::uint32_t a, b, c, d;
};

// Q: C ^= f1(D), B ^= f2(C), A ^= f3(B), D ^= f1(A); m and r in the order used.
inline void Forward(Block& x, const std::uint32_t* m, const std::uint32_t* r) {
    x.c ^= F1(x.d, m[0], r[0]);
    x.b ^= F2(x.c, m[1], r[1]);
    x.a ^= F3(x.b, m[2], r[2]);
    x.d ^= F1(x.a, m[3], r[3]);
}

// QBAR: D ^= f1(A), A ^= f3(B), B ^= f2(C), C ^= f1(D); m and r in the order used.
inline void Reverse(Block& x, const std::uint32_t* m, const std::uint32_t* r) {
    x.d ^= F1(x.a, m[0], r[0]);
    x.a ^= F3(x.b, m[1], r[1]);
    x.b ^= F2(x.c, m[2], r[2]);
    x.c ^= F1(x.d, m[3], r[3]);
}

inline void Encrypt(const std::uint32_t* km, BlockWords<4>& x) {
    const std::uint32_t* kr = km + kRotationOffset;
    Block b{x[0], x[1], x[2], x[3]};
    for (int i = 0; i < 6; ++i) Forward(b, km + 4 * i, kr + 4 * i);
    for (int i = 6; i < kQuadRounds; ++i) Reverse(b, km + 4 * i, kr + 4 * i);
    x = {b.a, b.b, b.c, b.d};
}

inline void Decrypt(const std::uint32_t* km, BlockWords<4>& x) {
    const std::uint32_t* kr = km + kRotationOffset;
    Block b{x[0], x[1], x[2], x[3]};
    // Q(11)..Q(6) read the reversed words of those quad-rounds backwards, which is Q's order;
    // QBAR(5)..QBAR(0) likewise read Q's order backwards, which is QBAR's.
    for (int i = kQuadRounds - 1; i >= 6; --i) {
        const std::uint32_t* m = km + 4 * i;
        const std::uint32_t* r = kr + 4 * i;
        const std::uint32_t mq[4] = {m[3], m[2], m[1], m[0]};
        const std::uint32_t rq[4] = {r[3], r[2], r[1], r[0]};
        Forward(b, mq, rq);
    }
    for (int i = 5; i >= 0; --i) {
        const std::uint32_t* m = km + 4 * i;
        const std::uint32_t* r = kr + 4 * i;
        const std::uint32_t mq[4] = {m[3], m[2], m[1], m[0]};
        const std::uint32_t rq[4] = {r[3], r[2], r[1], r[0]};
        Reverse(b, mq, rq);
    }
    x = {b.a, b.b, b.c, b.d};
}

// Decrypt on Lanes blocks side by side, for blocks that do not wait for each other: each step
// of Q and QBAR is taken for every block before the next.
template <std::size_t Lanes>
inline void DecryptLanes(const std::uint32_t* km, std::array<BlockWords<4>, Lanes>& x) {
    const std::uint32_t* kr = km + kRotationOffset;
    Block b[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) b[l] = {x[l][0], x[l][1], x[l][2], x[l][3]};
    // The subkeys of quad-round i are read backwards (see Decrypt).
    for (int i = kQuadRounds - 1; i >= 6; --i) {
        const std::uint32_t* m = km + 4 * i;
        const std::uint32_t* r = kr + 4 * i;
        for (std::size_t l = 0; l < Lanes; ++l) b[l].c ^= F1(b[l].d, m[3], r[3]);
        for (std::size_t l = 0; l < Lanes; ++l) b[l].b ^= F2(b[l].c, m[2], r[2]);
        for (std::size_t l = 0; l < Lanes; ++l) b[l].a ^= F3(b[l].b, m[1], r[1]);
        for (std::size_t l = 0; l < Lanes; ++l) b[l].d ^= F1(b[l].a, m[0], r[0]);
    }
    for (int i = 5; i >= 0; --i) {
        const std::uint32_t* m = km + 4 * i;
        const std::uint32_t* r = kr + 4 * i;
        for (std::size_t l = 0; l < Lanes; ++l) b[l].d ^= F1(b[l].a, m[3], r[3]);
        for (std::size_t l = 0; l < Lanes; ++l) b[l].a ^= F3(b[l].b, m[2], r[2]);
        for (std::size_t l = 0; l < Lanes; ++l) b[l].b ^= F2(b[l].c, m[1], r[1]);
        for (std::size_t l = 0; l < Lanes; ++l) b[l].c ^= F1(b[l].d, m[0], r[0]);
    }
    for (std::size_t l = 0; l < Lanes; ++l) x[l] = {b[l].a, b[l].b, b[l].c, b[l].d};
}

}  // namespace

const std::uint8_t TCipher_Cast256::ReferenceVector[32] = {
    0xC5, 0xF1, 0x95, 0x87, 0x8A, 0x31, 0x1E, 0x42, 0x1C, 0x45, 0x10, 0x07, 0x49, 0xDF, 0xF2, 0x2D,
    0x75, 0x12, 0x05, 0xB7, 0xA9, 0xA3, 0x30, 0xDA, 0x9E, 0xF1, 0x3B, 0x10, 0xFE, 0x62, 0x4F, 0x79};

const CipherClass& TCipher_Cast256::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Cast256>("TCipher_Cast256");
    return cls;
}

void TCipher_Cast256::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t padded[32] = {};
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    // kappa = (A, B, C, D, E, F, G, H)
    std::uint32_t k[8];
    for (int i = 0; i < 8; ++i) k[i] = LoadBE32(padded + 4 * i);

    std::uint32_t* km = ScheduleAs<std::uint32_t>();
    std::uint32_t* kr = km + kRotationOffset;
    std::uint32_t tm = 0x5A827999;  // Cm, growing by Mm
    std::uint32_t tr = 19;          // Cr, growing by Mr modulo 32
    for (int i = 0; i < kQuadRounds; ++i) {
        for (int octave = 0; octave < 2; ++octave) {
            // W: G ^= f1(H), F ^= f2(G), E ^= f3(F), D ^= f1(E), C ^= f2(D), B ^= f3(C),
            // A ^= f1(B), H ^= f2(A); each step takes the next masking and rotation value.
            for (int step = 0; step < 8; ++step) {
                const int target = (14 - step) % 8;  // G F E D C B A H
                const int source = (target + 1) % 8;
                switch (step % 3) {
                    case 0:
                        k[target] ^= F1(k[source], tm, tr);
                        break;
                    case 1:
                        k[target] ^= F2(k[source], tm, tr);
                        break;
                    default:
                        k[target] ^= F3(k[source], tm, tr);
                        break;
                }
                tm += 0x6ED9EBA1;
                tr = (tr + 17) & 31;
            }
        }
        // Km_i = (H, F, D, B), Kr_i = (A, C, E, G) & 31.
        const std::uint32_t m[4] = {k[7], k[5], k[3], k[1]};
        const std::uint32_t r[4] = {k[0] & 31, k[2] & 31, k[4] & 31, k[6] & 31};
        for (int j = 0; j < 4; ++j) {
            const int at = 4 * i + (i < 6 ? j : 3 - j);
            km[at] = m[j];
            kr[at] = r[j];
        }
    }
    SecureZero(padded, sizeof padded);
    SecureZero(k, sizeof k);
}

auto TCipher_Cast256::EncryptWords() const {
    return [km = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Encrypt(km, x); };
}

auto TCipher_Cast256::DecryptWords() const {
    return [km = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Decrypt(km, x); };
}

auto TCipher_Cast256::DecryptLanes() const {
    return [km = ScheduleAs<std::uint32_t>()](std::array<BlockWords<4>, Lanes>& x) {
        lumvault::DecryptLanes(km, x);
    };
}

template class TWordCipher<TCipher_Cast256, 4, WordOrder::Big>;

}  // namespace lumvault
