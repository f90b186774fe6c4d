// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// IDEA on many blocks at once with AVX2: sixteen blocks a vector of 16-bit words, two vectors
// side by side. For blocks that do not wait for each other (ECB, the decryption of chained
// modes, the key stream of CFB decryption); results are identical to the word rounds of
// idea.cpp.
#include <cstddef>
#include <cstdint>

namespace lumvault::idea_wide {

// Runs the 52 subkeys k (eight rounds and the output transformation, as idea.cpp lays them
// out for either direction) over the leading blocks of data in place and returns how many it
// did: a multiple of 32, 0 when the processor has no AVX2 or the plain code is asked for.
std::size_t Transform(const std::uint16_t* k, std::uint8_t* data, std::size_t blocks);

}  // namespace lumvault::idea_wide
