// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/rc2_wide.h"

#include "crypto/bytes.h"
#include "crypto/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include "crypto/ciphers/word_lanes_avx2.h"
// Runs RC2 on 32 blocks at a time with AVX2. TransformAvx2 spreads the expanded key into vectors
// once, then hands each full 256-byte stretch to EncryptGroups or DecryptGroups. These load it so
// that each vector holds one word position of sixteen blocks, run the sixteen rounds and store the
// result in place. A tail of fewer than 32 blocks stays untouched and shows only in the returned
// count, so the caller has to finish it. Builds for other processors get stubs that do nothing.
#define LUMVAULT_RC2_WIDE 1
#endif

namespace lumvault::rc2_wide {

#if defined(LUMVAULT_RC2_WIDE)

namespace {

constexpr std::size_t kGroups = 2;            // vectors side by side
constexpr std::size_t kBlocksPerVector = 16;  // 16-bit words in 256 bits
constexpr int kKeyWords = 64;

// The 64 key words, each in every lane, and as 32-bit entries for the mashing gathers.
struct Keys {
    __m256i Word[kKeyWords];
    alignas(32) std::int32_t Table[kKeyWords];
};

// Within each 128-bit half: two blocks p, q become the words p.r0 q.r0 p.r1 q.r1 p.r2 q.r2
// p.r3 q.r3, and back.
LUMVAULT_AVX2_TARGET inline __m256i ToPairs() {
    // Each entry names the source byte for its position: output bytes 2 and 3 take bytes 8 and 9,
    // the first word of the second block. FromPairs must stay the exact inverse.
    return _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                            10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
}
LUMVAULT_AVX2_TARGET inline __m256i FromPairs() {
    return _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9,
                            12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
}

LUMVAULT_AVX2_TARGET inline void Load(const std::uint8_t* p, __m256i (&r)[4]) {
    word_lanes::Load(p, r, ToPairs());
}

LUMVAULT_AVX2_TARGET inline void Store(std::uint8_t* p, __m256i (&r)[4]) {
    word_lanes::Store(p, r, FromPairs());
}

template <int N>
LUMVAULT_AVX2_TARGET inline __m256i Rotl(__m256i v) {
    return _mm256_or_si256(_mm256_slli_epi16(v, N), _mm256_srli_epi16(v, 16 - N));
}
template <int N>
LUMVAULT_AVX2_TARGET inline __m256i Rotr(__m256i v) {
    return _mm256_or_si256(_mm256_srli_epi16(v, N), _mm256_slli_epi16(v, 16 - N));
}

// K[v & 63] for sixteen words: two gathers of eight 32-bit entries, packed back in order.
LUMVAULT_AVX2_TARGET inline __m256i Lookup(const Keys& k, __m256i v) {
    // The mask keeps each index inside the 64-entry table: 0x1234 & 63 is 52, so that lane reads
    // K[52].
    const __m256i index = _mm256_and_si256(v, _mm256_set1_epi16(63));
    const __m256i low = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(index));
    const __m256i high = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(index, 1));
    const __m256i a = _mm256_i32gather_epi32(k.Table, low, 4);
    const __m256i b = _mm256_i32gather_epi32(k.Table, high, 4);
    // The pack works within 128-bit halves and leaves the quarters as a, b, a, b; 0xD8 reorders
    // them 0, 2, 1, 3. Table entries are zero-extended 16-bit values, so the saturating pack never
    // changes one.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
}

// The sum terms (r_c & r_b) + (~r_c & r_a) of a mixing step.
LUMVAULT_AVX2_TARGET inline __m256i Select(__m256i c, __m256i b, __m256i a) {
    // No bit can be set in both terms, so the addition carries nothing and equals a bitwise
    // choice: b where c has a 1, a where it has a 0.
    return _mm256_add_epi16(_mm256_and_si256(c, b), _mm256_andnot_si256(c, a));
}

// Rounds count from 0, so mashing splits the sixteen mixing rounds into runs of 5, 6 and 5.
constexpr bool MashAfter(int round) {
    return round == 4 || round == 10;
}

