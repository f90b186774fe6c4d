// SPDX-License-Identifier: GPL-2.0-or-later
// Grey stays grey: the test of every pixel, and grey TIFF files that come back exactly.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QColorSpace>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/grey_pixels.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "tests/picture/picture_patterns.h"
#include "tests/picture/png_files.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::Q;

// Checks the grey test on pictures in the 24-bit working format and the sample layout
// WriteBitmapToTiff picks from its answer. GreyPicture copies each pixel's first channel over the
// other two; the tests then flip single bits in copies of it to get near misses. For TIFF files
// the tags are read straight through libtiff by SamplesOf, apart from the project's loader, and
// LoadCover then has to give back the same pixels and alpha.
QImage GreyPicture(int width, int height) {
    QImage picture = test::SeededPicture(width, height, 4242);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) p[1] = p[2] = p[0];
    }
    return picture;
}

// Every place of a pixel in a row (inside the blocks of eight and in the rest, at the last
// pixel) and each of its channels; widths whose rows are padded and whose rows are not.
TEST(IsAllGrey, FindsAnyPixelThatIsNotGrey) {
    // A null picture has no pixels that could break the rule, so it counts as grey; its missing
    // format must not lead to the exception other formats get.
    EXPECT_TRUE(IsAllGrey(QImage()));
    // Qt pads rows to a multiple of four bytes: width 8 takes 24 bytes and needs no padding, width
    // 9 takes 27 and is padded to 28. Widths 1 and 7 never fill a block of eight, 9 and 17 leave
    // one pixel over, 31 leaves seven.
    for (const int width : {1, 7, 8, 9, 16, 17, 24, 25, 31}) {
        const QImage grey = GreyPicture(width, 3);
        EXPECT_TRUE(IsAllGrey(grey)) << width;
        for (int x = 0; x < width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                for (const int y : {0, 2}) {
                    QImage changed = grey.copy();
                    std::uint8_t& value = changed.scanLine(y)[3 * x + channel];
                    // The smallest possible difference: one channel is off by one from the other
                    // two.
                    value ^= 1;
                    EXPECT_FALSE(IsAllGrey(changed))
                        << width << " wide, pixel (" << x << ", " << y << "), channel " << channel;
                }
            }
        }
    }
}

// Padding after a row's pixels holds anything.
TEST(IsAllGrey, LooksOnlyAtThePixels) {
    QImage grey = GreyPicture(9, 2);
    // Nine pixels fill bytes 0 to 26, so byte 27 is the first padding byte. Without padding the
    // write below would hit the next row's first pixel instead.
    ASSERT_GT(grey.bytesPerLine(), 27);
    grey.scanLine(0)[27] = 1;
    EXPECT_TRUE(IsAllGrey(grey));
}

TEST(IsAllGrey, TakesOnlyTheWorkingFormat) {
    // The pixels are never set, so the refusal has to come from the format alone.
    EXPECT_THROW(IsAllGrey(QImage(4, 4, QImage::Format_RGB32)), std::invalid_argument);
}

TEST(SavesAsGrey, WantsGreyPixelsAndNoProfileForColours) {
    const QImage grey = GreyPicture(20, 2);
    QImage colour = grey.copy();
    // Byte 59 is 3 * 19 + 2, the last channel of the last pixel in the last row.
    colour.scanLine(1)[59] ^= 1;
    QByteArray greyProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
    // Bytes 16 to 19 of an ICC header name the profile's colour space. The rest stays that of the
    // sRGB profile, so the answer must come from this field; the five bytes of "short" below end
    // before it.
    greyProfile.replace(16, 4, "GRAY");
    const QByteArray rgbProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
    EXPECT_TRUE(SavesAsGrey(grey, {}));
    EXPECT_TRUE(SavesAsGrey(grey, greyProfile));
    EXPECT_FALSE(SavesAsGrey(grey, rgbProfile));
    EXPECT_FALSE(SavesAsGrey(grey, QByteArray("short")));
    EXPECT_FALSE(SavesAsGrey(colour, {}));
}

// The TIFF tags that tell how a pixel is stored. Zeros stand for a tag that was not found, and
// Extra stays 0 without an extra sample.
struct TiffSamples {
    std::uint16_t Photometric = 0, Samples = 0, Bits = 0, Extra = 0;
    bool operator==(const TiffSamples&) const = default;
};

// GoogleTest finds this by its name and prints the fields when a comparison fails.
void PrintTo(const TiffSamples& s, std::ostream* out) {
    *out << "photometric " << s.Photometric << ", " << s.Samples << " samples of " << s.Bits
         << " bits, extra sample kind " << s.Extra;
}

TiffSamples SamplesOf(const std::filesystem::path& path) {
    TiffSamples found;
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    // All zeros match none of the expected layouts, so a file that cannot be opened fails the
    // comparison.
    if (tif == nullptr) return found;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &found.Photometric);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &found.Samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &found.Bits);
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    // This tag gives a count and a pointer to an array that belongs to the open file, so the value
    // is copied out before TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count == 1)
        found.Extra = kinds[0];
    TIFFClose(tif);
    return found;
}

// Every byte value in every compression, with and without alpha; one pixel of colour keeps the
// file in colour. PixarLog keeps grey exactly only as RGB.
TEST(WriteBitmapToTiff, WritesGreyPicturesAsGreyThatComeBackExactly) {
    const test::TempDir dir;
    const QImage grey = GreyPicture(300, 41);
    QImage colour = grey.copy();
    // The very last sample of the picture, so a grey test that stops early would lose this colour.
    colour.scanLine(40)[3 * 299 + 2] ^= 0x80;
    QImage alpha(300, 41, QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x) alpha.scanLine(y)[x] = static_cast<uchar>(x ^ y);
    }
    const struct {
        const char* Name;
        const QImage& Picture;
        QImage Alpha;
        TiffSamples Expected;
    } cases[] = {
        {"grey", grey, {}, {PHOTOMETRIC_MINISBLACK, 1, 8, 0}},
        {"grey and alpha", grey, alpha, {PHOTOMETRIC_MINISBLACK, 2, 8, EXTRASAMPLE_UNASSALPHA}},
        {"colour", colour, {}, {PHOTOMETRIC_RGB, 3, 8, 0}},
        {"colour and alpha", colour, alpha, {PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_UNASSALPHA}},
    };
    for (const int compression : {0, 1, 2, 3, -1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", compression setting " +
                         std::to_string(compression));
            const auto path = dir / "saved.tiff";
            CoverExtras extras;
            extras.Alpha = c.Alpha;
            const auto tiffCompression = static_cast<TiffCompression>(compression);
            WriteBitmapToTiff(c.Picture, Q(path), tiffCompression, extras);
            TiffSamples expected = c.Expected;
            // PixarLog takes the RGB layout even for grey: grey with alpha is expected with 4
            // samples, not 2. The colour cases come out unchanged.
            if (tiffCompression == TiffCompression::PixarLog) {
                expected.Photometric = PHOTOMETRIC_RGB;
                expected.Samples = c.Alpha.isNull() ? 3 : 4;
            }
            EXPECT_EQ(SamplesOf(path), expected);
            const CoverPicture back = LoadCover(Q(path));
            EXPECT_EQ(test::FirstDifference(back.Bitmap, c.Picture), "");
            EXPECT_EQ(back.Extras.Alpha, c.Alpha);
        }
    }
}

}  // namespace
}  // namespace lumvault
