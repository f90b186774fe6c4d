// SPDX-License-Identifier: GPL-2.0-or-later
// Small files that claim huge pictures are refused before the memory for the pixels is taken,
// with a message naming the file; among them the inputs the fuzz targets found.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_loader.h"
#include "picture/tiff/tiff_parts_copy.h"
#include "tests/support/hex.h"
#include "tests/support/rgb_tiff.h"

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// An uncompressed RGB TIFF of one strip whose tags claim width x height pixels, the strip
// stripBytes long (by default a whole row's).
Bytes ClaimingTiff(std::uint32_t width, std::uint32_t height, std::uint32_t stripBytes = 0) {
    struct Tag {
        std::uint16_t Id, Type;
        std::uint32_t Value;
    };
    const std::vector<Tag> tags = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8},
        {259, 3, 1},     {262, 3, 2},      {273, 4, 200},
        {277, 3, 3},     {278, 4, height}, {279, 4, stripBytes != 0 ? stripBytes : width * 3},
        {284, 3, 1}};
    Bytes b(260, 0);
    b[0] = b[1] = 'I';
    Put16(b, 2, 42);
    Put32(b, 4, 8);
    Put16(b, 8, static_cast<std::uint32_t>(tags.size()));
    std::size_t at = 10;
    for (const Tag& t : tags) {
        Put16(b, at, t.Id);
        Put16(b, at + 2, t.Type);
        Put32(b, at + 4, 1);
        Put32(b, at + 8, t.Value);
        at += 12;
    }
    return b;
}

// An RLE8 BMP whose pixel data is only the end-of-picture mark.
Bytes ClaimingRleBmp(std::int32_t width, std::int32_t height) {
    Bytes b(14 + 40 + 4 * 256 + 2, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, 14 + 40 + 4 * 256);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 30, 1);  // RLE8
    b[b.size() - 2] = 0;
    b[b.size() - 1] = 1;
    return b;
}

