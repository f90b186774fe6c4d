// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// GOST on many blocks at once with vector byte shuffles: the eight 4-bit S-boxes become
// shuffle tables, so a round costs a handful of vector instructions for 8 or 16 blocks instead
// of four table look-ups for each. For blocks that do not wait for each other (ECB and the
// decryption of chained modes); results are identical to the table rounds.
#include <cstddef>
#include <cstdint>

namespace lumvault::gost_wide {

// Transforms the leading blocks of data in place, through the 32 rounds with key word
// roundKeys[r] in round r, with the widest instructions the processor has (AVX-512 VBMI, 16
// blocks a vector; AVX2, 8), and returns how many blocks it did: a multiple of 8, 0 when the
// processor has neither. Word 0 of a block is N1, word 1 is N2; results are stored as (N2, N1).
std::size_t Transform(std::uint8_t* data, std::size_t blocks, const std::uint32_t (&roundKeys)[32],
                      const std::uint8_t (&sBox)[8][16]);

}  // namespace lumvault::gost_wide
