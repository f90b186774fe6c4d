// SPDX-License-Identifier: GPL-2.0-or-later
// What a cover holds beside its colours passes through a hide: covers with an alpha channel, an
// ICC profile and each of the eight orientations, written here by their own libraries, go
// through PNG, TIFF, WebP and BMP output. The hidden file comes back byte for byte; the alpha
// channel and the profile come back exactly where the output can hold them; the picture stands
// upright and the output carries no orientation tag.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QBuffer>
#include <QColorSpace>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstring>
#include <string>
#include <vector>

#include "container/hidden_file.h"
#include "picture/cover_metadata.h"
#include "picture/picture_file.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "picture/raster/webp_file.h"
#include "tests/integration/gui_application.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

constexpr int kWidth = 37;  // not square, so a picture turned a quarter shows
constexpr int kHeight = 23;

// Smooth enough for JPEG, and every mirror or turn of it is far from it.
QImage UprightColours() {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(6 * x);
            p[1] = static_cast<std::uint8_t>(10 * y);
            p[2] = static_cast<std::uint8_t>(200 - 2 * x - 3 * y);
        }
    }
    return image;
}

// Every kind of value: fully transparent (over colours that still carry bits), partly
// transparent and opaque.
QImage UprightAlpha() {
    QImage alpha(kWidth, kHeight, QImage::Format_Alpha8);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* a = alpha.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const int v = (x * 7 + y * 3) % 11;
            a[x] = static_cast<std::uint8_t>(v == 0 ? 0 : v >= 8 ? 255 : v * 31);
        }
    }
    return alpha;
}

QByteArray Profile() {
    return QColorSpace(QColorSpace::DisplayP3).iccProfile();
}

// The stored picture that a viewer shows upright as `upright` under the orientation tag, from
// TIFF 6.0's words: the tag names the visual sides of stored row 0 and stored column 0.
QImage Stored(const QImage& upright, int orientation) {
    if (orientation == 1) return upright;
    const int w = upright.width();
    const int h = upright.height();
    const bool rowsAreColumns = orientation >= 5;
    QImage stored(rowsAreColumns ? h : w, rowsAreColumns ? w : h, upright.format());
    const int bytes = upright.depth() / 8;
    // For orientations 1-4, row 0 is the top (1, 2) or bottom (3, 4) and column 0 the left
    // (1, 4) or right (2, 3); for 5-8, row 0 is the left (5, 8) or right (6, 7) and column 0
    // the top (5, 6) or bottom (7, 8).
    const bool rowFromFar =
        orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
    const bool columnFromFar =
        orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    for (int r = 0; r < stored.height(); ++r) {
        for (int c = 0; c < stored.width(); ++c) {
            int x = 0;
            int y = 0;
            if (!rowsAreColumns) {
                y = rowFromFar ? h - 1 - r : r;
                x = columnFromFar ? w - 1 - c : c;
            } else {
                x = rowFromFar ? w - 1 - r : r;
                y = columnFromFar ? h - 1 - c : c;
            }
            std::memcpy(stored.scanLine(r) + c * bytes, upright.constScanLine(y) + x * bytes,
                        bytes);
        }
    }
    return stored;
}

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    test::WriteFileBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

QImage ArgbOf(const QImage& rgb, const QImage& alpha) {
    QImage argb(rgb.size(), QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const std::uint8_t* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3) {
            argb.setPixel(x, y, qRgba(p[0], p[1], p[2], alpha.constScanLine(y)[x]));
        }
    }
    return argb;
}

QByteArray EncodeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// Qt writes the iCCP chunk from the profile the colour space was made of.
void WritePng(const std::filesystem::path& path) {
    QImage argb = ArgbOf(UprightColours(), UprightAlpha());
    argb.setColorSpace(QColorSpace::fromIccProfile(Profile()));
    WriteBytes(path, EncodeWithQt(argb, "png"));
}

void Put(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>(value >> (8 * i)));
}

