// SPDX-License-Identifier: GPL-2.0-or-later
// A value table's words joined for help and error texts: the separators fall between the words
// whatever their number.
#include "platform/word_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumvault {
namespace {

struct Row {
    const char* Word;
};

TEST(WordLists, JoinsAnyNumberOfWords) {
    struct Case {
        std::vector<Row> Rows;
        const char* Choices;
        const char* Alternatives;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"one"}}, "one", "one"},
        {{{"classic"}, {"sealed"}}, "classic|sealed", "classic or sealed"},
        {{{"a"}, {"b"}, {"c"}}, "a|b|c", "a, b or c"},
        {{{"lzw"}, {"deflate"}, {"adobe-deflate"}, {"pixarlog"}},
         "lzw|deflate|adobe-deflate|pixarlog",
         "lzw, deflate, adobe-deflate or pixarlog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Choices);
        EXPECT_EQ(WordChoices(c.Rows), c.Choices);
        EXPECT_EQ(WordAlternatives(c.Rows), c.Alternatives);
    }
}

}  // namespace
}  // namespace lumvault
