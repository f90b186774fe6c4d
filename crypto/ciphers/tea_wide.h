// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TEA and TEA extended on many blocks at once with AVX2: eight blocks a vector, two vectors side
// by side. For blocks that do not wait for each other (ECB, the decryption of chained modes,
// the key stream of CFB decryption); results are identical to the word rounds of tea.cpp.
#include <cstddef>
#include <cstdint>

namespace lumvault::tea_wide {

enum class Arrangement { Tea, Extended };

// Transforms the leading blocks of data in place (words little-endian, y then z) and returns
// how many it did: a multiple of 16, 0 when the processor has no AVX2 or the plain code is
// asked for.
std::size_t Encrypt(Arrangement arrangement, const std::uint32_t (&k)[4], std::int32_t cycles,
                    std::uint8_t* data, std::size_t blocks);
std::size_t Decrypt(Arrangement arrangement, const std::uint32_t (&k)[4], std::int32_t cycles,
                    std::uint8_t* data, std::size_t blocks);

}  // namespace lumvault::tea_wide
