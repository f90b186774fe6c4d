// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The chaining modes and the one table of the modes a file is hidden in. Header only, with no
// code of the crypto library, so that the settings layer can name a mode without linking it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/word_lists.h"

namespace lumvault {

// The chaining modes, stored and compared as these numbers. The settings key "mode" holds an
// index 0..4 into the first five; any byte value can occur, and unknown values do nothing.
enum class TCipherMode : std::uint8_t {
    cmCTS = 0,
    cmCBC = 1,
    cmCFB = 2,
    cmOFB = 3,
    cmECB = 4,
    cmCTSMAC = 5,
    cmCBCMAC = 6,
    cmCFBMAC = 7,
};

// A mode a file is hidden in, with the word the command line takes and prints for it and the
// settings dialog's entry.
struct FileModeRow {
    TCipherMode Mode;
    const char* Word;
    const char* Label;
};

// In the order of their settings index: a row's position is what the settings file stores.
inline constexpr FileModeRow kFileModeRows[] = {
    {TCipherMode::cmCTS, "cts", "cmCTS"}, {TCipherMode::cmCBC, "cbc", "cmCBC"},
    {TCipherMode::cmCFB, "cfb", "cmCFB"}, {TCipherMode::cmOFB, "ofb", "cmOFB"},
    {TCipherMode::cmECB, "ecb", "cmECB"},
};

// The five modes alone, in the same order.
inline constexpr auto kFileModes = [] {
    std::array<TCipherMode, std::size(kFileModeRows)> modes{};
    for (std::size_t i = 0; i < modes.size(); ++i) modes[i] = kFileModeRows[i].Mode;
    return modes;
}();

// The settings index of a file mode; nothing for a MAC form or any other value.
constexpr std::optional<int> FileModeIndex(TCipherMode mode) {
    for (std::size_t i = 0; i < std::size(kFileModeRows); ++i) {
        if (kFileModeRows[i].Mode == mode) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The mode at a settings index; nothing for an index outside the table.
constexpr std::optional<TCipherMode> FileModeAt(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(kFileModeRows))) {
        return std::nullopt;
    }
    return kFileModeRows[static_cast<std::size_t>(index)].Mode;
}

// The lower-case word of a file mode ("cts" .. "ecb"), as the command line takes it; "?" for
// any other value.
constexpr const char* FileModeWord(TCipherMode mode) {
    const std::optional<int> index = FileModeIndex(mode);
    return index ? kFileModeRows[static_cast<std::size_t>(*index)].Word : "?";
}

// The file mode of a word exactly as FileModeWord writes it (lower case); nothing otherwise.
constexpr std::optional<TCipherMode> FileModeOfWord(std::string_view word) {
    for (const FileModeRow& row : kFileModeRows) {
        if (word == row.Word) return row.Mode;
    }
    return std::nullopt;
}

// "cts|cbc|cfb|ofb|ecb", for an option's help.
inline std::string FileModeChoices() {
    return WordChoices(kFileModeRows);
}

// "cts, cbc, cfb, ofb or ecb", for the message that refuses another word.
inline std::string FileModeAlternatives() {
    return WordAlternatives(kFileModeRows);
}

}  // namespace lumvault
