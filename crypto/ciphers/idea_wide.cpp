// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/idea_wide.h"

#include "crypto/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include "crypto/ciphers/word_lanes_avx2.h"
#define LUMVAULT_IDEA_WIDE 1
#endif

namespace lumvault::idea_wide {

#if defined(LUMVAULT_IDEA_WIDE)

namespace {

constexpr int kSubkeys = 52;
constexpr std::size_t kGroups = 2;            // vectors side by side
constexpr std::size_t kBlocksPerVector = 16;  // 16-bit words in 256 bits

// Multiplication modulo 65537 with 0 standing for 65536, on sixteen words. For non-zero
// factors the product hi * 65536 + lo is lo - hi modulo 65537, plus 65537 when lo < hi; when
// a factor is 0 the result is 1 - a - b, as in idea.cpp.
LUMVAULT_AVX2_TARGET inline __m256i Mul(__m256i a, __m256i b) {
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i lo = _mm256_mullo_epi16(a, b);
    const __m256i hi = _mm256_mulhi_epu16(a, b);
    const __m256i noBorrow = _mm256_cmpeq_epi16(_mm256_max_epu16(lo, hi), lo);
    const __m256i product =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_sub_epi16(lo, hi), one), noBorrow);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i anyZero =
        _mm256_or_si256(_mm256_cmpeq_epi16(a, zero), _mm256_cmpeq_epi16(b, zero));
    const __m256i wrapped = _mm256_sub_epi16(_mm256_sub_epi16(one, a), b);
    return _mm256_blendv_epi8(product, wrapped, anyZero);
}

// Within each 128-bit half: two big-endian blocks p, q become the host-order words
// p.x1 q.x1 p.x2 q.x2 p.x3 q.x3 p.x4 q.x4, and back.
LUMVAULT_AVX2_TARGET inline __m256i ToPairs() {
    return _mm256_setr_epi8(1, 0, 9, 8, 3, 2, 11, 10, 5, 4, 13, 12, 7, 6, 15, 14, 1, 0, 9, 8, 3, 2,
                            11, 10, 5, 4, 13, 12, 7, 6, 15, 14);
}
LUMVAULT_AVX2_TARGET inline __m256i FromPairs() {
    return _mm256_setr_epi8(1, 0, 5, 4, 9, 8, 13, 12, 3, 2, 7, 6, 11, 10, 15, 14, 1, 0, 5, 4, 9, 8,
                            13, 12, 3, 2, 7, 6, 11, 10, 15, 14);
}

LUMVAULT_AVX2_TARGET inline void Load(const std::uint8_t* p, __m256i (&x)[4]) {
    word_lanes::Load(p, x, ToPairs());
}

LUMVAULT_AVX2_TARGET inline void Store(std::uint8_t* p, __m256i (&x)[4]) {
    word_lanes::Store(p, x, FromPairs());
}

LUMVAULT_AVX2_TARGET void Groups(const __m256i (&k)[kSubkeys], std::uint8_t* data) {
    __m256i x[kGroups][4];
    for (std::size_t g = 0; g < kGroups; ++g) Load(data + 128 * g, x[g]);
    for (int round = 0; round < 8; ++round) {
        const __m256i* rk = k + 6 * round;
        for (std::size_t g = 0; g < kGroups; ++g) {
            const __m256i a = Mul(x[g][0], rk[0]);
            const __m256i b = _mm256_add_epi16(x[g][1], rk[1]);
            const __m256i c = _mm256_add_epi16(x[g][2], rk[2]);
            const __m256i d = Mul(x[g][3], rk[3]);
            const __m256i e = Mul(_mm256_xor_si256(a, c), rk[4]);
            const __m256i t = Mul(_mm256_add_epi16(e, _mm256_xor_si256(b, d)), rk[5]);
            const __m256i u = _mm256_add_epi16(e, t);
            x[g][0] = _mm256_xor_si256(a, t);
            x[g][1] = _mm256_xor_si256(c, t);
            x[g][2] = _mm256_xor_si256(b, u);
            x[g][3] = _mm256_xor_si256(d, u);
        }
    }
    // The output transformation undoes the exchange of the two middle words.
    const __m256i* ok = k + 48;
    for (std::size_t g = 0; g < kGroups; ++g) {
        __m256i y[4] = {Mul(x[g][0], ok[0]), _mm256_add_epi16(x[g][2], ok[1]),
                        _mm256_add_epi16(x[g][1], ok[2]), Mul(x[g][3], ok[3])};
        Store(data + 128 * g, y);
    }
}

LUMVAULT_AVX2_TARGET std::size_t TransformAvx2(const std::uint16_t* subkeys, std::uint8_t* data,
                                               std::size_t blocks) {
    __m256i k[kSubkeys];
    for (int i = 0; i < kSubkeys; ++i) k[i] = _mm256_set1_epi16(static_cast<short>(subkeys[i]));
    constexpr std::size_t step = kGroups * kBlocksPerVector;
    std::size_t done = 0;
    for (; done + step <= blocks; done += step) Groups(k, data + 8 * done);
    return done;
}

}  // namespace

std::size_t Transform(const std::uint16_t* k, std::uint8_t* data, std::size_t blocks) {
    if (!UseProcessorFeature(ProcessorFeature::Avx2)) return 0;
    return TransformAvx2(k, data, blocks);
}

#else

std::size_t Transform(const std::uint16_t*, std::uint8_t*, std::size_t) {
    return 0;
}

#endif

}  // namespace lumvault::idea_wide
