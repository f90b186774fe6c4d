// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The key expansion RC5 and RC6 share (R. Rivest, "The RC5 Encryption Algorithm", 1994).
#include <cstddef>
#include <cstdint>

namespace lumvault {

// Fills s[0..words-1] from size key bytes (1..256) with the magic constants P32 and Q32 and
// 3 * max(words, key words) mixing steps. The key is read as little-endian words, the last one
// padded with zero bytes.
void ExpandRc5Key(const std::uint8_t* key, std::size_t size, std::uint32_t* s, std::size_t words);

}  // namespace lumvault
