// SPDX-License-Identifier: GPL-2.0-or-later
// The DES core in the usual fast form: the initial and final permutations as masked swaps, and
// a round as eight look-ups in tables that merge each S-box with the P permutation.
#include "crypto/ciphers/des_core.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/des_tables.h"
#include "crypto/pinned.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kRounds = 16;

// Eight 64-entry tables, one per S-box, in the order the round reads them: S-boxes 7, 5, 3, 1
// from the first subkey word, then 8, 6, 4, 2 from the second.
struct SpTables {
    std::uint32_t Entry[8][64];
};

constexpr int kSpOrder[8] = {7, 5, 3, 1, 8, 6, 4, 2};

const std::uint8_t* const kSBoxes[8] = {tables::DesS1, tables::DesS2, tables::DesS3, tables::DesS4,
                                        tables::DesS5, tables::DesS6, tables::DesS7, tables::DesS8};

// Entry x of S-box k's table: the S-box output for the 6-bit input x (its high bit is the
// standard's b1), placed at output bits 4k-3..4k, put through P, and rotated left by one bit,
// because the halves stay rotated that way between the permutations (see InitialPermutation).
// des_tables keeps the standard's 1-based bit numbers (bit 1 = most significant).
SpTables BuildSpTables() {
    SpTables sp{};
    for (int slot = 0; slot < 8; ++slot) {
        const int k = kSpOrder[slot];
        for (int x = 0; x < 64; ++x) {
            const int row = ((x >> 4) & 2) | (x & 1);
            const int column = (x >> 1) & 0xF;
            const std::uint32_t beforeP =
                static_cast<std::uint32_t>(kSBoxes[k - 1][16 * row + column]) << (28 - 4 * (k - 1));
            std::uint32_t afterP = 0;
            for (int bit = 1; bit <= 32; ++bit) {
                afterP |= ((beforeP >> (32 - tables::DesP[bit - 1])) & 1u) << (32 - bit);
            }
            sp.Entry[slot][x] = std::rotl(afterP, 1);
        }
    }
    return sp;
}

// Built on first use: the S-boxes are generated data, so the merge cannot run at compile time.
const SpTables& Sp() {
    static const SpTables sp = BuildSpTables();
    return sp;
}

// Exchanges the bits of b selected by mask with the bits of a selected by mask << shift.
inline void SwapMasked(std::uint32_t& a, std::uint32_t& b, int shift, std::uint32_t mask) {
    const std::uint32_t w = ((a >> shift) ^ b) & mask;
    b ^= w;
    a ^= w << shift;
}

// IP, leaving both halves rotated left by one bit so that every S-box's six input bits (the
// expansion E) lie together in either the half or the half rotated right by 4.
inline void InitialPermutation(std::uint32_t& l, std::uint32_t& r) {
    SwapMasked(l, r, 4, 0x0F0F0F0F);
    SwapMasked(l, r, 16, 0x0000FFFF);
    SwapMasked(r, l, 2, 0x33333333);
    SwapMasked(r, l, 8, 0x00FF00FF);
    r = std::rotl(r, 1);
    const std::uint32_t w = (l ^ r) & 0xAAAAAAAA;
    l ^= w;
    r ^= w;
    l = std::rotl(l, 1);
}

// The exact inverse of InitialPermutation: IP^-1 on halves still rotated by one bit.
inline void FinalPermutation(std::uint32_t& l, std::uint32_t& r) {
    l = std::rotr(l, 1);
    const std::uint32_t w = (l ^ r) & 0xAAAAAAAA;
    l ^= w;
    r ^= w;
    r = std::rotr(r, 1);
    SwapMasked(r, l, 8, 0x00FF00FF);
    SwapMasked(r, l, 2, 0x33333333);
    SwapMasked(l, r, 16, 0x0000FFFF);
    SwapMasked(l, r, 4, 0x0F0F0F0F);
}

// The eight look-ups are independent, so they are joined as a tree of pairs (see Pinned).
inline std::uint32_t F(std::uint32_t r, const std::uint32_t* k, const SpTables& sp) {
    const std::uint32_t a = std::rotr(r, 4) ^ k[0];
    const std::uint32_t b = r ^ k[1];
    const std::uint32_t a01 = Pinned(sp.Entry[0][a & 0x3F] | sp.Entry[1][(a >> 8) & 0x3F]);
    const std::uint32_t a23 = Pinned(sp.Entry[2][(a >> 16) & 0x3F] | sp.Entry[3][(a >> 24) & 0x3F]);
    const std::uint32_t b01 = Pinned(sp.Entry[4][b & 0x3F] | sp.Entry[5][(b >> 8) & 0x3F]);
    const std::uint32_t b23 = Pinned(sp.Entry[6][(b >> 16) & 0x3F] | sp.Entry[7][(b >> 24) & 0x3F]);
    return Pinned(a01 | a23) | Pinned(b01 | b23);
}

