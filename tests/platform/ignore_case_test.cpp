// SPDX-License-Identifier: GPL-2.0-or-later
// The one case-blind comparison of names: ASCII letters fold, every other byte compares as is.
#include "platform/ignore_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace lumvault {
namespace {

struct NamePair {
    std::string_view A;
    std::string_view B;
    bool Equal;
    bool Less;  // A before B
};

TEST(IgnoreCase, EqualityAndOrderFromATable) {
    const NamePair cases[] = {
        {"", "", true, false},
        {"Blowfish", "BLOWFISH", true, false},
        {"algo", "ALGO", true, false},
        {"Mode", "Mod", false, false},
        {"Mod", "Mode", false, true},
        {"alpha", "Beta", false, true},
        {"Beta", "alpha", false, false},
        {"a_b", "A_B", true, false},
        {"x1", "X2", false, true},
        // Bytes outside ASCII are compared as they are: UTF-8 letters do not fold.
        {"\xc3\xa9", "\xc3\x89", false, false},
        {"\xc3\x89", "\xc3\xa9", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " / " + std::string(c.B));
        EXPECT_EQ(EqualsIgnoreCase(c.A, c.B), c.Equal);
        EXPECT_EQ(EqualsIgnoreCase(c.B, c.A), c.Equal);
        EXPECT_EQ(LessIgnoreCase(c.A, c.B), c.Less);
    }
}

}  // namespace
}  // namespace lumvault
