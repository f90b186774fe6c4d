// SPDX-License-Identifier: GPL-2.0-or-later
// The forward pass with the 128 state costs in sixteen vectors of eight: state s ^ column is lane
// (s ^ column) & 7 of vector (s ^ column) >> 3, one lane permutation and a choice of vector.
#include <cstring>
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

// StepPlain of trellis_viterbi.cpp on vectors: the same addition, the same strict comparison,
// and min(flip, stay) is flip < stay ? flip : stay. The eight path bits of each vector are
// gathered in two words, leaving the vector units the rest. One function for each vector that
// the high column bits pair with, so that every address is a constant: a code's columns repeat
// every block, and so does the choice of function.
template <unsigned Across>
LUMVAULT_AVX2_TARGET void StepAcross(const __m256* cost, __m256* next, __m256i lanes, __m256 change,
                                     std::uint8_t* path) {
    std::uint64_t words[2] = {0, 0};
    for (unsigned v = 0; v < kVectors; ++v) {
        const __m256 stay = cost[v];
        const __m256 flip =
            _mm256_add_ps(_mm256_permutevar8x32_ps(cost[v ^ Across], lanes), change);
        const auto bits =
            static_cast<std::uint64_t>(_mm256_movemask_ps(_mm256_cmp_ps(flip, stay, _CMP_LT_OQ)));
        words[v / 8] |= bits << (8 * (v % 8));
        next[v] = _mm256_min_ps(flip, stay);
    }
    std::memcpy(path, words, sizeof words);
}

using StepFunction = void (*)(const __m256*, __m256*, __m256i, __m256, std::uint8_t*);

constexpr StepFunction kSteps[kVectors] = {
    StepAcross<0>,  StepAcross<1>,  StepAcross<2>,  StepAcross<3>, StepAcross<4>,  StepAcross<5>,
    StepAcross<6>,  StepAcross<7>,  StepAcross<8>,  StepAcross<9>, StepAcross<10>, StepAcross<11>,
    StepAcross<12>, StepAcross<13>, StepAcross<14>, StepAcross<15>};

LUMVAULT_AVX2_TARGET inline void StepAvx2(const __m256* cost, __m256* next, unsigned column,
                                          float change, std::uint8_t* path) {
    const __m256i lanes = _mm256_xor_si256(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                           _mm256_set1_epi32(static_cast<int>(column & 7)));
    kSteps[column >> 3](cost, next, lanes, _mm256_set1_ps(change), path);
}

// EndBlockPlain on vectors: lanes bit, bit + 2, ... of each pair of vectors make one vector of
// the shifted states. The new floor is a tree of minimums that nothing waits for but the check.
LUMVAULT_AVX2_TARGET inline bool EndBlockAvx2(const __m256* cost, __m256* next, int bit,
                                              float& floor) {
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 lowest = _mm256_set1_ps(floor);
    for (int v = 0; v < kVectors / 2; ++v) {
        const __m256 picked = bit != 0 ? _mm256_shuffle_ps(cost[2 * v], cost[2 * v + 1], 0xDD)
                                       : _mm256_shuffle_ps(cost[2 * v], cost[2 * v + 1], 0x88);
        next[v] = _mm256_sub_ps(
            _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(picked), 0xD8)), lowest);
    }
    for (int v = kVectors / 2; v < kVectors; ++v) next[v] = infinity;
    const __m256 quarter =
        _mm256_min_ps(_mm256_min_ps(next[0], next[1]), _mm256_min_ps(next[2], next[3]));
    const __m256 rest =
        _mm256_min_ps(_mm256_min_ps(next[4], next[5]), _mm256_min_ps(next[6], next[7]));
    __m256 least = _mm256_min_ps(quarter, rest);
    least = _mm256_min_ps(least, _mm256_permute2f128_ps(least, least, 1));
    least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, 0x4E));
    least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, 0xB1));
    floor = _mm256_cvtss_f32(least);
    return floor < std::numeric_limits<float>::infinity();
}

LUMVAULT_AVX2_TARGET bool Forward(const ViterbiInput& input, std::uint8_t* path) {
    const std::size_t width = input.Columns.size();
    const std::size_t blocks = input.Target.size();
    __m256 buffers[2][kVectors];
    __m256* cost = buffers[0];
    __m256* next = buffers[1];
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    for (int v = 0; v < kVectors; ++v) cost[v] = infinity;
    cost[0] = _mm256_blend_ps(infinity, _mm256_setzero_ps(), 1);  // only state 0 costs nothing
    const float* change = input.Costs.data();
    float floor = 0.0f;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t mask = RowMask(i, blocks);
        for (std::size_t c = 0; c < width; ++c, ++change, path += kPathBytes) {
            StepAvx2(cost, next, input.Columns[c] & mask, *change, path);
            std::swap(cost, next);
        }
        if (!EndBlockAvx2(cost, next, input.Target[i], floor)) return false;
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