// Sixteen rounds in place; afterwards (r, l) is the standard's preoutput R16 L16.
inline void Rounds(std::uint32_t& l, std::uint32_t& r, const std::uint32_t* k, const SpTables& sp) {
    for (int round = 0; round < kRounds; round += 2, k += 4) {
        l ^= F(r, k, sp);
        r ^= F(l, k + 2, sp);
    }
}

// Sixteen rounds over Units independent halves (l, r) at once, their look-ups interleaved.
template <std::size_t Units>
inline void RoundsSideBySide(std::uint32_t (&l)[Units], std::uint32_t (&r)[Units],
                             const std::uint32_t* k, const SpTables& sp) {
    for (int round = 0; round < kRounds; round += 2, k += 4) {
        for (std::size_t u = 0; u < Units; ++u) l[u] ^= F(r[u], k, sp);
        for (std::size_t u = 0; u < Units; ++u) r[u] ^= F(l[u], k + 2, sp);
    }
}

// Blocks of one 8-byte lane, each as two big-endian words (w0, w1), through the plan's passes
// in place, side by side. The final and initial permutations between three passes cancel, so
// they are left out.
template <bool Triple, bool Whitened, std::size_t Blocks>
inline void PlanWords(std::array<BlockWords<2>, Blocks>& x, const DesPlan& plan,
                      const BlockWords<2>& before, const BlockWords<2>& after, const SpTables& sp) {
    std::uint32_t l[Blocks], r[Blocks];
    for (std::size_t b = 0; b < Blocks; ++b) {
        l[b] = x[b][0];
        r[b] = x[b][1];
        if constexpr (Whitened) {
            l[b] ^= before[0];
            r[b] ^= before[1];
        }
        InitialPermutation(l[b], r[b]);
    }
    RoundsSideBySide(l, r, plan.First, sp);
    if constexpr (Triple) {
        RoundsSideBySide(r, l, plan.Second, sp);  // the preoutput (r, l) is the next pass's input
        RoundsSideBySide(l, r, plan.Third, sp);
    }
    for (std::size_t b = 0; b < Blocks; ++b) {
        FinalPermutation(r[b], l[b]);
        if constexpr (Whitened) {
            r[b] ^= after[0];
            l[b] ^= after[1];
        }
        x[b] = {r[b], l[b]};
    }
}

// Blocks of Lanes lanes of 8 bytes, each pass over every lane, with words 1 and 2 of a block
// exchanged between passes. The lanes of a pass do not depend on each other, nor do the
// blocks, so all their rounds are interleaved.
template <std::size_t Lanes, std::size_t Blocks>
inline void LaneWords(std::array<BlockWords<2 * Lanes>, Blocks>& x, const DesPlan& plan,
                      const SpTables& sp) {
    constexpr std::size_t units = Lanes * Blocks;
    const std::uint32_t* const passes[3] = {plan.First, plan.Second, plan.Third};
    for (int pass = 0; pass < 3; ++pass) {
        std::uint32_t l[units], r[units];
        for (std::size_t b = 0; b < Blocks; ++b) {
            if (pass > 0) std::swap(x[b][1], x[b][2]);
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                const std::size_t u = b * Lanes + lane;
                l[u] = x[b][2 * lane];
                r[u] = x[b][2 * lane + 1];
                InitialPermutation(l[u], r[u]);
            }
        }
        RoundsSideBySide(l, r, passes[pass], sp);
        for (std::size_t b = 0; b < Blocks; ++b) {
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                const std::size_t u = b * Lanes + lane;
                FinalPermutation(r[u], l[u]);
                x[b][2 * lane] = r[u];
                x[b][2 * lane + 1] = l[u];
            }
        }
    }
}

// How many blocks of each lane count go side by side through independent-block work: about
// four DES passes at once keep the look-ups of one from waiting on another's.
template <std::size_t Lanes>
constexpr std::size_t kBlocksSideBySide = Lanes == 1   ? 4
                                          : Lanes == 2 ? 2
                                                       : 1;