LUMVAULT_AVX2_TARGET void EncryptGroups(const Keys& k, std::uint8_t* data) {
    __m256i r[kGroups][4];
    for (std::size_t g = 0; g < kGroups; ++g) Load(data + 128 * g, r[g]);
    for (int round = 0; round < 16; ++round) {
        const __m256i* key = k.Word + 4 * round;
        for (std::size_t g = 0; g < kGroups; ++g) {
            auto& [r0, r1, r2, r3] = r[g];
            // The four steps depend on their order: r1 is mixed with the r0 just computed here, r2
            // with the new r1 and r0, and so on.
            r0 = Rotl<1>(_mm256_add_epi16(_mm256_add_epi16(r0, key[0]), Select(r3, r2, r1)));
            r1 = Rotl<2>(_mm256_add_epi16(_mm256_add_epi16(r1, key[1]), Select(r0, r3, r2)));
            r2 = Rotl<3>(_mm256_add_epi16(_mm256_add_epi16(r2, key[2]), Select(r1, r0, r3)));
            r3 = Rotl<5>(_mm256_add_epi16(_mm256_add_epi16(r3, key[3]), Select(r2, r1, r0)));
        }
        if (MashAfter(round)) {
            for (int i = 0; i < 4; ++i) {
                for (std::size_t g = 0; g < kGroups; ++g) {
                    // (i + 3) % 4 is the word before i, wrapping round: r0 uses r3 as it stood
                    // before mashing, while r1 uses the already mashed r0.
                    r[g][i] = _mm256_add_epi16(r[g][i], Lookup(k, r[g][(i + 3) % 4]));
                }
            }
        }
    }
    for (std::size_t g = 0; g < kGroups; ++g) Store(data + 128 * g, r[g]);
}

LUMVAULT_AVX2_TARGET void DecryptGroups(const Keys& k, std::uint8_t* data) {
    __m256i r[kGroups][4];
    for (std::size_t g = 0; g < kGroups; ++g) Load(data + 128 * g, r[g]);
    for (int round = 15; round >= 0; --round) {
        const __m256i* key = k.Word + 4 * round;
        for (std::size_t g = 0; g < kGroups; ++g) {
            auto& [r0, r1, r2, r3] = r[g];
            // Runs the mixing steps backwards. r3 was changed last, so r2, r1 and r0 still hold
            // the values its sum was made from.
            r3 = _mm256_sub_epi16(_mm256_sub_epi16(Rotr<5>(r3), key[3]), Select(r2, r1, r0));
            r2 = _mm256_sub_epi16(_mm256_sub_epi16(Rotr<3>(r2), key[2]), Select(r1, r0, r3));
            r1 = _mm256_sub_epi16(_mm256_sub_epi16(Rotr<2>(r1), key[1]), Select(r0, r3, r2));
            r0 = _mm256_sub_epi16(_mm256_sub_epi16(Rotr<1>(r0), key[0]), Select(r3, r2, r1));
        }
        // Encryption mashed between rounds 4 and 5, so that step is undone once round 5 has been
        // undone, when round - 1 is 4. At round 0 the argument is -1, which matches nothing.
        if (MashAfter(round - 1)) {
            // Going down from 3 lets each word subtract the same look-up that was added: r3 still
            // sees the mashed r2, and r0 sees the restored r3.
            for (int i = 3; i >= 0; --i) {
                for (std::size_t g = 0; g < kGroups; ++g) {
                    r[g][i] = _mm256_sub_epi16(r[g][i], Lookup(k, r[g][(i + 3) % 4]));
                }
            }
        }
    }
    for (std::size_t g = 0; g < kGroups; ++g) Store(data + 128 * g, r[g]);
}

template <bool Decrypting>
LUMVAULT_AVX2_TARGET std::size_t TransformAvx2(const std::uint8_t* expanded, std::uint8_t* data,
                                               std::size_t blocks) {
    Keys k;
    for (int i = 0; i < kKeyWords; ++i) {
        const std::uint16_t word = LoadLE16(expanded + 2 * i);
        k.Word[i] = _mm256_set1_epi16(static_cast<short>(word));
        k.Table[i] = word;
    }
    constexpr std::size_t step = kGroups * kBlocksPerVector;
    std::size_t done = 0;
    // Only full steps of 32 run: with 70 blocks, 64 are done and 6 are left to the caller.
    for (; done + step <= blocks; done += step) {
        if constexpr (Decrypting) {
            DecryptGroups(k, data + 8 * done);
        } else {
            EncryptGroups(k, data + 8 * done);
        }
    }
    return done;
}

}  // namespace

std::size_t Encrypt(const std::uint8_t* expanded, std::uint8_t* data, std::size_t blocks) {
    // The check comes before any AVX2 code runs, and a result of 0 leaves all the blocks to the
    // caller.
    if (!UseProcessorFeature(ProcessorFeature::Avx2)) return 0;
    return TransformAvx2<false>(expanded, data, blocks);
}

std::size_t Decrypt(const std::uint8_t* expanded, std::uint8_t* data, std::size_t blocks) {
    if (!UseProcessorFeature(ProcessorFeature::Avx2)) return 0;
    return TransformAvx2<true>(expanded, data, blocks);
}

#else

std::size_t Encrypt(const std::uint8_t*, std::uint8_t*, std::size_t) {
    return 0;
}

std::size_t Decrypt(const std::uint8_t*, std::uint8_t*, std::size_t) {
    return 0;
}

#endif

}  // namespace lumvault::rc2_wide
