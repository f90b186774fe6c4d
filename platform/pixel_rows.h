// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rows of a 24-bit picture in memory: what the picture layer hands over and the bit carrier
// walks, so neither layer needs the other for it.
#include <cstddef>
#include <cstdint>

namespace lumvault {

// A 24-bit picture in memory: rows from the top, three bytes a pixel in the order red, green,
// blue (the colour 0x00BBGGRR read little-endian), rows stride bytes apart.
struct PixelRows {
    std::uint8_t* Data;
    std::ptrdiff_t Stride;
    int Width;
    int Height;
};
struct ConstPixelRows {
    const std::uint8_t* Data;
    std::ptrdiff_t Stride;
    int Width;
    int Height;
};

}  // namespace lumvault
