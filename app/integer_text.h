// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Integers typed into the settings dialog, read by the same rules as the settings file.
#include <QString>
#include <cstdint>
#include <optional>

namespace lumvault {

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits; nothing
// for any other text or for a value outside the signed 32-bit range.
std::optional<std::int32_t> ParseInt32(const QString& text);

}  // namespace lumvault
