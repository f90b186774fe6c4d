// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/gost_wide.h"

#include "crypto/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMVAULT_GOST_WIDE 1
#endif

namespace lumvault::gost_wide {

#if defined(LUMVAULT_GOST_WIDE)

namespace {

#define LUMVAULT_AVX2_TARGET __attribute__((target("avx2")))
#define LUMVAULT_VBMI_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

enum class Kind { None, Avx2, Vbmi };

Kind WidestKind() {
    if (UseProcessorFeature(ProcessorFeature::Avx512Vbmi)) return Kind::Vbmi;
    return UseProcessorFeature(ProcessorFeature::Avx2) ? Kind::Avx2 : Kind::None;
}

// ---- AVX2: eight blocks a vector; a 16-entry shuffle per S-box, kept to its byte by a mask.

struct Avx2Tables {
    __m256i Low[4];   // byte j of a word: S-box 2j on its low nibble
    __m256i High[4];  // and S-box 2j + 1 on its high nibble, already shifted up
    __m256i Position[4];
    __m256i Nibble;
};

LUMVAULT_AVX2_TARGET Avx2Tables MakeAvx2Tables(const std::uint8_t (&sBox)[8][16]) {
    Avx2Tables t;
    for (int j = 0; j < 4; ++j) {
        alignas(32) std::uint8_t low[32];
        alignas(32) std::uint8_t high[32];
        for (int v = 0; v < 32; ++v) {
            low[v] = sBox[2 * j][v & 15];
            high[v] = static_cast<std::uint8_t>(sBox[2 * j + 1][v & 15] << 4);
        }
        t.Low[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
        t.High[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
        t.Position[j] = _mm256_set1_epi32(static_cast<int>(0xFFu << (8 * j)));
    }
    t.Nibble = _mm256_set1_epi8(0x0F);
    return t;
}

// n ^ F(x + k) for eight words: the S-boxes, then a rotation left by 11.
LUMVAULT_AVX2_TARGET inline __m256i Avx2Round(__m256i n, __m256i x, __m256i k,
                                              const Avx2Tables& t) {
    x = _mm256_add_epi32(x, k);
    const __m256i low = _mm256_and_si256(x, t.Nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), t.Nibble);
    __m256i s[4];
    for (int j = 0; j < 4; ++j) {
        s[j] = _mm256_and_si256(_mm256_or_si256(_mm256_shuffle_epi8(t.Low[j], low),
                                                _mm256_shuffle_epi8(t.High[j], high)),
                                t.Position[j]);
    }
    const __m256i f = _mm256_or_si256(_mm256_or_si256(s[0], s[1]), _mm256_or_si256(s[2], s[3]));
    return _mm256_xor_si256(n, _mm256_or_si256(_mm256_slli_epi32(f, 11), _mm256_srli_epi32(f, 21)));
}

LUMVAULT_AVX2_TARGET std::size_t TransformAvx2(std::uint8_t* data, std::size_t blocks,
                                               const std::uint32_t (&keys)[32],
                                               const std::uint8_t (&sBox)[8][16]) {
    const Avx2Tables t = MakeAvx2Tables(sBox);
    const std::size_t groups = blocks / 8;
    for (std::size_t g = 0; g < groups; ++g, data += 64) {
        auto* p = reinterpret_cast<__m256i*>(data);
        const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(p));
        const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(p + 1));
        // Even words (N1) and odd words (N2), in a lane order that the unpacking undoes.
        __m256i n1 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
        __m256i n2 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD));
        for (int r = 0; r < 32; r += 2) {
            n2 = Avx2Round(n2, n1, _mm256_set1_epi32(static_cast<int>(keys[r])), t);
            n1 = Avx2Round(n1, n2, _mm256_set1_epi32(static_cast<int>(keys[r + 1])), t);
        }
        _mm256_storeu_si256(p, _mm256_unpacklo_epi32(n2, n1));
        _mm256_storeu_si256(p + 1, _mm256_unpackhi_epi32(n2, n1));
    }
    return 8 * groups;
}

// ---- AVX-512 VBMI: sixteen blocks a vector; one 128-entry byte permutation holds all eight
// S-boxes, indexed by S-box number and nibble.

struct VbmiTables {
    __m512i Lower;  // entries 0..63: S-boxes 0..3
    __m512i Upper;  // entries 64..127: S-boxes 4..7
    __m512i LowPlace;
    __m512i HighPlace;
    __m512i Nibble;
};