// Calls run with the block's word count as a constant, the number of blocks that go side by
// side, and the transform of that many blocks that fits the plan and lane count.
template <class Run>
inline void WithTransform(int lanes, const DesPlan& plan, Run&& run) {
    const SpTables& sp = Sp();
    const bool whitened = plan.Before != nullptr;
    const BlockWords<2> before =
        whitened ? LoadBlockWords<2, WordOrder::Big>(plan.Before) : BlockWords<2>{};
    const BlockWords<2> after =
        whitened ? LoadBlockWords<2, WordOrder::Big>(plan.After) : BlockWords<2>{};
    const auto lanesOf = [&](auto laneCount) {
        constexpr std::size_t n = decltype(laneCount)::value;
        run(std::integral_constant<std::size_t, 2 * n>{},
            std::integral_constant<std::size_t, kBlocksSideBySide<n>>{},
            [&](auto& x) { LaneWords<n>(x, plan, sp); });
    };
    const auto passesOf = [&](auto triple, auto white) {
        run(std::integral_constant<std::size_t, 2>{},
            std::integral_constant<std::size_t, kBlocksSideBySide<1>>{}, [&](auto& x) {
                PlanWords<decltype(triple)::value, decltype(white)::value>(x, plan, before, after,
                                                                           sp);
            });
    };
    if (lanes == 2) {
        lanesOf(std::integral_constant<std::size_t, 2>{});
    } else if (lanes == 3) {
        lanesOf(std::integral_constant<std::size_t, 3>{});
    } else if (whitened) {
        passesOf(std::false_type{}, std::true_type{});
    } else if (plan.Second != nullptr) {
        passesOf(std::true_type{}, std::false_type{});
    } else {
        passesOf(std::false_type{}, std::false_type{});
    }
}

// One block through a transform of several.
template <std::size_t W, class Transform>
inline auto OneAtATime(Transform& transform) {
    return [&transform](BlockWords<W>& x) {
        std::array<BlockWords<W>, 1> one{x};
        transform(one);
        x = one[0];
    };
}

inline std::uint32_t KeyBit(const std::uint8_t* key, int bit) {
    return (key[bit >> 3] >> (7 - (bit & 7))) & 1u;
}

}  // namespace

void DesMakeSchedule(const std::uint8_t* key, DesDirection direction, std::uint32_t* schedule) {
    // des_tables keeps the standard's numbering: 1-based bits and shifts per round.
    std::uint8_t cd[56];
    for (int j = 0; j < 56; ++j)
        cd[j] = static_cast<std::uint8_t>(KeyBit(key, tables::DesPc1[j] - 1));
    std::uint8_t rotated[56];
    int shift = 0;
    for (int round = 0; round < kRounds; ++round) {
        shift += tables::DesShifts[round];
        for (int j = 0; j < 28; ++j) {
            rotated[j] = cd[(j + shift) % 28];
            rotated[28 + j] = cd[28 + (j + shift) % 28];
        }
        std::uint32_t group[8] = {};
        for (int m = 0; m < 48; ++m) {
            group[m / 6] |= static_cast<std::uint32_t>(rotated[tables::DesPc2[m] - 1])
                            << (5 - m % 6);
        }
        const int slot = direction == DesDirection::Encrypt ? round : kRounds - 1 - round;
        schedule[2 * slot] = group[0] << 24 | group[2] << 16 | group[4] << 8 | group[6];
        schedule[2 * slot + 1] = group[1] << 24 | group[3] << 16 | group[5] << 8 | group[7];
        SecureZero(group, sizeof group);
    }
    SecureZero(cd, sizeof cd);
    SecureZero(rotated, sizeof rotated);
}

void DesTransform(std::uint8_t* block, const std::uint32_t* schedule) {
    const SpTables& sp = Sp();
    std::uint32_t l = LoadBE32(block);
    std::uint32_t r = LoadBE32(block + 4);
    InitialPermutation(l, r);
    Rounds(l, r, schedule, sp);
    FinalPermutation(r, l);
    StoreBE32(block, r);
    StoreBE32(block + 4, l);
}

void DesTransformTriple(std::uint8_t* block, const std::uint32_t* first,
                        const std::uint32_t* second, const std::uint32_t* third) {
    const SpTables& sp = Sp();
    std::uint32_t l = LoadBE32(block);
    std::uint32_t r = LoadBE32(block + 4);
    InitialPermutation(l, r);
    Rounds(l, r, first, sp);
    Rounds(r, l, second, sp);  // the preoutput (r, l) is the next pass's input
    Rounds(l, r, third, sp);
    FinalPermutation(r, l);
    StoreBE32(block, r);
    StoreBE32(block + 4, l);
}

void DesPlanBlocks(std::uint8_t* data, std::size_t blocks, int lanes, const DesPlan& plan) {
    WithTransform(lanes, plan, [&](auto words, auto sideBySide, auto&& transform) {
        constexpr std::size_t w = decltype(words)::value;
        constexpr std::size_t n = decltype(sideBySide)::value;
        const auto many = [&](std::array<BlockWords<w>, n>& x) { transform(x); };
        TransformWordLanes<w, WordOrder::Big, n>(data, blocks, many, OneAtATime<w>(transform));
    });
}

void DesPlanChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                  std::uint8_t* feedback, bool cts, int lanes, const DesPlan& plan) {
    WithTransform(lanes, plan, [&](auto words, auto, auto&& transform) {
        constexpr std::size_t w = decltype(words)::value;
        ChainEncryptWords<w, WordOrder::Big>(source, dest, blocks, feedback, cts,
                                             OneAtATime<w>(transform));
    });
}

}  // namespace lumvault
