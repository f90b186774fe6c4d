// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/tea_wide.h"

#include "crypto/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only for x86 targets, where the AVX2 bodies below are compiled. Other targets get the stubs
// at the end, which report zero blocks done.
#define LUMVAULT_TEA_WIDE 1
#endif

namespace lumvault::tea_wide {

#if defined(LUMVAULT_TEA_WIDE)

namespace {

// Lets a single function use AVX2 while the rest of the build keeps its baseline instruction set.
// A helper that uses the intrinsics needs it too, and such code may run only after the processor
// check in Transform.
#define LUMVAULT_AVX2_TARGET __attribute__((target("avx2")))

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr std::size_t kGroups = 2;           // vectors side by side
// Eight blocks are 64 bytes, so Load and Store each touch two 32-byte vectors.
constexpr std::size_t kBlocksPerVector = 8;  // 64-bit blocks in 256 bits of y and z

// Eight blocks (y0 z0 y1 z1 ...) become a vector of their y words and one of their z words.
LUMVAULT_AVX2_TARGET inline void Load(const std::uint8_t* p, __m256i& y, __m256i& z) {
    // Even positions hold y words and odd ones z words, so a becomes y0 y1 y2 y3 z0 z1 z2 z3 and b
    // the same for blocks 4 to 7. The loads accept unaligned data, and x86 byte order already
    // matches the little-endian words.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), split);
    const __m256i b = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), split);
    // 0x20 joins the low halves of a and b (y0..y7), 0x31 the high halves (z0..z7).
    y = _mm256_permute2x128_si256(a, b, 0x20);
    z = _mm256_permute2x128_si256(a, b, 0x31);
}

LUMVAULT_AVX2_TARGET inline void Store(std::uint8_t* p, __m256i y, __m256i z) {
    // Undoes Load in reverse order: the halves are paired first, giving y0..y3 z0..z3, then the
    // indices 0, 4, 1, 5 interleave them back to y0 z0 y1 z1.
    const __m256i join = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i a = _mm256_permute2x128_si256(y, z, 0x20);
    const __m256i b = _mm256_permute2x128_si256(y, z, 0x31);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permutevar8x32_epi32(a, join));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_permutevar8x32_epi32(b, join));
}

// TEA's term (((v << 4) + ka) ^ v) + sum) ^ ((v >> 5) + kb), grouped as tea.cpp groups it.
LUMVAULT_AVX2_TARGET inline __m256i TeaTerm(__m256i v, __m256i sum, __m256i ka, __m256i kb) {
    const __m256i left =
        _mm256_add_epi32(_mm256_xor_si256(_mm256_add_epi32(_mm256_slli_epi32(v, 4), ka), v), sum);
    // The right shift has to be the logical one: the words are unsigned, and an arithmetic shift
    // would copy the top bit downwards.
    return _mm256_xor_si256(left, _mm256_add_epi32(_mm256_srli_epi32(v, 5), kb));
}

// The extended term ((v << 4) ^ (v >> 5)) + (sum ^ v) + key.
LUMVAULT_AVX2_TARGET inline __m256i ExtendedTerm(__m256i v, __m256i sum, __m256i key) {
    const __m256i mix = _mm256_xor_si256(_mm256_slli_epi32(v, 4), _mm256_srli_epi32(v, 5));
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_xor_si256(sum, v), key), mix);
}

