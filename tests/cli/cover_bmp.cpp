// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/cli/cover_bmp.h"

#include <random>

#include "tests/support/hex.h"

namespace lumvault::test {
namespace {

// Makes seeded pixel data and writes it as a BMP file, byte by byte. The Put helpers append
// numbers low byte first, as BMP requires, whatever the byte order of the host. The writer
// collects headers and rows in one buffer, in file order, and stores it with a single call at the
// end.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The low half goes first: 0x12345678 is written as 78 56 34 12.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

CoverPixels SeededCover(int width, int height, std::uint32_t seed) {
    CoverPixels pixels{width, height,
                       SeededBytes(static_cast<std::size_t>(width) * height * 3, seed)};
    return pixels;
}

void WriteBmp24(const std::filesystem::path& path, const CoverPixels& pixels) {
    // Rounds up to a multiple of four: 62 pixels take 186 bytes, (186 + 3) & ~3 = 188; 64 pixels
    // take 192 and stay at 192.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(pixels.Width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(pixels.Height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);  // file size
    Put32(out, 0);                // reserved
    Put32(out, 54);               // offset of the pixels
    Put32(out, 40);               // BITMAPINFOHEADER
    Put32(out, static_cast<std::uint32_t>(pixels.Width));
    Put32(out, static_cast<std::uint32_t>(pixels.Height));  // positive: bottom-up
    Put16(out, 1);                                          // planes
    Put16(out, 24);                                         // bits per pixel
    Put32(out, 0);                                          // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height in the header means the bottom row is stored first.
    for (int y = pixels.Height - 1; y >= 0; --y) {
        const std::uint8_t* row =
            pixels.Rgb.data() + static_cast<std::size_t>(y) * pixels.Width * 3;
        for (int x = 0; x < pixels.Width; ++x) {
            // BMP stores blue, green, red, the reverse of the order in Rgb.
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        out.resize(out.size() + (rowBytes - static_cast<std::uint32_t>(pixels.Width) * 3), 0);
    }
    WriteFileBytes(path, out);
}

}  // namespace lumvault::test
