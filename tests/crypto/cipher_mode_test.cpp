// SPDX-License-Identifier: GPL-2.0-or-later
// The table of the modes a file is hidden in: every row's word and settings index lead back to
// it, and nothing outside the table is taken for a mode.
#include "crypto/cipher_mode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumvault {
namespace {

TEST(FileModeTable, EveryRowRoundTripsThroughItsWordAndIndex) {
    std::set<std::string> labels;
    for (std::size_t i = 0; i < std::size(kFileModeRows); ++i) {
        const FileModeRow& row = kFileModeRows[i];
        SCOPED_TRACE(row.Word);
        // The settings file stores the position, and the mode's number is that same index.
        EXPECT_EQ(static_cast<std::size_t>(row.Mode), i);
        EXPECT_EQ(FileModeAt(static_cast<std::int64_t>(i)), row.Mode);
        EXPECT_EQ(FileModeIndex(row.Mode), static_cast<int>(i));
        EXPECT_EQ(kFileModes[i], row.Mode);
        // A repeated word would parse to the first of its rows.
        EXPECT_EQ(FileModeOfWord(row.Word), row.Mode);
        EXPECT_STREQ(FileModeWord(row.Mode), row.Word);
        EXPECT_TRUE(labels.insert(row.Label).second) << "label used twice: " << row.Label;
    }
}

TEST(FileModeTable, OnlyItsRowsAreFileModes) {
    for (const TCipherMode mac : {TCipherMode::cmCTSMAC, TCipherMode::cmCBCMAC,
                                  TCipherMode::cmCFBMAC, static_cast<TCipherMode>(200)}) {
        EXPECT_EQ(FileModeIndex(mac), std::nullopt);
        EXPECT_STREQ(FileModeWord(mac), "?");
    }
    // Words are taken exactly as written; a label is not a word.
    for (const char* word : {"", "CBC", "Cts", "ecb ", "?", "cmCTS", "ctsmac"}) {
        EXPECT_EQ(FileModeOfWord(word), std::nullopt) << word;
    }
    for (const std::int64_t index :
         {std::int64_t{-1}, static_cast<std::int64_t>(std::size(kFileModeRows)),
          std::int64_t{1} << 40}) {
        EXPECT_EQ(FileModeAt(index), std::nullopt) << index;
    }
}

}  // namespace
}  // namespace lumvault
