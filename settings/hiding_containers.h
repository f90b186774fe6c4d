// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one table of the containers a file is hidden in: the word the settings file and the
// command line use, and the settings dialog's entry.
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/word_lists.h"

namespace lumvault {

enum class HidingContainer { Classic, Sealed };

struct HidingContainerRow {
    HidingContainer Container;
    const char* Word;   // the settings key "format" and the command line's --format
    const char* Label;  // the settings dialog's entry
};

// In the order of the settings dialog's list.
inline constexpr HidingContainerRow kHidingContainerRows[] = {
    {HidingContainer::Classic, "classic", "Classic (seed, magic, cipher and mode)"},
    {HidingContainer::Sealed, "sealed", "Sealed (found by the password alone)"},
};

// The row's position in the dialog's list (every container has a row).
constexpr int HidingContainerIndex(HidingContainer container) {
    for (std::size_t i = 0; i < std::size(kHidingContainerRows); ++i) {
        if (kHidingContainerRows[i].Container == container) return static_cast<int>(i);
    }
    return -1;
}

// The container at a position of the dialog's list; nothing for a position outside it.
constexpr std::optional<HidingContainer> HidingContainerAt(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kHidingContainerRows))) {
        return std::nullopt;
    }
    return kHidingContainerRows[static_cast<std::size_t>(index)].Container;
}

constexpr const char* HidingContainerWord(HidingContainer container) {
    return kHidingContainerRows[static_cast<std::size_t>(HidingContainerIndex(container))].Word;
}

// The container of a word exactly as HidingContainerWord writes it; nothing otherwise.
constexpr std::optional<HidingContainer> HidingContainerOfWord(std::string_view word) {
    for (const HidingContainerRow& row : kHidingContainerRows) {
        if (word == row.Word) return row.Container;
    }
    return std::nullopt;
}

// "classic|sealed", for the option's help.
inline std::string HidingContainerChoices() {
    return WordChoices(kHidingContainerRows);
}

// "classic or sealed", for the message that refuses another word.
inline std::string HidingContainerAlternatives() {
    return WordAlternatives(kHidingContainerRows);
}

}  // namespace lumvault
