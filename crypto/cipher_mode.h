// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <cstdint>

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

// The five modes a file is hidden in, in the order of their settings index.
inline constexpr TCipherMode kFileModes[] = {TCipherMode::cmCTS, TCipherMode::cmCBC,
                                             TCipherMode::cmCFB, TCipherMode::cmOFB,
                                             TCipherMode::cmECB};

// The lower-case word of a file mode ("cts" .. "ecb"), as the command line takes it; "?" for
// any other value.
constexpr const char* FileModeWord(TCipherMode mode) {
    switch (mode) {
        case TCipherMode::cmCTS:
            return "cts";
        case TCipherMode::cmCBC:
            return "cbc";
        case TCipherMode::cmCFB:
            return "cfb";
        case TCipherMode::cmOFB:
            return "ofb";
        case TCipherMode::cmECB:
            return "ecb";
        default:
            return "?";
    }
}

}  // namespace lumvault
