// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/safer_wide.h"

#include "crypto/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMVAULT_SAFER_WIDE 1
#endif

namespace lumvault::safer_wide {

#if defined(LUMVAULT_SAFER_WIDE)

namespace {

#define LUMVAULT_AVX2_TARGET __attribute__((target("avx2")))

constexpr std::size_t kGroup = 32;

using Bytes = __m256i[8];

// table[x] for every byte x: a byte shuffle reads sixteen entries, so row h of the table
// (entries 16 h .. 16 h + 15) answers the bytes whose high half is h. Subtracting 16 h and
// adding 0x70 with unsigned saturation leaves those bytes below 0x80 and sets the top bit of all
// others, which the shuffle turns into zeros.
LUMVAULT_AVX2_TARGET inline __m256i Lookup(const std::uint8_t* table, __m256i x) {
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i bias = _mm256_set1_epi8(0x70);
    __m256i result = _mm256_setzero_si256();
    for (int h = 0; h < 16; ++h) {
        const __m256i row = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * h)));
        result = _mm256_or_si256(result, _mm256_shuffle_epi8(row, _mm256_adds_epu8(x, bias)));
        x = _mm256_sub_epi8(x, sixteen);
    }
    return result;
}

LUMVAULT_AVX2_TARGET inline __m256i Key(const std::uint8_t* k, int i) {
    return _mm256_set1_epi8(static_cast<char>(k[i]));
}

LUMVAULT_AVX2_TARGET inline __m256i Add(__m256i a, __m256i b) {
    return _mm256_add_epi8(a, b);
}

LUMVAULT_AVX2_TARGET inline __m256i Sub(__m256i a, __m256i b) {
    return _mm256_sub_epi8(a, b);
}

LUMVAULT_AVX2_TARGET inline __m256i Xor(__m256i a, __m256i b) {
    return _mm256_xor_si256(a, b);
}

LUMVAULT_AVX2_TARGET inline void Pht(__m256i& x, __m256i& y) {
    y = Add(y, x);
    x = Add(x, y);
}

LUMVAULT_AVX2_TARGET inline void InversePht(__m256i& x, __m256i& y) {
    x = Sub(x, y);
    y = Sub(y, x);
}

// The 8 x 8 transposition of 16-bit words within each 128-bit half: word p of vector i
// becomes word i of vector p. It is its own inverse.
LUMVAULT_AVX2_TARGET inline void Transpose(Bytes& v) {
    __m256i t[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
    }
    __m256i u[8];
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm256_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm256_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm256_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm256_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        v[2 * i] = _mm256_unpacklo_epi64(u[i], u[i + 4]);
        v[2 * i + 1] = _mm256_unpackhi_epi64(u[i], u[i + 4]);
    }
}

// Thirty-two blocks (256 bytes at p) become eight vectors, vector i holding byte i of every
// block: within each 128-bit half the two blocks are interleaved byte by byte, so that word i
// holds byte i of both, and the words are transposed.
LUMVAULT_AVX2_TARGET inline void Load(const std::uint8_t* p, Bytes& x) {
    const __m256i toPairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15,
                                             0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    for (int i = 0; i < 8; ++i) {
        x[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i)),
                                   toPairs);
    }
    Transpose(x);
}

LUMVAULT_AVX2_TARGET inline void Store(std::uint8_t* p, Bytes& x) {
    const __m256i fromPairs =
        _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10,
                         12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    Transpose(x);
    for (int i = 0; i < 8; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * i),
                            _mm256_shuffle_epi8(x[i], fromPairs));
    }
}

// The rounds of safer.cpp's Encrypt on the byte vectors; the reordering of the bytes after the
// last pseudo-Hadamard layer is a renaming of the vectors.
LUMVAULT_AVX2_TARGET inline void EncryptGroup(const Schedule& s, Bytes& x) {
    const std::uint8_t* k = s.Subkeys;
    for (std::int32_t round = s.Rounds; round > 0; --round, k += 16) {
        __m256i a = Add(Lookup(s.Exp, Xor(x[0], Key(k, 0))), Key(k, 8));
        __m256i b = Xor(Lookup(s.Log, Add(x[1], Key(k, 1))), Key(k, 9));
        __m256i c = Xor(Lookup(s.Log, Add(x[2], Key(k, 2))), Key(k, 10));
        __m256i d = Add(Lookup(s.Exp, Xor(x[3], Key(k, 3))), Key(k, 11));
        __m256i e = Add(Lookup(s.Exp, Xor(x[4], Key(k, 4))), Key(k, 12));
        __m256i f = Xor(Lookup(s.Log, Add(x[5], Key(k, 5))), Key(k, 13));
        __m256i g = Xor(Lookup(s.Log, Add(x[6], Key(k, 6))), Key(k, 14));
        __m256i h = Add(Lookup(s.Exp, Xor(x[7], Key(k, 7))), Key(k, 15));
        Pht(a, b), Pht(c, d), Pht(e, f), Pht(g, h);
        Pht(a, c), Pht(e, g), Pht(b, d), Pht(f, h);
        Pht(a, e), Pht(b, f), Pht(c, g), Pht(d, h);
        x[0] = a, x[1] = e, x[2] = b, x[3] = f, x[4] = c, x[5] = g, x[6] = d, x[7] = h;
    }
    x[0] = Xor(x[0], Key(k, 0)), x[1] = Add(x[1], Key(k, 1));
    x[2] = Add(x[2], Key(k, 2)), x[3] = Xor(x[3], Key(k, 3));
    x[4] = Xor(x[4], Key(k, 4)), x[5] = Add(x[5], Key(k, 5));
    x[6] = Add(x[6], Key(k, 6)), x[7] = Xor(x[7], Key(k, 7));
}

