// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The patterns the picture fixtures hold (tests/data/pictures/make_rasters.py writes the same),
// seeded pictures, and pixel comparisons for the picture tests.
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumvault::test {

struct Rgb {
    std::uint8_t R, G, B;
    bool operator==(const Rgb&) const = default;
};
std::string ToString(const Rgb& colour);

// "rich", "rich-premultiplied", "eight", "eight-555", "eight-565", "mono", "smooth", "grey"
// (see tests/data/pictures/fixtures.txt) as a Format_RGB888 picture.
QImage PatternPicture(std::string_view pattern, int width, int height);

// A Format_RGB888 picture of seeded noise whose first row also runs through every byte value
// in every channel (when it is at least 256 wide), so lossy codecs cannot hide.
QImage SeededPicture(int width, int height, std::uint32_t seed);

Rgb PixelAt(const QImage& rgb888, int x, int y);

// Both pictures must be Format_RGB888 of one size.
double MeanDifference(const QImage& a, const QImage& b);
// Empty when every colour byte is equal, otherwise where and how the first pixel differs.
std::string FirstDifference(const QImage& a, const QImage& b);

}  // namespace lumvault::test