// A 32-bit BMP with a BITMAPV4HEADER whose masks include alpha, rows from the bottom.
void WriteBmp32(const std::filesystem::path& path) {
    const QImage rgb = UprightColours();
    const QImage alpha = UprightAlpha();
    constexpr std::uint32_t kHeaders = 14 + 108;
    QByteArray bmp("BM");
    Put(bmp, kHeaders + 4 * kWidth * kHeight, 4);
    Put(bmp, 0, 4);
    Put(bmp, kHeaders, 4);
    Put(bmp, 108, 4);
    Put(bmp, kWidth, 4);
    Put(bmp, kHeight, 4);
    Put(bmp, 1, 2);
    Put(bmp, 32, 2);
    Put(bmp, 3, 4);  // BI_BITFIELDS
    Put(bmp, 4 * kWidth * kHeight, 4);
    Put(bmp, 2835, 4);
    Put(bmp, 2835, 4);
    Put(bmp, 0, 4);
    Put(bmp, 0, 4);
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
        Put(bmp, mask, 4);
    }
    Put(bmp, 0x73524742, 4);  // 'sRGB'
    bmp.append(48, '\0');     // end points and gamma, unused
    for (int y = kHeight - 1; y >= 0; --y) {
        const std::uint8_t* p = rgb.constScanLine(y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            Put(bmp,
                std::uint32_t{alpha.constScanLine(y)[x]} << 24 | std::uint32_t{p[0]} << 16 |
                    std::uint32_t{p[1]} << 8 | p[2],
                4);
        }
    }
    WriteBytes(path, bmp);
}

void WriteWebp(const std::filesystem::path& path) {
    WriteBytes(path, EncodeLosslessWebp(UprightColours(), UprightAlpha(), Profile()));
}

// RGBA with unassociated alpha, the rows stored for the orientation tag.
void WriteTiff(const std::filesystem::path& path, int orientation) {
    const QImage rgb = Stored(UprightColours(), orientation);
    const QImage alpha = Stored(UprightAlpha(), orientation);
    TIFF* tif = TIFFOpen(path.string().c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    const QByteArray profile = Profile();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 5);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()),
                 profile.constData());
    std::vector<std::uint8_t> row(4 * static_cast<std::size_t>(rgb.width()));
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            std::memcpy(&row[4 * x], rgb.constScanLine(y) + 3 * x, 3);
            row[4 * x + 3] = alpha.constScanLine(y)[x];
        }
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    TIFFClose(tif);
}

// Qt's JPEG writer, then an EXIF segment holding only the orientation and the profile in one
// APP2 segment, put right after the start-of-image marker.
void WriteJpeg(const std::filesystem::path& path, int orientation) {
    const QByteArray plain = EncodeWithQt(Stored(UprightColours(), orientation), "jpeg");
    QByteArray exif("Exif\0\0II*\0", 10);
    Put(exif, 8, 4);  // the first directory
    Put(exif, 1, 2);  // one entry
    Put(exif, 274, 2);
    Put(exif, 3, 2);  // SHORT
    Put(exif, 1, 4);
    Put(exif, static_cast<std::uint32_t>(orientation), 4);
    Put(exif, 0, 4);  // no next directory
    QByteArray icc("ICC_PROFILE\0\x01\x01", 14);
    icc.append(Profile());
    QByteArray jpeg = plain.left(2);
    for (const auto& [marker, payload] : {std::pair{'\xE1', exif}, std::pair{'\xE2', icc}}) {
        jpeg.append('\xFF');
        jpeg.append(marker);
        const int length = static_cast<int>(payload.size()) + 2;
        jpeg.append(static_cast<char>(length >> 8));
        jpeg.append(static_cast<char>(length & 0xFF));
        jpeg.append(payload);
    }
    jpeg.append(plain.mid(2));
    WriteBytes(path, jpeg);
}

struct Cover {
    std::string Name;
    int Orientation;
    bool HasAlpha;
    bool Lossy;
};

void PrintTo(const Cover& cover, std::ostream* out) {
    *out << cover.Name << " orientation " << cover.Orientation;
}

std::vector<Cover> Covers() {
    std::vector<Cover> covers = {
        {"png", 1, true, false}, {"bmp", 1, true, false}, {"webp", 1, true, false}};
    for (int n = 1; n <= 8; ++n) covers.push_back({"tiff", n, true, false});
    for (int n = 1; n <= 8; ++n) covers.push_back({"jpg", n, false, true});
    return covers;
}

