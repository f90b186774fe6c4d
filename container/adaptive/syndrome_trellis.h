// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Binary syndrome-trellis codes (Filler, Judas and Fridrich 2011) with constraint height 7: the
// reader takes the message as the syndrome of the stego bits, and the writer finds the stego bits
// of least total cost that have the message as their syndrome.
//
// A code of width w has w columns c_0..c_{w-1}, each a 7-bit value (bit r is row r; higher bits
// are ignored). Message bits m_0..m_{k-1} need n = k*w cover bits; block i is cover bits
// i*w .. i*w+w-1 and its column j is c_j. The reader: state = 0; for every block i, state ^= c_j
// for each bit j of the block that is 1, then m_i = state & 1 and state >>= 1. Rows past the last
// message bit do not count.
// Bits, message bits included, are one byte each, of which only the lowest bit counts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumvault {

inline constexpr int kTrellisHeight = 7;

// The syndrome of stegoBits into message: message.size() blocks of columns.size() bits, which
// stegoBits must hold exactly (std::invalid_argument otherwise, or when there are no columns).
void ExtractSyndrome(std::span<const std::uint8_t> stegoBits, std::span<const std::uint8_t> columns,
                     std::span<std::uint8_t> message);

// The stego bits (0 or 1) whose syndrome is message and whose total cost, the sum of costs[j]
// over the bits that differ from coverBits, is least; nullopt when every such answer has an
// infinite cost. costs[j] is the cost of changing bit j: zero or more, +infinity where the bit
// must not change. Of answers that cost the same, the one given is fixed by the inputs alone.
// coverBits and costs hold message.size() * columns.size() entries; wrong sizes, no columns or
// a negative or NaN cost throw std::invalid_argument. Works on 16 bytes of memory per cover bit,
// so callers cut large covers into parts of at most about a million bits. Uses AVX2 where the
// processor has it unless the plain code is asked for (crypto/processor_features.h); both give
// the same bits.
std::optional<std::vector<std::uint8_t>> EmbedSyndrome(std::span<const std::uint8_t> coverBits,
                                                       std::span<const float> costs,
                                                       std::span<const std::uint8_t> message,
                                                       std::span<const std::uint8_t> columns);

}  // namespace lumvault
