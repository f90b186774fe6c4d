// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small 24-bit cover pictures written by hand, so the command-line tests need no picture code.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "container/bit_carrier.h"

namespace lumvault::test {

// Pixels in rows from the top, three bytes each in the order red, green, blue, no padding.
struct CoverPixels {
    int Width;
    int Height;
    std::vector<std::uint8_t> Rgb;
    PixelRows Rows() { return {Rgb.data(), static_cast<std::ptrdiff_t>(Width) * 3, Width, Height}; }
};

CoverPixels SeededCover(int width, int height, std::uint32_t seed);

// An uncompressed bottom-up BMP with a BITMAPINFOHEADER, rows padded to four bytes.
void WriteBmp24(const std::filesystem::path& path, const CoverPixels& pixels);

}  // namespace lumvault::test
