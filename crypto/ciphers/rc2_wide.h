// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// RC2 on many blocks at once with AVX2: sixteen blocks a vector of 16-bit words, two vectors
// side by side, the mashing look-ups as gathers. For blocks that do not wait for each other
// (ECB, the decryption of chained modes, the key stream of CFB decryption); results are
// identical to the word rounds of rc2.cpp.
#include <cstddef>
#include <cstdint>

namespace lumvault::rc2_wide {

// Runs the rounds with the 128-byte expanded key over the leading blocks of data in place and
// returns how many it did: a multiple of 32, 0 when the processor has no AVX2 or the plain
// code is asked for.
std::size_t Encrypt(const std::uint8_t* expanded, std::uint8_t* data, std::size_t blocks);
std::size_t Decrypt(const std::uint8_t* expanded, std::uint8_t* data, std::size_t blocks);

}  // namespace lumvault::rc2_wide
