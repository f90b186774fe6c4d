// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// JPEG files made by the tests with libjpeg itself, in layouts the program's fixtures lack:
// every sampling, progressive, with restart markers, arithmetic-coded, with chosen segments.
#include <filesystem>
#include <string>
#include <vector>

namespace lumvault::test {

struct JpegLayout {
    std::string Name;
    int Width = 61;
    int Height = 45;
    int Components = 3;  // 1 grey, 3 YCbCr, 4 CMYK
    int LumaH = 2;       // sampling of the first component; the others are 1 x 1
    int LumaV = 2;
    bool Progressive = false;
    int RestartInterval = 0;
    bool Arithmetic = false;
    bool OptimalTables = true;  // Huffman tables made for the picture (not with Arithmetic)
    int Quality = 85;
};

struct JpegSegment {
    int Code = 0;  // 0xE0 + n, or 0xFE for a comment
    std::string Data;
};

// Writes a textured picture of the layout to path, with the segments after libjpeg's own
// header. Fails the running test (and returns false) when libjpeg reports an error.
bool WriteTestJpeg(const std::filesystem::path& path, const JpegLayout& layout,
                   const std::vector<JpegSegment>& segments = {});

}  // namespace lumvault::test
