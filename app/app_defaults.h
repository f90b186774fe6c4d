// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop program's name, shown in its title and simple message boxes.

namespace lumvault {

inline constexpr const char* kProductName = "Lumvault";

}  // namespace lumvault
