// SPDX-License-Identifier: GPL-2.0-or-later
// Which covers stored their colours as palette indices, over small files of each kind made
// here and the committed fixtures.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture_loader.h"
#include "tests/picture/picture_patterns.h"
#include "tests/picture/png_files.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::Q;

// More colours than 4 bits hold, so that Qt writes an 8-bit BMP.
QImage Indexed(int width, int height) {
    // Each pixel of a Format_Indexed8 picture is one byte that indexes the colour table, so both
    // loops write indices and never colours.
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    // Red climbs by 12 a step, so all 20 entries differ: i = 19 gives red 228, green 27 and blue
    // 760 % 256 = 248. Twenty is more than the 16 that 4 bits can number.
    for (int i = 0; i < 20; ++i) colours.append(qRgb(12 * i, 255 - 12 * i, (40 * i) % 256));
    picture.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        // The remainder keeps each index inside the 20-entry table at any size. At 6 x 4 the
        // largest is 5 + 3 = 8, so the table holds more colours than the picture uses.
        for (int x = 0; x < width; ++x) picture.scanLine(y)[x] = static_cast<uchar>((x + y) % 20);
    }
    return picture;
}

// The kind sets the samples a pixel and the photometric tag, and only Palette gets a colour map.
// Palette and Grey both store one byte a pixel, so the photometric tag and the map are what tell
// them apart.
enum class TiffKind { Palette, Rgb, Grey };

// An 8-bit TIFF of 6 x 4 pixels written by libtiff.
void WriteTiff(const std::filesystem::path& path, TiffKind kind) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "w");
    // ASSERT macros return from the function they stand in, which must be void. A failure here
    // ends WriteTiff and marks the test failed, but the calling test runs on.
    ASSERT_NE(tif, nullptr);
    const int samples = kind == TiffKind::Rgb ? 3 : 1;
    const std::uint16_t photometric = kind == TiffKind::Palette ? PHOTOMETRIC_PALETTE
                                      : kind == TiffKind::Rgb   ? PHOTOMETRIC_RGB
                                                                : PHOTOMETRIC_MINISBLACK;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 6);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
    // Set before the colour map, because libtiff takes the length of the map's arrays from the
    // bits a sample: 8 bits mean 256 entries in each.
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
    std::vector<std::uint16_t> map(256, 0);
    if (kind == TiffKind::Palette) {
        // TIFF colour maps are 16 bits a channel. Multiplying by 257 spreads 0..255 over the full
        // range: 255 becomes 65535 and 0x40 becomes 0x4040.
        for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint16_t>(i * 257);
        // One ramp serves as red, green and blue, so the palette file shows only greys. The
        // expected answer therefore rests on how the pixels are stored, not on whether they look
        // coloured.
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // One row of 8-bit interleaved samples: 18 bytes for Rgb, 6 for the others. The same row is
    // written four times and fills the single strip of four rows.
    std::vector<std::uint8_t> row(6 * samples, 0x40);
    for (std::uint32_t y = 0; y < 4; ++y) ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    // Closing writes the tags out as the file's directory, so it has to come before anything loads
    // the path.
    TIFFClose(tif);
}

TEST(LoadCover, TellsWhetherTheCoverHeldPaletteIndices) {
    const test::TempDir dir;
    const QImage rgb = test::SeededPicture(6, 4, 9);
    const QImage argb = rgb.convertToFormat(QImage::Format_ARGB32);
    // The three TIFFs must exist before the loop below, which looks in the temporary folder first
    // and turns to the committed fixtures only for names it does not find there.
    WriteTiff(dir / "palette.tiff", TiffKind::Palette);
    WriteTiff(dir / "rgb.tiff", TiffKind::Rgb);
    WriteTiff(dir / "grey.tiff", TiffKind::Grey);
    // The flag follows what the file stores, not the picture handed to the writer: Indexed(6, 4)
    // is expected to count as a palette in PNG and BMP but not in WebP.
    const struct {
        const char* File;
        QByteArray Bytes;  // null: written above, or a committed fixture
        bool Palette;
    } cases[] = {
        {"grey.png", test::EncodeWithQt(rgb.convertToFormat(QImage::Format_Grayscale8), "png"),
         false},
        {"rgb.png", test::EncodeWithQt(rgb, "png"), false},
        {"indexed.png", test::EncodeWithQt(Indexed(6, 4), "png"), true},
        {"rgba.png", test::EncodeWithQt(argb, "png"), false},
        {"indexed.bmp", test::EncodeWithQt(Indexed(6, 4), "bmp"), true},
        {"rgb.bmp", test::EncodeWithQt(rgb, "bmp"), false},
        {"palette.tiff", {}, true},
        {"rgb.tiff", {}, false},
        {"grey.tiff", {}, false},
        {"photo.jpg", test::EncodeWithQt(rgb, "jpg"), false},
        {"indexed.webp", test::EncodeWithQt(Indexed(6, 4), "webp"), false},
        {"png_palette.png", {}, true},
        {"png_grey16.png", {}, false},
        {"bmp_v3_1.bmp", {}, true},
        {"bmp_core_4.bmp", {}, true},
        {"bmp_v3_rle8.bmp", {}, true},
        {"bmp_v3_16.bmp", {}, false},
        {"tiff_palette.tiff", {}, true},
        {"tiff_bilevel.tif", {}, false},
        {"drawing.wmf", {}, false},
        {"drawing.emf", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        auto path = dir / c.File;
        // An empty initialiser in the table makes a null QByteArray, which means that there is
        // nothing to write for this row.
        if (!c.Bytes.isNull()) {
            test::WriteBytes(path, c.Bytes);
        } else if (!std::filesystem::exists(path)) {
            path = test::TestDataDir() / "pictures" / c.File;
        }
        EXPECT_EQ(LoadCover(Q(path)).Extras.PaletteCover, c.Palette);
    }
}

// Qt's writer gives the grey PNG colour type 0 and the indexed one colour type 3; libtiff's
// files are as asked. Checked so that the table above tests what it says.
TEST(LoadCover, PaletteTableCoversTheColourTypesItNames) {
    const QImage rgb = test::SeededPicture(6, 4, 9);
    const auto colourType = [](const QByteArray& png) {
        // The first PNG chunk is IHDR. Its data holds width and height in four bytes each, then
        // the bit depth at 8 and the colour type at 9.
        return static_cast<int>(test::ChunksOf(png).at(0).Data.at(9));
    };
    EXPECT_EQ(colourType(test::EncodeWithQt(rgb.convertToFormat(QImage::Format_Grayscale8), "png")),
              0);
    EXPECT_EQ(colourType(test::EncodeWithQt(rgb, "png")), 2);
    EXPECT_EQ(colourType(test::EncodeWithQt(Indexed(6, 4), "png")), 3);
    EXPECT_EQ(colourType(test::EncodeWithQt(rgb.convertToFormat(QImage::Format_ARGB32), "png")), 6);
    const QByteArray bmp = test::EncodeWithQt(Indexed(6, 4), "bmp");
    // The file header takes 14 bytes and the bit count lies 14 bytes into the info header, hence
    // 28. The field is little-endian, so its low byte alone gives 8.
    EXPECT_EQ(static_cast<int>(bmp.at(28)), 8);  // bits a pixel
}

}  // namespace
}  // namespace lumvault
