// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The forward pass of the syndrome-trellis writer, in plain code and with AVX2. It works on the
// changes e = stego ^ cover, whose syndrome must be the target message ^ syndrome(cover): keeping
// a bit costs nothing and changing it costs its cost, one addition a state. The pass finds the
// least cost of reaching each of the 128 states after every cover bit and keeps for each state
// and bit whether the way there changes the bit (16 bytes of path a cover bit). Both passes make
// the same float operations, so they keep the same path.
#include <cstddef>
#include <cstdint>
#include <span>

#include "container/adaptive/syndrome_trellis.h"

namespace lumvault::trellis {

inline constexpr int kStates = 1 << kTrellisHeight;
inline constexpr std::size_t kPathBytes = kStates / 8;

// Inputs already checked by EmbedSyndrome: costs hold target.size() * columns.size() entries,
// each zero or more; the target bits are 0 or 1.
struct ViterbiInput {
    std::span<const float> Costs;
    std::span<const std::uint8_t> Target;
    std::span<const std::uint8_t> Columns;
};

// The rows of block i's columns that exist when the message has `blocks` bits: the last h - 1
// blocks reach past the message and their lower rows fall away.
inline std::uint8_t RowMask(std::size_t block, std::size_t blocks) {
    const std::size_t rows = blocks - block;
    return rows >= kTrellisHeight ? std::uint8_t{kStates - 1}
                                  : static_cast<std::uint8_t>((1u << rows) - 1);
}

// Path bit s of cover bit j is bit s % 8 of path[j * 16 + s / 8]: 1 when the best way to state s
// after bit j changes the bit, which it does only when that is strictly cheaper. Both return false
// as soon as no state has a finite cost; at the end the one state left is 0.
bool ForwardPlain(const ViterbiInput& input, std::uint8_t* path);
// Only when HaveForwardAvx2(): the processor has AVX2, the build has the pass and the plain code
// has not been asked for.
bool ForwardAvx2(const ViterbiInput& input, std::uint8_t* path);
bool HaveForwardAvx2();

}  // namespace lumvault::trellis