// Runs all cycles on 16 blocks, so data must hold 128 readable and writable bytes. Every step is
// done for both vector pairs before the next, which lets the work of one fill the latency of the
// other.
template <Arrangement A, bool Decrypting>
LUMVAULT_AVX2_TARGET void Groups(const std::uint32_t (&k)[4], std::int32_t cycles,
                                 std::uint8_t* data) {
    __m256i y[kGroups], z[kGroups];
    for (std::size_t g = 0; g < kGroups; ++g) Load(data + 64 * g, y[g], z[g]);
    const __m256i k0 = _mm256_set1_epi32(static_cast<int>(k[0]));
    const __m256i k1 = _mm256_set1_epi32(static_cast<int>(k[1]));
    const __m256i k2 = _mm256_set1_epi32(static_cast<int>(k[2]));
    const __m256i k3 = _mm256_set1_epi32(static_cast<int>(k[3]));
    // Decryption starts from the sum encryption ended with. The product wraps modulo 2^32 just as
    // the repeated additions do: 32 cycles give 0xC6EF3720.
    std::uint32_t sum = Decrypting ? kDelta * static_cast<std::uint32_t>(cycles) : 0;
    for (std::int32_t i = cycles; i > 0; --i) {
        if constexpr (A == Arrangement::Tea) {
            if constexpr (!Decrypting) sum += kDelta;
            const __m256i s = _mm256_set1_epi32(static_cast<int>(sum));
            if constexpr (Decrypting) {
                // z goes first because encryption changed it last, using the y that is still in
                // place here; y can be undone only once z is restored.
                for (std::size_t g = 0; g < kGroups; ++g)
                    z[g] = _mm256_sub_epi32(z[g], TeaTerm(y[g], s, k2, k3));
                for (std::size_t g = 0; g < kGroups; ++g)
                    y[g] = _mm256_sub_epi32(y[g], TeaTerm(z[g], s, k0, k1));
                sum -= kDelta;
            } else {
                for (std::size_t g = 0; g < kGroups; ++g)
                    y[g] = _mm256_add_epi32(y[g], TeaTerm(z[g], s, k0, k1));
                for (std::size_t g = 0; g < kGroups; ++g)
                    z[g] = _mm256_add_epi32(z[g], TeaTerm(y[g], s, k2, k3));
            }
        } else {
            // The two half-steps of a cycle use sums one kDelta apart. Decryption walks the same
            // pairs backwards, so before and after mean the same values in both directions.
            const std::uint32_t before = Decrypting ? sum - kDelta : sum;
            const std::uint32_t after = Decrypting ? sum : sum + kDelta;
            const __m256i sb = _mm256_set1_epi32(static_cast<int>(before));
            const __m256i sa = _mm256_set1_epi32(static_cast<int>(after));
            // The sum is the same for all blocks, so one broadcast key word serves each half-step.
            // In the first encryption cycle before is 0 and picks k[0], while after is 0x9E3779B9
            // and picks k[3].
            const __m256i kb = _mm256_set1_epi32(static_cast<int>(k[before & 3]));
            const __m256i ka = _mm256_set1_epi32(static_cast<int>(k[(after >> 11) & 3]));
            if constexpr (Decrypting) {
                for (std::size_t g = 0; g < kGroups; ++g)
                    z[g] = _mm256_sub_epi32(z[g], ExtendedTerm(y[g], sa, ka));
                for (std::size_t g = 0; g < kGroups; ++g)
                    y[g] = _mm256_sub_epi32(y[g], ExtendedTerm(z[g], sb, kb));
                sum = before;
            } else {
                for (std::size_t g = 0; g < kGroups; ++g)
                    y[g] = _mm256_add_epi32(y[g], ExtendedTerm(z[g], sb, kb));
                for (std::size_t g = 0; g < kGroups; ++g)
                    z[g] = _mm256_add_epi32(z[g], ExtendedTerm(y[g], sa, ka));
                sum = after;
            }
        }
    }
    for (std::size_t g = 0; g < kGroups; ++g) Store(data + 64 * g, y[g], z[g]);
}

template <Arrangement A, bool Decrypting>
LUMVAULT_AVX2_TARGET std::size_t TransformAvx2(const std::uint32_t (&k)[4], std::int32_t cycles,
                                               std::uint8_t* data, std::size_t blocks) {
    constexpr std::size_t step = kGroups * kBlocksPerVector;
    std::size_t done = 0;
    // Only whole steps of 16 are taken: 40 blocks give two passes and a return of 32, leaving the
    // last 8 to the caller. Adding on the left avoids the unsigned wrap that blocks - step would
    // have below 16 blocks.
    for (; done + step <= blocks; done += step) Groups<A, Decrypting>(k, cycles, data + 8 * done);
    return done;
}

// Turns the run-time arrangement into a template argument, so the cycle loop carries no branch on
// it. It lacks the AVX2 attribute because it must run on processors without AVX2.
template <bool Decrypting>
std::size_t Transform(Arrangement arrangement, const std::uint32_t (&k)[4], std::int32_t cycles,
                      std::uint8_t* data, std::size_t blocks) {
    if (!UseProcessorFeature(ProcessorFeature::Avx2)) return 0;
    return arrangement == Arrangement::Tea
               ? TransformAvx2<Arrangement::Tea, Decrypting>(k, cycles, data, blocks)
               : TransformAvx2<Arrangement::Extended, Decrypting>(k, cycles, data, blocks);
}

}  // namespace

std::size_t Encrypt(Arrangement arrangement, const std::uint32_t (&k)[4], std::int32_t cycles,
                    std::uint8_t* data, std::size_t blocks) {
    return Transform<false>(arrangement, k, cycles, data, blocks);
}

// Needs the cycle count the data was encrypted with, since both the starting sum and the number of
// passes come from it.
std::size_t Decrypt(Arrangement arrangement, const std::uint32_t (&k)[4], std::int32_t cycles,
                    std::uint8_t* data, std::size_t blocks) {
    return Transform<true>(arrangement, k, cycles, data, blocks);
}

#else

// Same signature as the AVX2 version, so callers need no conditional code; data stays untouched
// and every block is left to them.
std::size_t Encrypt(Arrangement, const std::uint32_t (&)[4], std::int32_t, std::uint8_t*,
                    std::size_t) {
    return 0;
}

std::size_t Decrypt(Arrangement, const std::uint32_t (&)[4], std::int32_t, std::uint8_t*,
                    std::size_t) {
    return 0;
}

#endif

}  // namespace lumvault::tea_wide
