// SPDX-License-Identifier: GPL-2.0-or-later
// Large TIFFs in the working bitmap's own layout are decoded strip by strip straight into it, on
// two threads where there are two processors: every strip lands on its rows, padded rows or not,
// and a damaged strip is an error whichever thread meets it.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/picture_error.h"
#include "picture/tiff/tiff_reader.h"
#include "tests/support/hex.h"
#include "tests/support/rgb_tiff.h"

namespace lumvault {
namespace {

// Over the size at which the work is shared between two threads.
constexpr int kHeight = 1500;

std::uint8_t Sample(int x, int y, int c) {
    return static_cast<std::uint8_t>((x * 7 + y * 13 + c * 85 + (x * y) % 251) & 0xFF);
}

void WriteTiff(const std::string& path, int width, std::uint32_t rowsPerStrip,
               std::uint16_t compression) {
    TIFF* tif = test::OpenRgbTiff(path, static_cast<std::uint32_t>(width), std::uint32_t{kHeight},
                                  compression);
    ASSERT_NE(tif, nullptr);
    if (compression == COMPRESSION_LZW) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(width));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) row[3 * x + c] = Sample(x, y, c);
        }
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    TIFFClose(tif);
}

int WrongPixels(const QImage& image) {
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            wrong += p[0] != Sample(x, y, 0) || p[1] != Sample(x, y, 1) || p[2] != Sample(x, y, 2);
        }
    }
    return wrong;
}

TEST(TiffStrips, EveryStripLandsOnItsRows) {
    const struct {
        const char* Name;
        int Width;  // 1000: rows of 3000 bytes, as Qt pads them; 1001: padded to 3004
        std::uint32_t RowsPerStrip;
        std::uint16_t Compression;
    } cases[] = {
        {"LZW with predictor, strips of 37", 1000, 37, COMPRESSION_LZW},
        {"LZW with predictor, padded rows", 1001, 37, COMPRESSION_LZW},
        {"Deflate, padded rows", 1001, 64, COMPRESSION_ADOBE_DEFLATE},
        {"PackBits, strips of one row", 1000, 1, COMPRESSION_PACKBITS},
        {"none, strips of 100", 1001, 100, COMPRESSION_NONE},
        // Over the size of strip read whole: row by row instead.
        {"LZW, one strip", 2000, kHeight, COMPRESSION_LZW},
    };
    const test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = (dir / (std::string(c.Name) + ".tiff")).string();
        WriteTiff(path, c.Width, c.RowsPerStrip, c.Compression);
        QImage image;
        ASSERT_NO_THROW(image = ReadTiffToBitmap(QString::fromStdString(path)));
        ASSERT_EQ(image.width(), c.Width);
        ASSERT_EQ(image.height(), kHeight);
        EXPECT_EQ(WrongPixels(image), 0);
    }
}

// The start of one strip's Deflate data overwritten: the first strip, one in the middle, the last.
TEST(TiffStrips, ADamagedStripIsAnErrorWhereverItLies) {
    const test::TempDir dir;
    const std::string clean = (dir / "clean.tiff").string();
    WriteTiff(clean, 1000, 20, COMPRESSION_ADOBE_DEFLATE);
    TIFF* tif = TIFFOpen(clean.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    const tstrip_t count = TIFFNumberOfStrips(tif);
    std::vector<std::uint64_t> offsets;
    for (tstrip_t s = 0; s < count; ++s) offsets.push_back(TIFFGetStrileOffset(tif, s));
    TIFFClose(tif);

    for (const tstrip_t damaged : {tstrip_t{0}, count / 2, count - 1}) {
        SCOPED_TRACE(damaged);
        const std::string path = (dir / ("damaged" + std::to_string(damaged) + ".tiff")).string();
        std::filesystem::copy_file(clean, path);
        {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(offsets[damaged]));
            const std::string garbage(8, '\xFF');
            file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
        }
        try {
            ReadTiffToBitmap(QString::fromStdString(path));
            ADD_FAILURE() << "loaded a damaged strip";
        } catch (const PictureError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to read TIFF picture", 0), 0u)
                << e.what();
        }
    }
}

// A 4 x 4 RGB TIFF of two strips whose StripOffsets holds one entry: libtiff only warns and
// reads the missing strip from offset 0, the file's header.
std::vector<std::uint8_t> TiffWithAShortStripTable() {
    std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 56, 0, 0, 0};
    for (int i = 0; i < 48; ++i) b.push_back(static_cast<std::uint8_t>(i));  // the pixels
    const auto put16 = [&](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    struct Entry {
        std::uint16_t Tag, Type;
        std::uint32_t Count, Value;
    };
    constexpr std::uint32_t kExtra = 56 + 2 + 9 * 12 + 4;  // after the directory
    const Entry entries[] = {
        {256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 3, kExtra},
        {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, 8},
        {277, 3, 1, 3}, {278, 3, 1, 2}, {279, 4, 2, kExtra + 6},
    };
    put16(9);
    for (const Entry& e : entries) {
        put16(e.Tag);
        put16(e.Type);
        put32(e.Count);
        put32(e.Value);
    }
    put32(0);
    for (int i = 0; i < 3; ++i) put16(8);  // bits per sample
    put32(24);
    put32(24);  // two strip byte counts
    return b;
}

TEST(TiffStrips, AStripTableThatDoesNotMatchTheStripsIsRefused) {
    const test::TempDir dir;
    const std::string path = (dir / "short_table.tif").string();
    test::WriteFileBytes(path, TiffWithAShortStripTable());
    try {
        ReadTiffToBitmap(QString::fromStdString(path));
        ADD_FAILURE() << "loaded rows from the file's header";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find("its strip table does not match its picture"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace lumvault
