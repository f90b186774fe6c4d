// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG writer: every kind of picture back exactly (colour, grey, alpha, profile, metadata) in
// the colour type that suits it, and IDAT chunks cut as the cover's were.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <cstdint>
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

QImage GreyOf(const QImage& rgb888) {
    QImage grey = rgb888.copy();
    for (int y = 0; y < grey.height(); ++y) {
        std::uint8_t* p = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x, p += 3) p[1] = p[2] = p[0];
    }
    return grey;
}

QImage SeededAlpha(int width, int height) {
    QImage alpha(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* a = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) a[x] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
    }
    return alpha;
}

// A profile for grey: only the header's colour space matters to the writer.
QByteArray GreyProfile() {
    QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    profile.replace(16, 4, "GRAY");
    return profile;
}

// The IHDR chunk's bit depth and colour type.
std::string DepthAndColourType(const QByteArray& png) {
    const std::vector<test::TestChunk> chunks = test::ChunksOf(png);
    if (chunks.empty() || chunks[0].Type != "IHDR" || chunks[0].Data.size() != 13) return "?";
    return std::to_string(static_cast<int>(chunks[0].Data[8])) + "/" +
           std::to_string(static_cast<int>(chunks[0].Data[9]));
}

TEST(SavePng, GivesEveryKindOfPictureBackExactlyInTheColourTypeThatSuitsIt) {
    const test::TempDir dir;
    const QImage colour = test::SeededPicture(300, 41, 5150);
    const QImage grey = GreyOf(colour);
    const QImage alpha = SeededAlpha(300, 41);
    const QByteArray rgbProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const CoverMetadata metadata = test::SomeCoverMetadata();
    const struct {
        const char* Name;
        const QImage& Picture;
        QImage Alpha;
        QByteArray Profile;
        CoverMetadata Metadata;
        const char* DepthAndType;  // IHDR: bits a sample / colour type
    } cases[] = {
        {"colour", colour, {}, {}, {}, "8/2"},
        {"grey", grey, {}, {}, {}, "8/0"},
        {"colour and alpha", colour, alpha, {}, {}, "8/6"},
        {"grey and alpha", grey, alpha, {}, {}, "8/4"},
        {"colour with a profile", colour, {}, rgbProfile, {}, "8/2"},
        {"grey with a grey profile", grey, alpha, GreyProfile(), metadata, "8/4"},
        // Grey samples cannot go with a profile for colours.
        {"grey with a colour profile", grey, {}, rgbProfile, {}, "8/2"},
        {"everything", colour, alpha, rgbProfile, metadata, "8/6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto path = dir / "saved.png";
        CoverExtras extras;
        extras.Alpha = c.Alpha;
        extras.IccProfile = c.Profile;
        extras.Metadata = c.Metadata;
        SavePng(c.Picture, Q(path), extras);
        EXPECT_EQ(DepthAndColourType(test::ReadBytes(path)), c.DepthAndType);

        LoadOptions options;
        options.KeepMetadata = true;
        const CoverPicture back = LoadCover(Q(path), options);
        EXPECT_EQ(test::FirstDifference(back.Bitmap, c.Picture), "");
        EXPECT_EQ(back.Extras.Alpha, c.Alpha);
        EXPECT_EQ(back.Extras.IccProfile, c.Profile);
        EXPECT_EQ(back.Extras.Metadata.Exif, c.Metadata.Exif);
        EXPECT_EQ(back.Extras.Metadata.Xmp, c.Metadata.Xmp);
        EXPECT_FALSE(back.Extras.PaletteCover);
    }
}

std::vector<int> Repeated(int length, int count) {
    return std::vector<int>(static_cast<std::size_t>(count), length);
}

// Whole chunks of the expected length, then one of at most that length.
::testing::AssertionResult CutInto(const std::vector<int>& lengths, int expected) {
    if (lengths.empty()) return ::testing::AssertionFailure() << "no IDAT chunk";
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        if (lengths[i] != expected) {
            return ::testing::AssertionFailure()
                   << "chunk " << i << " of " << lengths.size() << " has " << lengths[i];
        }
    }
    if (lengths.back() < 1 || lengths.back() > expected) {
        return ::testing::AssertionFailure() << "the last chunk has " << lengths.back();
    }
    return ::testing::AssertionSuccess();
}

// Noise packs badly: about 180 KB of IDAT data, many chunks of any usual size.
TEST(SavePng, CutsItsIdatChunksAsTheCoversWereCut) {
    const test::TempDir dir;
    const QImage noise = test::SeededPicture(300, 200, 77);
    const QByteArray qtPng = test::EncodeWithQt(noise, "png");
    ASSERT_GT(qtPng.size(), 150000);
    const struct {
        const char* Name;
        QByteArray Cover;
        const char* File;
        int Expected;  // 0: a single chunk
    } cases[] = {
        {"chunks of 20000", test::WithIdatLengths(qtPng, Repeated(20000, 8)), "cover.png", 20000},
        {"a first chunk of 5000", test::WithIdatLengths(qtPng, {5000, 100000}), "cover.png", 5000},
        {"one chunk", test::WithIdatLengths(qtPng, {}), "cover.png", 0},
        {"Qt's chunks of 8192", qtPng, "cover.png", 8192},
        // A tiny first chunk is not followed down to a file of chunk headers.
        {"a first chunk of 2", test::WithIdatLengths(qtPng, {2}), "cover.png", 1024},
        {"a BMP cover: libpng's default", test::EncodeWithQt(noise, "bmp"), "cover.bmp", 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(dir / c.File, c.Cover);
        LoadOptions options;
        options.KeepMetadata = true;
        CoverPicture cover = LoadCover(Q(dir / c.File), options);
        // The profile and the metadata, put in after the pixels, leave the chunks as they are.
        cover.Extras.IccProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
        cover.Extras.Metadata = test::SomeCoverMetadata();
        const auto path = dir / "saved.png";
        SavePng(cover.Bitmap, Q(path), cover.Extras);

        const std::vector<int> lengths = test::IdatLengths(test::ReadBytes(path));
        if (c.Expected == 0) {
            EXPECT_EQ(lengths.size(), 1u);
        } else {
            EXPECT_TRUE(CutInto(lengths, c.Expected));
        }
        EXPECT_EQ(test::FirstDifference(LoadCoverPicture(Q(path)), noise), "");
    }
}

}  // namespace
}  // namespace lumvault
