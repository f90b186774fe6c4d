// SPDX-License-Identifier: GPL-2.0-or-later
// The table of TIFF compressions: every row's word leads back to it in any letter case, and its
// position is the index the settings file stores for it.
#include "picture/tiff/tiff_compressions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace lumvault {
namespace {

TEST(TiffCompressionTable, EveryRowRoundTripsThroughItsWord) {
    std::set<std::string> labels;
    for (std::size_t i = 0; i < std::size(kTiffCompressionRows); ++i) {
        const TiffCompressionRow& row = kTiffCompressionRows[i];
        SCOPED_TRACE(row.Word);
        EXPECT_EQ(static_cast<std::size_t>(row.Compression), i);
        // A repeated word would give the first of its rows.
        EXPECT_EQ(TiffCompressionFromName(row.Word), row.Compression);
        std::string upper = row.Word;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_EQ(TiffCompressionFromName(upper), row.Compression);
        EXPECT_TRUE(labels.insert(row.Label).second) << "label used twice: " << row.Label;
        // The texts offer every word.
        EXPECT_NE(TiffCompressionChoices().find(row.Word), std::string::npos);
        EXPECT_NE(TiffCompressionAlternatives().find(row.Word), std::string::npos);
    }
}

}  // namespace
}  // namespace lumvault
