// SPDX-License-Identifier: GPL-2.0-or-later
// A saved picture states the pixel density its cover stated, or none: never a density of the
// program's own, which would mark every picture it writes.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "tests/picture/picture_patterns.h"
#include "tests/picture/png_files.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::Q;

// Builds covers with a known pixel density, loads them, saves the loaded picture as PNG, BMP and
// TIFF, and reads the density back from the files. PhysicalSize makes the nine bytes of a pHYs
// chunk, high byte first, and serves both to build covers and to state what a saved PNG must hold.
// BMP keeps the same numbers low byte first at offset 38, so its helpers patch and read those
// bytes directly. The density travels from LoadCover to the writers in the cover's Extras, apart
// from the pixels.
QByteArray PhysicalSize(std::uint32_t x, std::uint32_t y, std::uint8_t unit) {
    QByteArray data;
    for (const std::uint32_t v : {x, y}) {
        for (int shift = 24; shift >= 0; shift -= 8) data.append(static_cast<char>(v >> shift));
    }
    data.append(static_cast<char>(unit));
    return data;
}

// The data of the saved PNG's pHYs chunk, or null when it has none.
QByteArray PhysicalSizeOf(const QByteArray& png) {
    for (const test::TestChunk& chunk : test::ChunksOf(png)) {
        if (chunk.Type == "pHYs") return chunk.Data;
    }
    return {};
}

// A BMP's pixels per metre, across and down, in hexadecimal as stored.
std::string BmpPelsPerMetre(const QByteArray& bmp) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bmp.constData());
    // The 14 bytes of the file header and 24 bytes of the info header come before these two 32-bit
    // fields, which gives 38. The caller must pass a complete BMP, as the length is not checked.
    return test::ToHex(b + 38, 8);
}

QByteArray BmpWithPelsPerMetre(const QImage& picture, std::uint32_t x, std::uint32_t y) {
    // Encodes first and then overwrites the two fields, so the cover holds exactly the given
    // numbers whatever density the encoder wrote. For x = 2835, byte 38 becomes 0x13 and byte 39
    // becomes 0x0B.
    QByteArray bmp = test::EncodeWithQt(picture, "bmp");
    for (int i = 0; i < 4; ++i) {
        bmp[38 + i] = static_cast<char>(x >> (8 * i));
        bmp[42 + i] = static_cast<char>(y >> (8 * i));
    }
    return bmp;
}

// Names the resolution tags that are in the file, so an empty result means none. A file that does
// not open gives a text of its own and cannot pass for one without tags.
std::string TiffResolutionTags(const std::filesystem::path& path) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (tif == nullptr) return "unreadable";
    std::string found;
    float resolution = 0;
    std::uint16_t unit = 0;
    // TIFFGetField reports only tags that are set, while TIFFGetFieldDefaulted would also answer
    // with the default unit.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution)) found += "XResolution ";
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resolution)) found += "YResolution ";
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit)) found += "ResolutionUnit";
    TIFFClose(tif);
    return found;
}

TEST(SavedPictures, StateTheCoversPixelDensityOrNone) {
    const test::TempDir dir;
    const QImage picture = test::SeededPicture(40, 30, 31);
    const QByteArray qtPng = test::EncodeWithQt(picture, "png");
    // A pHYs unit of 1 means pixels per metre and carries over to BMP. Unit 0 gives only the ratio
    // of the sides: the PNG keeps it, but BMP can state no bare ratio and gets zeros. The BMP
    // covers go the other way, where 2835 turns into a pHYs chunk and 0 into no chunk at all.
    const struct {
        const char* Name;
        QByteArray Cover;
        const char* File;
        QByteArray PngPhysicalSize;  // null: none
        const char* BmpPelsPerMetre;
    } cases[] = {
        {"PNG of 2835 a metre", test::WithChunk(qtPng, "pHYs", PhysicalSize(2835, 2835, 1)),
         "cover.png", PhysicalSize(2835, 2835, 1), "130B0000130B0000"},
        {"PNG of unknown unit", test::WithChunk(qtPng, "pHYs", PhysicalSize(1, 2, 0)), "cover.png",
         PhysicalSize(1, 2, 0), "0000000000000000"},
        {"PNG of unequal sides", test::WithChunk(qtPng, "pHYs", PhysicalSize(3780, 1890, 1)),
         "cover.png", PhysicalSize(3780, 1890, 1), "C40E000062070000"},
        {"PNG without pHYs",
         test::WithChunk(qtPng, "pHYs", QByteArray()),
         "cover.png",
         {},
         "0000000000000000"},
        {"BMP of 2835 a metre", BmpWithPelsPerMetre(picture, 2835, 2835), "cover.bmp",
         PhysicalSize(2835, 2835, 1), "130B0000130B0000"},
        {"BMP of none", BmpWithPelsPerMetre(picture, 0, 0), "cover.bmp", {}, "0000000000000000"},
        {"JPEG", test::EncodeWithQt(picture, "jpg"), "cover.jpg", {}, "0000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(dir / c.File, c.Cover);
        LoadOptions options;
        options.KeepMetadata = true;
        const CoverPicture cover = LoadCover(Q(dir / c.File), options);

        SavePng(cover.Bitmap, Q(dir / "saved.png"), cover.Extras);
        EXPECT_EQ(PhysicalSizeOf(test::ReadBytes(dir / "saved.png")), c.PngPhysicalSize);
        SaveBitmapAsBmp(cover.Bitmap, Q(dir / "saved.bmp"), cover.Extras);
        EXPECT_EQ(BmpPelsPerMetre(test::ReadBytes(dir / "saved.bmp")), c.BmpPelsPerMetre);
        // TIFF output states no density, also where Exiv2 writes metadata into it.
        CoverExtras withMetadata = cover.Extras;
        // Starts from a copy of the cover's extras, so the density is still handed to the TIFF
        // writer and only the metadata is swapped: empty first, then filled. Both passes write the
        // same file, and the check follows each save before the next one replaces it.
        for (const CoverMetadata& metadata : {CoverMetadata{}, test::SomeCoverMetadata()}) {
            withMetadata.Metadata = metadata;
            WriteBitmapToTiff(cover.Bitmap, Q(dir / "saved.tiff"), TiffCompression::Lzw,
                              withMetadata);
            EXPECT_EQ(TiffResolutionTags(dir / "saved.tiff"), "");
        }
    }
}

}  // namespace
}  // namespace lumvault
