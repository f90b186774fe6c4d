// SPDX-License-Identifier: GPL-2.0-or-later
// TIFF pictures decoded a band at a time give exactly what libtiff's whole-picture RGBA read
// gives, for strips and tiles whose size does not divide the picture, every upright and
// mirrored orientation, uncompressed tiles, and subsampled YCbCr in JPEG strips.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/tiff/tiff_reader.h"
#include "tests/support/hex.h"
#include "tests/support/rgb_tiff.h"

namespace lumvault {
namespace {

struct Layout {
    const char* Name;
    std::uint32_t RowsPerStrip;  // 0: tiled
    std::uint16_t Orientation;
    std::uint16_t Compression;
};

constexpr int kWidth = 45;
constexpr int kHeight = 53;

// A picture whose every pixel differs from its neighbours, so a row or band out of place shows.
std::uint8_t Sample(int x, int y, int c) {
    return static_cast<std::uint8_t>((x * 7 + y * 13 + c * 85 + (x * y) % 29) & 0xFF);
}

void WriteTiff(const std::string& path, const Layout& layout) {
    TIFF* tif = test::OpenRgbTiff(path, kWidth, kHeight, layout.Compression);
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.Orientation);
    if (layout.Compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    std::vector<std::uint8_t> row(3 * kWidth);
    if (layout.RowsPerStrip != 0) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.RowsPerStrip);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = Sample(x, y, c);
            }
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0), 1);
        }
    } else {
        constexpr std::uint32_t kTile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        std::vector<std::uint8_t> tile(3 * kTile * kTile);
        for (std::uint32_t ty = 0; ty < kHeight; ty += kTile) {
            for (std::uint32_t tx = 0; tx < kWidth; tx += kTile) {
                for (std::uint32_t y = 0; y < kTile; ++y) {
                    for (std::uint32_t x = 0; x < kTile; ++x) {
                        for (int c = 0; c < 3; ++c) {
                            tile[3 * (y * kTile + x) + c] = Sample(int(tx + x), int(ty + y), c);
                        }
                    }
                }
                ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
        }
    }
    TIFFClose(tif);
}

// libtiff's own whole-picture read, top row first.
std::vector<std::uint32_t> WholeRead(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    std::vector<std::uint32_t> raster(std::size_t{kWidth} * kHeight);
    EXPECT_EQ(
        TIFFReadRGBAImageOriented(tif, kWidth, kHeight, raster.data(), ORIENTATION_TOPLEFT, 1), 1);
    TIFFClose(tif);
    return raster;
}

TEST(TiffBands, EveryBandSizeGivesTheWholeRead) {
    const Layout layouts[] = {
        {"strips of 7", 7, ORIENTATION_TOPLEFT, COMPRESSION_LZW},
        {"strips of 7, bottom first", 7, ORIENTATION_BOTLEFT, COMPRESSION_LZW},
        {"strips of 5, mirrored", 5, ORIENTATION_TOPRIGHT, COMPRESSION_NONE},
        {"strips of 5, turned", 5, ORIENTATION_BOTRIGHT, COMPRESSION_ADOBE_DEFLATE},
        {"one strip", kHeight, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"tiles of 16", 0, ORIENTATION_TOPLEFT, COMPRESSION_ADOBE_DEFLATE},
        // Uncompressed tiles: libtiff reads them only from a mapped file.
        {"uncompressed tiles of 16, bottom first", 0, ORIENTATION_BOTLEFT, COMPRESSION_NONE},
        {"YCbCr JPEG strips of 16", 16, ORIENTATION_TOPLEFT, COMPRESSION_JPEG},
        {"YCbCr JPEG strips of 16, bottom first", 16, ORIENTATION_BOTLEFT, COMPRESSION_JPEG},
    };
    test::TempDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.Name);
        const std::string path = (dir / (std::string(layout.Name) + ".tiff")).string();
        WriteTiff(path, layout);
        const auto expected = WholeRead(path);
        // One pixel a band (so one strip or tile row each), a few strips, and the whole picture.
        for (const std::size_t band :
             {std::size_t{1}, std::size_t{kWidth * 12}, std::size_t{1} << 20}) {
            SCOPED_TRACE(band);
            QImage image;
            ASSERT_NO_THROW(image = ReadTiffToBitmap(QString::fromStdString(path), band));
            ASSERT_EQ(image.width(), kWidth);
            ASSERT_EQ(image.height(), kHeight);
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y) {
                const std::uint8_t* p = image.constScanLine(y);
                for (int x = 0; x < kWidth; ++x, p += 3) {
                    const std::uint32_t want = expected[std::size_t(y) * kWidth + x];
                    wrong +=
                        p[0] != TIFFGetR(want) || p[1] != TIFFGetG(want) || p[2] != TIFFGetB(want);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace
}  // namespace lumvault
