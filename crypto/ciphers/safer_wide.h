// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SAFER K and SK on many blocks at once with vector byte shuffles: thirty-two blocks in eight
// vectors, one vector a byte position, so that the pseudo-Hadamard layers and their reordering
// cost no shuffles at all and each exponent or logarithm look-up serves thirty-two blocks. For
// blocks that do not wait for each other (ECB and the decryption of chained modes); results are
// identical to the byte rounds of safer.cpp.
#include <cstddef>
#include <cstdint>

namespace lumvault::safer_wide {

// The tables and subkeys as safer.cpp keeps them in its schedule.
struct Schedule {
    const std::uint8_t* Exp;      // 256 bytes: 45^i mod 257
    const std::uint8_t* Log;      // 256 bytes: its inverse
    const std::uint8_t* Subkeys;  // 16 bytes a round, then the 8 of the output transformation
    std::int32_t Rounds;
};

// Transform the leading blocks of data in place and return how many they did: a multiple of
// 32, 0 when the processor has no AVX2 or the plain code is asked for.
std::size_t Encrypt(const Schedule& schedule, std::uint8_t* data, std::size_t blocks);
std::size_t Decrypt(const Schedule& schedule, std::uint8_t* data, std::size_t blocks);

}  // namespace lumvault::safer_wide
