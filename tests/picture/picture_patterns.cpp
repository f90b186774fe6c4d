// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/picture/picture_patterns.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace lumvault::test {
namespace {

// Builds small 24-bit RGB pictures and compares them byte by byte. PatternPicture works out a
// colour from the pixel's coordinates through PatternPixel, while SeededPicture draws bytes from a
// generator, so the same arguments give the same picture on each run. SetPixel and PixelAt share
// one layout: three bytes a pixel, red first, which holds for Format_RGB888 only. The two
// comparisons take their loop bounds from the first picture and read the second at the same
// places, so sizes have to be matched beforehand.
Rgb Rich(int x, int y) {
    return {static_cast<std::uint8_t>((6 * x + y) & 255),
            static_cast<std::uint8_t>((11 * y + x) & 255),
            static_cast<std::uint8_t>((x * y + 40) & 255)};
}

// Cells 5 wide and 4 high, where the low three bits of the cell index switch red, green and blue.
// At (12, 5) the index is 2 + 1 = 3, so red and green are 255 and blue is 0.
Rgb Eight(int x, int y) {
    const int i = ((x / 5) + (y / 4)) % 8;
    return {static_cast<std::uint8_t>(i & 1 ? 255 : 0), static_cast<std::uint8_t>(i & 2 ? 255 : 0),
            static_cast<std::uint8_t>(i & 4 ? 255 : 0)};
}

Rgb PatternPixel(std::string_view pattern, int x, int y) {
    if (pattern == "rich") return Rich(x, y);
    if (pattern == "rich-premultiplied") return (x + y) % 5 == 0 ? Rgb{0, 0, 0} : Rich(x, y);
    if (pattern == "eight") return Eight(x, y);
    if (pattern == "eight-555" || pattern == "eight-565") {
        const Rgb full = Eight(x, y);
        // Masking with 248 keeps the top five bits and 252 the top six, so a full 255 becomes 248
        // or 252 and 0 stays 0.
        const std::uint8_t green = pattern == "eight-565" ? 252 : 248;
        return {static_cast<std::uint8_t>(full.R & 248), static_cast<std::uint8_t>(full.G & green),
                static_cast<std::uint8_t>(full.B & 248)};
    }
    if (pattern == "mono") {
        const std::uint8_t v = ((x / 3) + (y / 2)) % 2 == 0 ? 255 : 0;
        return {v, v, v};
    }
    if (pattern == "smooth") {
        return {static_cast<std::uint8_t>(3 * x), static_cast<std::uint8_t>(4 * y),
                static_cast<std::uint8_t>(200 - x - y)};
    }
    if (pattern == "grey") {
        const auto v = static_cast<std::uint8_t>(2 * x + 2 * y);
        return {v, v, v};
    }
    throw std::invalid_argument("unknown pattern " + std::string(pattern));
}

void SetPixel(QImage& image, int x, int y, Rgb colour) {
    std::uint8_t* p = image.scanLine(y) + 3 * x;
    p[0] = colour.R;
    p[1] = colour.G;
    p[2] = colour.B;
}

}  // namespace

std::string ToString(const Rgb& colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.R, colour.G, colour.B);
    return text;
}

QImage PatternPicture(std::string_view pattern, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) SetPixel(image, x, y, PatternPixel(pattern, x, y));
    }
    return image;
}

QImage SeededPicture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.scanLine(y);
        // Stops at 3 * width because QImage pads rows to four bytes; the padding is no part of the
        // picture and uses up no draws.
        for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<std::uint8_t>(random());
    }
    // Runs after the noise, so the draws for the other rows do not depend on it. From x = 256 on
    // the value wraps: x = 257 gives 1, 1, 254 again.
    for (int x = 0; x < width; ++x) {
        const auto v = static_cast<std::uint8_t>(x);
        SetPixel(image, x, 0, {v, v, static_cast<std::uint8_t>(255 - v)});
    }
    return image;
}

Rgb PixelAt(const QImage& rgb888, int x, int y) {
    const std::uint8_t* p = rgb888.constScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

double MeanDifference(const QImage& a, const QImage& b) {
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* pa = a.constScanLine(y);
        const std::uint8_t* pb = b.constScanLine(y);
        // The bytes are promoted to int before the subtraction, so 3 - 5 is -2 and counts as 2
        // instead of wrapping.
        for (int i = 0; i < 3 * a.width(); ++i) total += std::abs(pa[i] - pb[i]);
    }
    return total / (3.0 * a.width() * a.height());
}

// Goes row by row from the top and stops at the first unequal pixel. The first argument is
// reported as the actual picture and the second as the expected one, so their order matters for
// the message.
std::string FirstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!(PixelAt(a, x, y) == PixelAt(b, x, y))) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       ToString(PixelAt(a, x, y)) + ", expected " + ToString(PixelAt(b, x, y));
            }
        }
    }
    return {};
}

}  // namespace lumvault::test