std::string LoadError(const fs::path& path) {
    try {
        LoadCoverPicture(QString::fromStdString(path.string()));
    } catch (const PictureError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(HostilePictures, SmallFilesClaimingHugePicturesAreRefusedUpFront) {
    const test::TempDir dir;
    const struct {
        const char* Name;
        Bytes Content;
    } cases[] = {
        {"claims_400_megapixels.tif", ClaimingTiff(20000, 20000)},
        {"claims_100_megapixels.tif", ClaimingTiff(10000, 10000)},
        {"claims_100_megapixels.bmp", ClaimingRleBmp(10000, 10000)},
        {"claims_100_megapixels_top_down.bmp", ClaimingRleBmp(10000, -10000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = dir / c.Name;
        test::WriteFileBytes(path, c.Content);
        const std::string message = LoadError(path);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find("claims"), std::string::npos) << message;
    }
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes Encoded(const QImage& image, const char* format, int quality, bool progressive = false) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format;
    return Bytes(data.begin(), data.end());
}

// A small JPEG whose frame header claims width x height, with comment segments after its start
// until the file is fileBytes long.
Bytes PaddedJpeg(bool progressive, std::uint16_t width, std::uint16_t height,
                 std::size_t fileBytes) {
    QImage grey(16, 16, QImage::Format_RGB888);
    grey.fill(Qt::gray);
    Bytes jpeg = Encoded(grey, "jpeg", 75, progressive);
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    Bytes padding;
    // Each segment: its marker, then a length that counts itself.
    while (jpeg.size() + padding.size() + 4 <= fileBytes) {
        const std::size_t length =
            std::min<std::size_t>(0xFFFF, fileBytes - jpeg.size() - padding.size() - 2);
        const Bytes comment = {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8),
                               static_cast<std::uint8_t>(length)};
        padding.insert(padding.end(), comment.begin(), comment.end());
        padding.resize(padding.size() + length - 2, 'x');
    }
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
    return jpeg;
}

// A small one-bit PNG whose header claims side x side, with a text chunk padding the file to
// fileBytes.
Bytes PaddedPng(std::uint32_t side, std::size_t fileBytes) {
    QImage mono(64, 64, QImage::Format_Mono);
    mono.fill(0);
    Bytes png = Encoded(mono, "png", 0);
    PutBig32(png, 16, side);  // IHDR: length, type, then width and height
    PutBig32(png, 20, side);
    PutBig32(png, 29, Crc32(png.data() + 12, 17));
    const std::size_t length = fileBytes - png.size() - 12;
    Bytes chunk(12 + length, 'x');
    PutBig32(chunk, 0, static_cast<std::uint32_t>(length));
    std::memcpy(chunk.data() + 4, "tEXt", 4);
    chunk[8 + 7] = 0;  // the keyword's end
    PutBig32(chunk, 8 + length, Crc32(chunk.data() + 4, 4 + length));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after IHDR
    return png;
}

// A small lossless WebP whose VP8L header claims side x side, with an unknown chunk padding the
// file to fileBytes.
Bytes PaddedWebp(std::uint32_t side, std::size_t fileBytes) {
    QImage grey(16, 16, QImage::Format_RGB888);
    grey.fill(Qt::gray);
    Bytes webp = Encoded(grey, "webp", 100);
    EXPECT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8L");
    // After the signature byte: 14 bits of width - 1, 14 of height - 1, alpha and version.
    const std::uint32_t bits = (side - 1) | (side - 1) << 14 | (webp[21 + 3] & 0xF0u) << 24;
    Put32(webp, 21, bits);
    const std::size_t length = (fileBytes - webp.size() - 8) & ~std::size_t{1};
    Bytes chunk(8 + length, 0);
    std::memcpy(chunk.data(), "PADD", 4);
    Put32(chunk, 4, static_cast<std::uint32_t>(length));
    webp.insert(webp.end(), chunk.begin(), chunk.end());
    Put32(webp, 4, static_cast<std::uint32_t>(webp.size() - 8));
    return webp;
}

Bytes PaddedTiff(std::uint32_t side, std::size_t fileBytes) {
    Bytes tiff = ClaimingTiff(side, side, 16);
    tiff.resize(fileBytes, 0);
    return tiff;
}

// Files under 100 KB of comments, unknown chunks or padding around a few bytes of picture,
// claiming pictures that would cost a minute and gigabytes to decode: only the bytes that can
// carry pixels count for the claim.
TEST(HostilePictures, PaddingIsNoPictureData) {
    constexpr std::size_t kFileBytes = 99 * 1024;
    const test::TempDir dir;
    const struct {
        const char* Name;
        Bytes Content;
    } cases[] = {
        {"baseline_20000.jpg", PaddedJpeg(false, 20000, 20000, kFileBytes)},
        {"progressive_20000.jpg", PaddedJpeg(true, 20000, 20000, kFileBytes)},
        {"mono_20000.png", PaddedPng(20000, kFileBytes)},
        {"lossless_16383.webp", PaddedWebp(16383, kFileBytes)},
        {"strip_20000.tif", PaddedTiff(20000, kFileBytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LE(c.Content.size(), kFileBytes);
        const fs::path path = dir / c.Name;
        test::WriteFileBytes(path, c.Content);
        const std::string message = LoadError(path);
        EXPECT_NE(message.find("claims"), std::string::npos) << message;
        EXPECT_NE(message.find("bytes of picture data"), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
}

TEST(HostilePictures, ASmallClaimWithinTheFloorStillDecodes) {
    // 3000 x 2000 is within what any file may claim: the blank RLE picture loads.
    const test::TempDir dir;
    const fs::path path = dir / "blank.bmp";
    test::WriteFileBytes(path, ClaimingRleBmp(3000, 2000));
    const QImage picture = LoadCoverPicture(QString::fromStdString(path.string()));
    EXPECT_EQ(picture.width(), 3000);
    EXPECT_EQ(picture.height(), 2000);
}

TEST(HostilePictures, AMetafileClaimingHugeRecordsIsRefused) {
    // Found by fuzz_picture_wmf: a header whose largest record is 3.6 GB made libwmf ask for it.
    const fs::path finding = fs::path(LUMVAULT_TEST_DATA_DIR) / ".." / "fuzz" / "regressions" /
                             "picture_wmf" / "huge_largest_record.wmf";
    ASSERT_TRUE(fs::exists(finding));
    const test::TempDir dir;
    const fs::path path = dir / "finding.wmf";
    fs::copy_file(finding, path);
    const std::string message = LoadError(path);
    EXPECT_NE(message.find("claims records"), std::string::npos) << message;
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
}

// Small files that would cost seconds of work or gigabytes of memory to decode, each kept in the
// fuzz regressions (tests/fuzz/hostile/ has the scripts that make them), end in the error that
// names their fault.
TEST(HostilePictures, CostlyClaimsEndInTheirError) {
    const struct {
        const char* Target;
        const char* Name;
        const char* Message;
    } cases[] = {
        // 4000 x 4000, one AC refinement scan repeated to 1000 scans.
        {"picture_jpeg", "progressive_1000_scans.jpg", "scans pass over its blocks"},
        // An RLE8 bitmap of 20000 x 20000 in a STRETCHDIB record of a 400 x 300 page.
        {"picture_wmf", "stretchdib_rle8_20000.wmf", "bitmaps claim 400000000 pixels"},
        // The same bitmap in a STRETCHDIBITS record.
        {"picture_emf", "stretchdibits_rle8_20000.emf", "bitmaps claim 400000000 pixels"},
        // 111 KB of comment under a frame of 20000 x 20000 pixels.
        {"picture_emf", "frame_20000_in_111k.emf", "claims 20000 x 20000 pixels"},
    };
    const test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path input =
            fs::path(LUMVAULT_TEST_DATA_DIR) / ".." / "fuzz" / "regressions" / c.Target / c.Name;
        ASSERT_TRUE(fs::exists(input));
        const fs::path path = dir / c.Name;
        fs::copy_file(input, path);
        const std::string message = LoadError(path);
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
}

// A small picture of uncompressed 16 x 16 tiles, its file padded to 3 GB (sparse, so the disk
// holds only the picture): the reader copies only what decoding needs, not the whole file.
TEST(HostilePictures, AnUncompressedTiledTiffPaddedToGigabytesLoadsItsPicture) {
    const test::TempDir dir;
    const fs::path path = dir / "padded.tif";
    constexpr std::uint32_t kSide = 64;
    constexpr std::uint32_t kTile = 16;
    TIFF* tif = test::OpenRgbTiff(path.string(), kSide, kSide, COMPRESSION_NONE);
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    std::vector<std::uint8_t> tile(3 * kTile * kTile);
    for (std::uint32_t ty = 0; ty < kSide; ty += kTile) {
        for (std::uint32_t tx = 0; tx < kSide; tx += kTile) {
            for (std::uint32_t i = 0; i < kTile * kTile; ++i) {
                tile[3 * i] = static_cast<std::uint8_t>(tx + i % kTile);
                tile[3 * i + 1] = static_cast<std::uint8_t>(ty + i / kTile);
                tile[3 * i + 2] = 7;
            }
            ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
        }
    }
    TIFFClose(tif);
    fs::resize_file(path, std::uint64_t{3} << 30);

    const QImage picture = LoadCoverPicture(QString::fromStdString(path.string()));
    ASSERT_EQ(picture.width(), int{kSide});
    ASSERT_EQ(picture.height(), int{kSide});
    for (int y = 0; y < int{kSide}; ++y) {
        for (int x = 0; x < int{kSide}; ++x) {
            ASSERT_EQ(picture.pixel(x, y), qRgb(x, y, 7)) << x << ", " << y;
        }
    }
}

// A 32 x 32 grey picture of uncompressed 16 x 16 tiles whose tiles lie far into a sparse file
// (3.75 GB in): the copy the reader decodes from holds what it reads, not the gigabytes before
// the tiles, so a limit on address space does not refuse the picture.
TEST(HostilePictures, TilesGigabytesIntoAFileCostWhatIsRead) {
    constexpr std::uint32_t kSide = 32;
    constexpr std::uint32_t kTile = 16;
    constexpr std::uint32_t kTileBytes = kTile * kTile;
    constexpr std::uint32_t kFar = 0xF0000000U;
    constexpr std::uint32_t kTables = 8 + 2 + 9 * 12 + 4;
    struct Tag {
        std::uint16_t Id, Type;
        std::uint32_t Count, Value;
    };
    const std::vector<Tag> tags = {
        {256, 4, 1, kSide}, {257, 4, 1, kSide},   {258, 3, 1, 8},
        {259, 3, 1, 1},     {262, 3, 1, 1},       {322, 4, 1, kTile},
        {323, 4, 1, kTile}, {324, 4, 4, kTables}, {325, 4, 4, kTables + 16}};
    Bytes head(kTables + 32, 0);
    head[0] = head[1] = 'I';
    Put16(head, 2, 42);
    Put32(head, 4, 8);
    Put16(head, 8, static_cast<std::uint32_t>(tags.size()));
    for (std::size_t t = 0; t < tags.size(); ++t) {
        Put16(head, 10 + 12 * t, tags[t].Id);
        Put16(head, 12 + 12 * t, tags[t].Type);
        Put32(head, 14 + 12 * t, tags[t].Count);
        Put32(head, 18 + 12 * t, tags[t].Value);
    }
    Bytes tiles(4 * kTileBytes);
    for (std::uint32_t t = 0; t < 4; ++t) {
        Put32(head, kTables + 4 * t, kFar + t * kTileBytes);
        Put32(head, kTables + 16 + 4 * t, kTileBytes);
        for (std::uint32_t i = 0; i < kTileBytes; ++i) {
            const std::uint32_t x = (t % 2) * kTile + i % kTile;
            const std::uint32_t y = (t / 2) * kTile + i / kTile;
            tiles[t * kTileBytes + i] = static_cast<std::uint8_t>(x + 3 * y);
        }
    }
    const test::TempDir dir;
    const fs::path path = dir / "far.tif";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()),
                  static_cast<std::streamsize>(head.size()));
        out.seekp(kFar);
        out.write(reinterpret_cast<const char*>(tiles.data()),
                  static_cast<std::streamsize>(tiles.size()));
        ASSERT_TRUE(out.good());
    }

    TIFF* tif = TIFFOpen(path.c_str(), "rm");
    ASSERT_NE(tif, nullptr);
    std::uint64_t copied = 0;
    {
        TiffPartsCopy copy(tif, QString::fromStdString(path.string()), std::uint64_t{1} << 20);
        copied = copy.Size();
    }
    TIFFClose(tif);
    EXPECT_LT(copied, std::uint64_t{4096});

    const QImage picture = LoadCoverPicture(QString::fromStdString(path.string()));
    ASSERT_EQ(picture.width(), int{kSide});
    ASSERT_EQ(picture.height(), int{kSide});
    for (int y = 0; y < int{kSide}; ++y) {
        for (int x = 0; x < int{kSide}; ++x) {
            const int grey = (x + 3 * y) & 0xFF;
            ASSERT_EQ(picture.pixel(x, y), qRgb(grey, grey, grey)) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace lumvault::faults
