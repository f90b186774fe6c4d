// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/short_name.h"

#include <cctype>

namespace lumvault {
namespace {

// Tests whether a name already has 8.3 form and, when it does not, derives an alias from its text
// alone, so the "~1" tail is fixed whatever other names exist. One character set serves both the
// strict test and the alias builder. Bytes from 0x80 up are outside it, so each byte of a UTF-8
// letter counts separately.
bool IsShortNameChar(unsigned char c) {
    if (std::isalnum(c) && c < 0x80) return true;
    static const std::string_view extra = "!#$%&'()-@^_`{}~";
    return extra.find(static_cast<char>(c)) != std::string_view::npos;
}

// Characters that are dropped from an alias rather than replaced.
bool IsDropped(unsigned char c) {
    return c == ' ' || c == '.';
}

}  // namespace

bool IsPlainShortName(std::string_view name) {
    // Splitting at the first dot leaves a second one in the extension, where the character test
    // rejects it: "a.b.c" fails.
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (unsigned char c : base) {
        if (!IsShortNameChar(c)) return false;
    }
    for (unsigned char c : ext) {
        if (!IsShortNameChar(c)) return false;
    }
    return true;
}

namespace {

std::string AliasPart(std::string_view part, std::size_t limit) {
    std::string out;
    for (unsigned char c : part) {
        // The limit counts characters kept, so dropped spaces and dots use up none of it.
        if (out.size() == limit) break;
        if (IsDropped(c)) continue;
        out.push_back(IsShortNameChar(c) ? static_cast<char>(std::toupper(c)) : '_');
    }
    return out;
}

}  // namespace

std::string UsableStoredName(std::string_view stored) {
    if (!IsPlainShortName(stored)) return "restored";
    return std::string(stored);
}

std::string ShortName83(std::string_view bareName) {
    if (IsPlainShortName(bareName)) return std::string(bareName);
    std::string_view name = bareName;
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    // The last dot starts the extension here: "archive.tar.gz" gives "ARCHIV~1.GZ".
    const auto dot = name.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    std::string alias = AliasPart(base, 6);
    // A name of only dots or spaces leaves nothing, and becomes "_~1".
    if (alias.empty()) alias.push_back('_');  // not = "_", which GCC 12 warns about falsely
    alias += "~1";
    const std::string extension = AliasPart(ext, 3);
    if (!extension.empty()) alias += "." + extension;
    return alias;
}

}  // namespace lumvault
