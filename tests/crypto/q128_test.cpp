// SPDX-License-Identifier: GPL-2.0-or-later
// Q128 beyond the known answers: its fixed table.
#include "crypto/ciphers/q128.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lumvault {
namespace {

TEST(Q128, TableWordsAreDistinctAndNonZero) {
    const auto table = TCipher_Q128::Table();
    std::vector<std::uint32_t> words(table.begin(), table.end());
    ASSERT_EQ(words.size(), 1024u);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    EXPECT_NE(words.front(), 0u);
}

}  // namespace
}  // namespace lumvault
