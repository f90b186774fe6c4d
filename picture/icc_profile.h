// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Limits shared by the readers of ICC colour profiles.
#include <cstddef>

namespace lumvault {

// Real profiles stay far below this (a few kilobytes; large lookup-table profiles a few
// megabytes). A compressed profile that would unpack to more is not kept, so a few bytes of a
// hostile file cannot claim gigabytes.
inline constexpr std::size_t kMaxIccProfileBytes = std::size_t{32} << 20;

}  // namespace lumvault
