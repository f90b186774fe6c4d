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

}  // namespace lumvault