// The rounds of safer.cpp's Decrypt on the byte vectors, from the subkeys after the last
// round's backwards.
LUMVAULT_AVX2_TARGET inline void DecryptGroup(const Schedule& s, Bytes& x) {
    const std::uint8_t* k = s.Subkeys + 16 * static_cast<std::size_t>(s.Rounds);
    x[0] = Xor(x[0], Key(k, 0)), x[1] = Sub(x[1], Key(k, 1));
    x[2] = Sub(x[2], Key(k, 2)), x[3] = Xor(x[3], Key(k, 3));
    x[4] = Xor(x[4], Key(k, 4)), x[5] = Sub(x[5], Key(k, 5));
    x[6] = Sub(x[6], Key(k, 6)), x[7] = Xor(x[7], Key(k, 7));
    for (std::int32_t round = s.Rounds; round > 0; --round) {
        k -= 16;
        // Undo the reordering: the vectors hold the bytes (a, e, b, f, c, g, d, h).
        __m256i a = x[0], e = x[1], b = x[2], f = x[3], c = x[4], g = x[5], d = x[6], h = x[7];
        InversePht(a, e), InversePht(b, f), InversePht(c, g), InversePht(d, h);
        InversePht(a, c), InversePht(e, g), InversePht(b, d), InversePht(f, h);
        InversePht(a, b), InversePht(c, d), InversePht(e, f), InversePht(g, h);
        x[0] = Xor(Lookup(s.Log, Sub(a, Key(k, 8))), Key(k, 0));
        x[1] = Sub(Lookup(s.Exp, Xor(b, Key(k, 9))), Key(k, 1));
        x[2] = Sub(Lookup(s.Exp, Xor(c, Key(k, 10))), Key(k, 2));
        x[3] = Xor(Lookup(s.Log, Sub(d, Key(k, 11))), Key(k, 3));
        x[4] = Xor(Lookup(s.Log, Sub(e, Key(k, 12))), Key(k, 4));
        x[5] = Sub(Lookup(s.Exp, Xor(f, Key(k, 13))), Key(k, 5));
        x[6] = Sub(Lookup(s.Exp, Xor(g, Key(k, 14))), Key(k, 6));
        x[7] = Xor(Lookup(s.Log, Sub(h, Key(k, 15))), Key(k, 7));
    }
}

template <bool Decrypting>
LUMVAULT_AVX2_TARGET std::size_t TransformAvx2(const Schedule& s, std::uint8_t* data,
                                               std::size_t blocks) {
    const std::size_t groups = blocks / kGroup;
    for (std::size_t g = 0; g < groups; ++g, data += 8 * kGroup) {
        Bytes x;
        Load(data, x);
        if constexpr (Decrypting) {
            DecryptGroup(s, x);
        } else {
            EncryptGroup(s, x);
        }
        Store(data, x);
    }
    return groups * kGroup;
}

}  // namespace

std::size_t Encrypt(const Schedule& schedule, std::uint8_t* data, std::size_t blocks) {
    if (!UseProcessorFeature(ProcessorFeature::Avx2)) return 0;
    return TransformAvx2<false>(schedule, data, blocks);
}

std::size_t Decrypt(const Schedule& schedule, std::uint8_t* data, std::size_t blocks) {
    if (!UseProcessorFeature(ProcessorFeature::Avx2)) return 0;
    return TransformAvx2<true>(schedule, data, blocks);
}

#else

std::size_t Encrypt(const Schedule&, std::uint8_t*, std::size_t) {
    return 0;
}

std::size_t Decrypt(const Schedule&, std::uint8_t*, std::size_t) {
    return 0;
}

#endif

}  // namespace lumvault::safer_wide
