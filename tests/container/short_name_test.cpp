// SPDX-License-Identifier: GPL-2.0-or-later
// Short (8.3) names made up for the header's name field.
#include "container/short_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

namespace lumvault {
namespace {

struct NameCase {
    const char* Bare;
    const char* Short;
};

const NameCase kNames[] = {
    // Valid 8.3 names stay as they are, letter case included.
    {"notes.txt", "notes.txt"},
    {"README", "README"},
    {"Makefile", "Makefile"},
    {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
    {"a_b-c~1.x", "a_b-c~1.x"},
    // Everything else becomes an alias.
    {"report.docx", "REPORT~1.DOC"},
    {"longfilename", "LONGFI~1"},
    {"abc.defg", "ABC~1.DEF"},
    {"archive.tar.gz", "ARCHIV~1.GZ"},
    {"a.b.c", "AB~1.C"},
    {"my file.txt", "MYFILE~1.TXT"},
    {"  spaced  .t x t", "SPACED~1.TXT"},
    {".bashrc", "BASHRC~1"},
    {"..hidden.conf", "HIDDEN~1.CON"},
    {".txt", "TXT~1"},
    {"name.", "NAME~1"},
    {"a+b.txt", "A_B~1.TXT"},
    {"caf\xC3\xA9.txt", "CAF__~1.TXT"},
    {"\xE9t\xE9.jpg", "_T_~1.JPG"},
    {"x.\xFF\xFE", "X~1.__"},
    {"", "_~1"},
    {"...", "_~1"},
    {" ", "_~1"},
};

TEST(ShortName, Examples) {
    for (const auto& c : kNames) {
        EXPECT_EQ(ShortName83(c.Bare), c.Short) << "for \"" << c.Bare << "\"";
    }
}

bool IsShortNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~.").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

// Seeded random names of every byte but "/" and NUL: the result is at most 12 plain ASCII
// characters and is its own short name.
TEST(ShortName, AnyNameGivesAtMostTwelveSafeCharacters) {
    constexpr std::uint32_t kSeed = 83;
    std::mt19937 generator(kSeed);
    for (int round = 0; round < 3000; ++round) {
        std::string name(generator() % 40, ' ');
        for (char& c : name) {
            do c = static_cast<char>(generator() % 256);
            while (c == '/' || c == '\0');
            if (generator() % 4 == 0) c = '.';
        }
        const std::string shortName = ShortName83(name);
        ASSERT_LE(shortName.size(), 12u) << "seed " << kSeed << " round " << round;
        ASSERT_FALSE(shortName.empty());
        for (unsigned char c : shortName) {
            ASSERT_TRUE(IsShortNameByte(c)) << "seed " << kSeed << " round " << round;
        }
        ASSERT_EQ(ShortName83(shortName), shortName) << "seed " << kSeed << " round " << round;
    }
}

}  // namespace
}  // namespace lumvault
