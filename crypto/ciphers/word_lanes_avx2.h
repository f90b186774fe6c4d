// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sixteen 8-byte blocks of four 16-bit words in four AVX2 vectors, one vector a word position,
// for ciphers that work on such words (IDEA, RC2): within each 128-bit half two blocks are
// interleaved word by word and the halves transposed, so that lane i of every vector belongs to
// block i. Only for x86 builds; callers check the processor at run time.
#include <immintrin.h>

#include <cstdint>

#define LUMVAULT_AVX2_TARGET __attribute__((target("avx2")))

namespace lumvault::word_lanes {

// The 4 x 4 transposition of 32-bit pairs within each 128-bit half; it is its own inverse.
LUMVAULT_AVX2_TARGET inline void Transpose(__m256i (&v)[4]) {
    const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(v[2], v[3]);
    v[0] = _mm256_unpacklo_epi64(t0, t2);
    v[1] = _mm256_unpackhi_epi64(t0, t2);
    v[2] = _mm256_unpacklo_epi64(t1, t3);
    v[3] = _mm256_unpackhi_epi64(t1, t3);
}

// Sixteen blocks (128 bytes at p) become the vectors of their four words; toPairs is the
// byte shuffle that interleaves two blocks word by word in the cipher's byte order.
LUMVAULT_AVX2_TARGET inline void Load(const std::uint8_t* p, __m256i (&x)[4], __m256i toPairs) {
    for (int i = 0; i < 4; ++i) {
        x[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i)),
                                   toPairs);
    }
    Transpose(x);
}

// The inverse of Load, with fromPairs the inverse shuffle of its toPairs.
LUMVAULT_AVX2_TARGET inline void Store(std::uint8_t* p, __m256i (&x)[4], __m256i fromPairs) {
    Transpose(x);
    for (int i = 0; i < 4; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * i),
                            _mm256_shuffle_epi8(x[i], fromPairs));
    }
}

}  // namespace lumvault::word_lanes