// Entry 16 i + v: S-box i on v, shifted into the high nibble for the odd S-boxes (which act on
// the high nibble of their byte).
LUMVAULT_VBMI_TARGET VbmiTables MakeVbmiTables(const std::uint8_t (&sBox)[8][16]) {
    alignas(64) std::uint8_t table[128];
    for (int i = 0; i < 8; ++i) {
        for (int v = 0; v < 16; ++v) {
            table[16 * i + v] = static_cast<std::uint8_t>(sBox[i][v] << (i % 2 == 1 ? 4 : 0));
        }
    }
    VbmiTables t;
    t.Lower = _mm512_load_si512(table);
    t.Upper = _mm512_load_si512(table + 64);
    // Byte j of a word indexes S-box 2j with its low nibble and 2j + 1 with its high nibble.
    t.LowPlace = _mm512_set1_epi32(0x60402000);
    t.HighPlace = _mm512_set1_epi32(0x70503010);
    t.Nibble = _mm512_set1_epi8(0x0F);
    return t;
}

LUMVAULT_VBMI_TARGET inline __m512i VbmiRound(__m512i n, __m512i x, __m512i k,
                                              const VbmiTables& t) {
    x = _mm512_add_epi32(x, k);
    // (x & 0x0F) | place, in one instruction each.
    const __m512i low = _mm512_ternarylogic_epi32(x, t.Nibble, t.LowPlace, 0xEA);
    const __m512i high =
        _mm512_ternarylogic_epi32(_mm512_srli_epi16(x, 4), t.Nibble, t.HighPlace, 0xEA);
    const __m512i s = _mm512_or_si512(_mm512_permutex2var_epi8(t.Lower, low, t.Upper),
                                      _mm512_permutex2var_epi8(t.Lower, high, t.Upper));
    // The masked form with every lane selected is the same single rotate; the plain intrinsic
    // starts from an undefined vector that GCC 12 warns about wherever it is inlined.
    return _mm512_xor_si512(n, _mm512_mask_rol_epi32(s, 0xFFFF, s, 11));
}

template <int Groups>
LUMVAULT_VBMI_TARGET inline void VbmiGroups(std::uint8_t* data, const std::uint32_t (&keys)[32],
                                            const VbmiTables& t) {
    const __m512i even =
        _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odd = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    const __m512i first = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i second =
        _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    __m512i n1[Groups], n2[Groups];
    for (int g = 0; g < Groups; ++g) {
        const __m512i a = _mm512_loadu_si512(data + 128 * g);
        const __m512i b = _mm512_loadu_si512(data + 128 * g + 64);
        n1[g] = _mm512_permutex2var_epi32(a, even, b);
        n2[g] = _mm512_permutex2var_epi32(a, odd, b);
    }
    for (int r = 0; r < 32; r += 2) {
        const __m512i ka = _mm512_set1_epi32(static_cast<int>(keys[r]));
        const __m512i kb = _mm512_set1_epi32(static_cast<int>(keys[r + 1]));
        for (int g = 0; g < Groups; ++g) n2[g] = VbmiRound(n2[g], n1[g], ka, t);
        for (int g = 0; g < Groups; ++g) n1[g] = VbmiRound(n1[g], n2[g], kb, t);
    }
    // Stored as (N2, N1).
    for (int g = 0; g < Groups; ++g) {
        _mm512_storeu_si512(data + 128 * g, _mm512_permutex2var_epi32(n2[g], first, n1[g]));
        _mm512_storeu_si512(data + 128 * g + 64, _mm512_permutex2var_epi32(n2[g], second, n1[g]));
    }
}

LUMVAULT_VBMI_TARGET std::size_t TransformVbmi(std::uint8_t* data, std::size_t blocks,
                                               const std::uint32_t (&keys)[32],
                                               const std::uint8_t (&sBox)[8][16]) {
    const VbmiTables t = MakeVbmiTables(sBox);
    std::size_t done = 0;
    // Two vectors side by side keep the processor busy while each waits for its last round.
    for (; done + 32 <= blocks; done += 32) VbmiGroups<2>(data + 8 * done, keys, t);
    for (; done + 16 <= blocks; done += 16) VbmiGroups<1>(data + 8 * done, keys, t);
    return done;
}

}  // namespace

std::size_t Transform(std::uint8_t* data, std::size_t blocks, const std::uint32_t (&roundKeys)[32],
                      const std::uint8_t (&sBox)[8][16]) {
    std::size_t done = 0;
    switch (WidestKind()) {
        case Kind::Vbmi:
            done = TransformVbmi(data, blocks, roundKeys, sBox);
            [[fallthrough]];
        case Kind::Avx2:
            return done + TransformAvx2(data + 8 * done, blocks - done, roundKeys, sBox);
        case Kind::None:
            break;
    }
    return 0;
}

#else

std::size_t Transform(std::uint8_t*, std::size_t, const std::uint32_t (&)[32],
                      const std::uint8_t (&)[8][16]) {
    return 0;
}

#endif

}  // namespace lumvault::gost_wide
