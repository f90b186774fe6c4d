// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Password key set-up: the password digest stretched by 256 chained Skein-512 rounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumvault {

// Replaces the n bytes at buffer by 256 chained Skein digests of themselves.
void StretchKey(std::uint8_t* buffer, std::size_t n);

// RIPEMD-256 of the password bytes, stretched: the 32 bytes whose first MaxKeySize bytes become a
// cipher's key. The caller wipes the result when done with it.
std::array<std::uint8_t, 32> StretchedPasswordDigest(std::string_view password);

}  // namespace lumvault
