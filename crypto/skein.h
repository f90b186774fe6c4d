// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Skein-512 (Skein 1.3) plain hashing, built into the program for the password stretching.
#include <cstddef>
#include <cstdint>

namespace lumvault {

// Skein-512 with an output of outputBits bits (a multiple of 8) over length input bytes.
void Skein512(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
              std::size_t outputBits);

// The stretching function's call contract: digest of hashBits bits (written to hashBits / 8
// bytes at output) over length bytes of input. Returns 0 on success, non-zero for a bit count
// that is not a positive multiple of 8 or a negative length, in which case nothing is written.
int hashnowadv(std::int32_t hashBits, const std::uint8_t* input, std::uint8_t* output,
               std::int32_t length);

}  // namespace lumvault
