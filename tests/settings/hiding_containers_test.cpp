// SPDX-License-Identifier: GPL-2.0-or-later
// The table of hiding containers: every row's word and list position lead back to it, and the
// stored settings read and write its words.
#include "settings/hiding_containers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/stored_settings.h"

namespace lumvault {
namespace {

TEST(HidingContainerTable, EveryRowRoundTripsThroughItsWordAndPosition) {
    std::set<std::string> labels;
    for (std::size_t i = 0; i < std::size(kHidingContainerRows); ++i) {
        const HidingContainerRow& row = kHidingContainerRows[i];
        SCOPED_TRACE(row.Word);
        EXPECT_EQ(HidingContainerIndex(row.Container), static_cast<int>(i));
        EXPECT_EQ(HidingContainerAt(static_cast<int>(i)), row.Container);
        // A repeated word would give the first of its rows.
        EXPECT_EQ(HidingContainerOfWord(row.Word), row.Container);
        EXPECT_STREQ(HidingContainerWord(row.Container), row.Word);
        EXPECT_TRUE(labels.insert(row.Label).second) << "label used twice: " << row.Label;
        // What the settings store for the container reads back as it.
        StoredSettings stored;
        stored.SetHidesSealed(row.Container == HidingContainer::Sealed);
        EXPECT_EQ(stored.Format, row.Word);
        EXPECT_EQ(stored.HidesSealed(), row.Container == HidingContainer::Sealed);
    }
    // Words are taken exactly as written.
    for (const char* word : {"", "Classic", "SEALED", "sealed ", "classic|sealed"}) {
        EXPECT_EQ(HidingContainerOfWord(word), std::nullopt) << word;
    }
    EXPECT_EQ(HidingContainerAt(-1), std::nullopt);
    EXPECT_EQ(HidingContainerAt(static_cast<int>(std::size(kHidingContainerRows))), std::nullopt);
}

}  // namespace
}  // namespace lumvault
