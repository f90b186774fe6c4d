// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Names that come from a picture, made fit for a terminal.
#include <string>
#include <string_view>

namespace lumvault::cli {

// The name with every character that could act on a terminal or reorder what it shows written
// out visibly instead: C0 and C1 controls and DEL (an escape sequence, a newline, the one-byte
// CSI U+009B), Unicode format characters (bidi overrides and isolates such as U+202E, zero-width
// characters, the byte-order mark) and line and paragraph separators as \u{XXXX}; bytes that
// are no UTF-8 as \xNN; a backslash as \\ so the escapes cannot be forged.
std::string PrintableName(std::string_view name);

}  // namespace lumvault::cli
