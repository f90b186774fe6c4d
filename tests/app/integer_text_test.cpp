// SPDX-License-Identifier: GPL-2.0-or-later
// Integers typed into the settings dialog.
#include "app/integer_text.h"

#include <gtest/gtest.h>

namespace lumvault {
namespace {

// One typed text and the number ParseInt32 must return for it. std::nullopt means that the text
// must be refused, not read as 0.
struct IntegerCase {
    const char* Text;
    std::optional<std::int32_t> Value;
};

TEST(ParseInt32Test, FollowsTheSettingsFileRules) {
    // Decimal numbers must fit the signed range, but hexadecimal after $ may fill all 32 bits and
    // is read as two's complement: $FFFFFFFF gives -1, while 2147483648 is refused. Blanks are
    // accepted in front only.
    const IntegerCase cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42", 42},
        {"\t-7", -7},
        {"+7", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"$FF", 255},
        {"$ff", 255},
        {"-$10", -16},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"42 ", std::nullopt},
        {"4 2", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
        {"$G", std::nullopt},
    };
    for (const IntegerCase& test : cases) {
        EXPECT_EQ(ParseInt32(QString::fromLatin1(test.Text)), test.Value)
            << '"' << test.Text << '"';
    }
}

}  // namespace
}  // namespace lumvault