std::filesystem::path MakeCover(const test::TempDir& dir, const Cover& cover) {
    const auto path = dir / ("cover" + std::to_string(cover.Orientation) + "." + cover.Name);
    if (cover.Name == "png") WritePng(path);
    if (cover.Name == "bmp") WriteBmp32(path);
    if (cover.Name == "webp") WriteWebp(path);
    if (cover.Name == "tiff") WriteTiff(path, cover.Orientation);
    if (cover.Name == "jpg") WriteJpeg(path, cover.Orientation);
    return path;
}

double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < 3 * a.width(); ++x) {
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

bool SameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), a.width() * a.depth() / 8) != 0) {
            return false;
        }
    }
    return true;
}

std::uint32_t TiffOrientationTag(const std::filesystem::path& path) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (tif == nullptr) return 0xFFFF'FFFF;
    std::uint16_t orientation = 0;
    const bool present = TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) != 0;
    TIFFClose(tif);
    return present ? orientation : 0;
}

class CoverKeeping : public ::testing::TestWithParam<Cover> {};

TEST_P(CoverKeeping, ThroughEveryOutputFormat) {
    test::EnsureApplication();
    const Cover& c = GetParam();
    const test::TempDir dir;
    const auto plain = test::SeededBytes(300, 2026);
    test::WriteFileBytes(dir / "secret.txt", plain);
    ContainerSettings settings;
    TCipherManager hider;
    const PreparedContainer prepared =
        PrepareContainer((dir / "secret.txt").string(), "pass word", settings, hider);

    const CoverPicture loaded = LoadCover(Q(MakeCover(dir, c)));
    ASSERT_EQ(loaded.Bitmap.format(), QImage::Format_RGB888);
    ASSERT_EQ(loaded.Bitmap.size(), QSize(kWidth, kHeight)) << "not upright";
    if (c.Lossy) {
        EXPECT_LT(MeanDifference(loaded.Bitmap, UprightColours()), 3.0) << "not upright";
    } else {
        EXPECT_TRUE(SameBytes(loaded.Bitmap, UprightColours()));
    }
    EXPECT_EQ(loaded.Extras.Alpha.isNull(), !c.HasAlpha);
    if (c.HasAlpha) {
        EXPECT_TRUE(SameBytes(loaded.Extras.Alpha, UprightAlpha()));
    }
    EXPECT_EQ(loaded.Extras.IccProfile, c.Name == "bmp" ? QByteArray() : Profile());
    EXPECT_TRUE(loaded.Extras.Metadata.IsEmpty());

    QImage hidden = loaded.Bitmap;
    EmbedContainer(RowsOf(hidden), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);

    for (const std::string output : {"png", "tiff", "webp", "bmp"}) {
        SCOPED_TRACE(output);
        const auto path = dir / ("hidden." + output);
        SavePictureByExtension(hidden, Q(path), TiffCompression::Lzw, loaded.Extras);
        const CoverPicture back = LoadCover(Q(path));
        EXPECT_TRUE(SameBytes(back.Bitmap, hidden));

        const bool keeps = output != "bmp";
        EXPECT_EQ(back.Extras.Alpha.isNull(), !(keeps && c.HasAlpha));
        if (keeps && c.HasAlpha) {
            EXPECT_TRUE(SameBytes(back.Extras.Alpha, UprightAlpha()));
        }
        EXPECT_EQ(back.Extras.IccProfile, keeps ? loaded.Extras.IccProfile : QByteArray());

        // Upright, with no tag that would turn it again.
        if (output == "tiff") {
            EXPECT_EQ(TiffOrientationTag(path), 0u);
        }
        EXPECT_TRUE(ReadCoverMetadata(ReadPictureFile(Q(path)), Q(path)).IsEmpty());

        const auto found = FindContainer(RowsOf(back.Bitmap), settings);
        ASSERT_TRUE(found.has_value());
        TCipherManager revealer;
        const DecodedFile decoded = DecodeContainer(*found, "pass word", settings, revealer);
        EXPECT_EQ(decoded.Check, CheckResult::Verified);
        EXPECT_EQ(decoded.Plain, plain);
    }
}

std::string CoverName(const ::testing::TestParamInfo<Cover>& info) {
    return info.param.Name + "_orientation" + std::to_string(info.param.Orientation);
}

INSTANTIATE_TEST_SUITE_P(Covers, CoverKeeping, ::testing::ValuesIn(Covers()), CoverName);

}  // namespace
}  // namespace lumvault
