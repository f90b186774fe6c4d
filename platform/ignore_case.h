// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one comparison of names that ignores case: cipher names and settings keys. Bytes are
// folded one by one with std::tolower, so multi-byte UTF-8 characters compare exactly.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace lumvault {

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The order of names with case ignored, shorter first where one begins the other.
inline bool LessIgnoreCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace lumvault
