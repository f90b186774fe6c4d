// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/printable_name.h"

#include <cstdint>
#include <cstdio>

namespace lumvault::cli {
namespace {

// The code points that show nothing themselves but change what a terminal does or shows.
bool IsControlOrFormat(std::uint32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x00AD || c == 0x061C || c == 0x180E || c == 0xFEFF) return true;
    if (c >= 0x200B && c <= 0x200F) return true;  // zero-width characters, LRM, RLM
    if (c >= 0x2028 && c <= 0x202E) return true;  // separators, bidi embeddings and overrides
    if (c >= 0x2060 && c <= 0x206F) return true;  // word joiner, bidi isolates, deprecated formats
    if (c >= 0xFFF9 && c <= 0xFFFB) return true;  // interlinear annotation
    if (c >= 0xE0000 && c <= 0xE007F) return true;  // tag characters
    return false;
}

// The code point of the UTF-8 sequence at text[at], and its length; length 0 for a byte that
// starts no valid sequence (overlong forms and surrogates included).
std::uint32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    length = 0;
    std::uint32_t c = 0;
    std::size_t need = 0;
    std::uint32_t least = 0;
    if (first < 0x80) {
        length = 1;
        return first;
    }
    if ((first & 0xE0) == 0xC0) {
        c = first & 0x1Fu, need = 1, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        c = first & 0x0Fu, need = 2, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        c = first & 0x07u, need = 3, least = 0x10000;
    } else {
        return 0;
    }
    if (at + need >= text.size()) return 0;
    for (std::size_t i = 1; i <= need; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    length = need + 1;
    return c;
}

}  // namespace

std::string PrintableName(std::string_view name) {
    std::string shown;
    char escape[16];
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = 0;
        const std::uint32_t c = Decode(name, at, length);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(name[at]));
            shown += escape;
            ++at;
            continue;
        }
        if (c == '\\') {
            shown += "\\\\";
        } else if (IsControlOrFormat(c)) {
            std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c));
            shown += escape;
        } else {
            shown.append(name, at, length);
        }
        at += length;
    }
    return shown;
}

}  // namespace lumvault::cli
