// SPDX-License-Identifier: GPL-2.0-or-later
// The forward pass with the 128 state costs in sixteen vectors of eight: state s ^ column is lane
// (s ^ column) & 7 of vector (s ^ column) >> 3, one lane permutation and a choice of vector.
#include <limits>
#include <utility>

#include "container/adaptive/trellis_viterbi.h"
#include "crypto/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMVAULT_TRELLIS_AVX2 1
#endif

namespace lumvault::trellis {

#if defined(LUMVAULT_TRELLIS_AVX2)

namespace {

#define LUMVAULT_AVX2_TARGET __attribute__((target("avx2")))

constexpr int kVectors = kStates / 8;

// StepPlain of trellis_viterbi.cpp on vectors: the same additions, the same strict comparison,
// and min(flip, stay) is flip < stay ? flip : stay.
LUMVAULT_AVX2_TARGET inline void StepAvx2(const __m256* cost, __m256* next, unsigned column,
                                          float keepZero, float keepOne, std::uint8_t* path) {
    const __m256i lanes = _mm256_xor_si256(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                           _mm256_set1_epi32(static_cast<int>(column & 7)));
    const unsigned across = column >> 3;
    const __m256 zero = _mm256_set1_ps(keepZero);
    const __m256 one = _mm256_set1_ps(keepOne);
    for (unsigned v = 0; v < kVectors; ++v) {
        const __m256 stay = _mm256_add_ps(cost[v], zero);
        const __m256 flip = _mm256_add_ps(_mm256_permutevar8x32_ps(cost[v ^ across], lanes), one);
        path[v] =
            static_cast<std::uint8_t>(_mm256_movemask_ps(_mm256_cmp_ps(flip, stay, _CMP_LT_OQ)));
        next[v] = _mm256_min_ps(flip, stay);
    }
}

// EndBlockPlain on vectors: lanes bit, bit + 2, ... of each pair of vectors make one vector of
// the shifted states.
LUMVAULT_AVX2_TARGET inline bool EndBlockAvx2(const __m256* cost, __m256* next, int bit) {
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256 least = infinity;
    for (int v = 0; v < kVectors / 2; ++v) {
        const __m256 picked = bit != 0 ? _mm256_shuffle_ps(cost[2 * v], cost[2 * v + 1], 0xDD)
                                       : _mm256_shuffle_ps(cost[2 * v], cost[2 * v + 1], 0x88);
        next[v] = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(picked), 0xD8));
        least = _mm256_min_ps(least, next[v]);
    }
    least = _mm256_min_ps(least, _mm256_permute2f128_ps(least, least, 1));
    least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, 0x4E));
    least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, 0xB1));
    if (!(_mm256_cvtss_f32(least) < std::numeric_limits<float>::infinity())) return false;
    for (int v = 0; v < kVectors / 2; ++v) next[v] = _mm256_sub_ps(next[v], least);
    for (int v = kVectors / 2; v < kVectors; ++v) next[v] = infinity;
    return true;
}

LUMVAULT_AVX2_TARGET bool Forward(const ViterbiInput& input, std::uint8_t* path) {
    const std::size_t width = input.Columns.size();
    const std::size_t blocks = input.Message.size();
    __m256 buffers[2][kVectors];
    __m256* cost = buffers[0];
    __m256* next = buffers[1];
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    for (int v = 0; v < kVectors; ++v) cost[v] = infinity;
    cost[0] = _mm256_blend_ps(infinity, _mm256_setzero_ps(), 1);  // only state 0 costs nothing
    std::size_t j = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t mask = RowMask(i, blocks);
        for (std::size_t c = 0; c < width; ++c, ++j, path += kPathBytes) {
            const float rho = input.Costs[j];
            const bool one = (input.Cover[j] & 1) != 0;
            StepAvx2(cost, next, input.Columns[c] & mask, one ? rho : 0.0f, one ? 0.0f : rho, path);
            std::swap(cost, next);
        }
        if (!EndBlockAvx2(cost, next, input.Message[i] & 1)) return false;
        std::swap(cost, next);
    }
    return true;
}

}  // namespace

bool ForwardAvx2(const ViterbiInput& input, std::uint8_t* path) {
    return Forward(input, path);
}

bool HaveForwardAvx2() {
    return UseProcessorFeature(ProcessorFeature::Avx2);
}

#else

bool ForwardAvx2(const ViterbiInput&, std::uint8_t*) {
    return false;
}

bool HaveForwardAvx2() {
    return false;
}

#endif

}  // namespace lumvault::trellis
