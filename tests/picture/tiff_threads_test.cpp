// SPDX-License-Identifier: GPL-2.0-or-later
// Strips compressed on several threads: the file is the one a single thread writes, byte for
// byte, for every codec in colour and in grey, with and without alpha, and a write that fails
// part way is reported as the single-thread writer reports it, without hanging.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <QString>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_saver.h"
#include "picture/tiff/tiff_writer.h"
#include "tests/picture/picture_patterns.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// 1001 x 400 gives five strips, of 87 rows and the last of 52. Noise in the first and the last
// strip, which no codec shrinks (LZW even grows it), and a smooth ramp between, which every codec
// shrinks.
constexpr int kWidth = 1001;
constexpr int kHeight = 400;
constexpr std::uint32_t kSeed = 20261216;

QImage NoiseAndRamp() {
    QImage picture = test::SeededPicture(kWidth, kHeight, kSeed);
    for (int y = 87; y < 4 * 87; ++y) {
        std::uint8_t* row = picture.scanLine(y);
        for (int i = 0; i < 3 * kWidth; ++i) row[i] = static_cast<std::uint8_t>((i / 3 + y) / 4);
    }
    return picture;
}

// A ramp, and noise in the last strip only: PixarLog takes seconds over an alpha channel of noise.
QImage RampAndNoiseAlpha() {
    QImage alpha(kWidth, kHeight, QImage::Format_Alpha8);
    const auto noise = test::SeededBytes(std::size_t{kWidth} * kHeight, kSeed + 1);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = alpha.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            row[x] = y >= 4 * 87 ? noise[std::size_t{kWidth} * y + x]
                                 : static_cast<std::uint8_t>((x + 3 * y) / 8);
        }
    }
    return alpha;
}

// The same in grey.
QImage GreyOf(const QImage& rgb) {
    QImage grey = rgb.copy();
    for (int y = 0; y < grey.height(); ++y) {
        std::uint8_t* p = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x, p += 3) p[1] = p[2] = p[0];
    }
    return grey;
}

// The samples of the whole picture as the file should hold them: RGB or grey, then alpha, row
// after row.
std::vector<std::uint8_t> ExpectedSamples(const QImage& rgb, const QImage& alpha, bool grey) {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const std::uint8_t* pixel = rgb.constScanLine(y) + 3 * x;
            samples.insert(samples.end(), pixel, pixel + (grey ? 1 : 3));
            if (!alpha.isNull()) samples.push_back(alpha.constScanLine(y)[x]);
        }
    }
    return samples;
}

// Every strip decoded by libtiff, joined.
std::vector<std::uint8_t> DecodedSamples(const std::filesystem::path& path) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (tif == nullptr) return {};
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(tif)));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        const tmsize_t size =
            TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
        if (size < 0) break;
        samples.insert(samples.end(), strip.begin(), strip.begin() + size);
    }
    TIFFClose(tif);
    return samples;
}

struct Codec {
    const char* Name;
    TiffCompression Compression;
};
const Codec kCodecs[] = {
    {"none", static_cast<TiffCompression>(-1)}, {"lzw", TiffCompression::Lzw},
    {"deflate", TiffCompression::Deflate},      {"adobe-deflate", TiffCompression::AdobeDeflate},
    {"pixarlog", TiffCompression::PixarLog},
};

TEST(TiffOnThreads, WritesTheFileOneThreadWrites) {
    const test::TempDir dir;
    const QImage colour = NoiseAndRamp();
    const QImage grey = GreyOf(colour);
    const QImage alpha = RampAndNoiseAlpha();
    for (const Codec& codec : kCodecs) {
        for (const bool inGrey : {false, true}) {
            for (const bool withAlpha : {false, true}) {
                const QImage& picture = inGrey ? grey : colour;
                CoverExtras extras;
                extras.IccProfile = QByteArray("not really a colour profile, but kept as it is");
                // Grey pictures are written as grey under a profile for grey alone.
                if (inGrey) extras.IccProfile.replace(16, 4, "GRAY");
                if (withAlpha) extras.Alpha = alpha;
                SCOPED_TRACE(std::string(codec.Name) + (inGrey ? " in grey" : "") +
                             (withAlpha ? " with alpha" : "") + ", seed " + std::to_string(kSeed));
                const auto reference = dir / "one-thread.tiff";
                WriteBitmapToTiffOnThreads(picture, Q(reference), codec.Compression, extras, 1);
                const std::vector<std::uint8_t> expected = test::ReadFileBytes(reference);
                // PixarLog keeps grey exactly only as RGB.
                const bool greySamples = inGrey && codec.Compression != TiffCompression::PixarLog;
                ASSERT_TRUE(DecodedSamples(reference) ==
                            ExpectedSamples(picture, extras.Alpha, greySamples));
                // Two threads keep four strips ahead, fewer than the picture has; three keep
                // six.
                for (const unsigned threads : {2u, 3u}) {
                    SCOPED_TRACE(std::to_string(threads) + " threads");
                    const auto path = dir / "threads.tiff";
                    WriteBitmapToTiffOnThreads(picture, Q(path), codec.Compression, extras,
                                               threads);
                    EXPECT_TRUE(test::ReadFileBytes(path) == expected);
                }
            }
        }
    }
}

// The file may not grow past 300 KiB: the first strip fits, the last does not. Runs in a child
// process so the limit stays there; an alarm turns a hang into a failure.
int SaveUnderAFileSizeLimit(const Codec& codec, unsigned threads,
                            const std::filesystem::path& dir) {
    alarm(60);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{307200, 307200};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    const auto path = dir / "limited.tiff";
    try {
        WriteBitmapToTiffOnThreads(NoiseAndRamp(), Q(path), codec.Compression, {}, threads);
    } catch (const PictureError& e) {
        const std::string prefix = "Failed to write '" + path.string() + "'";
        if (std::string(e.what()).rfind(prefix, 0) != 0) return 11;
        return std::filesystem::exists(path) ? 12 : 0;
    }
    return 13;
}

TEST(TiffOnThreadsDeathTest, ReportsAWriteThatFailsPartWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Codec& codec : {kCodecs[0], kCodecs[2]}) {
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE(std::string(codec.Name) + ", " + std::to_string(threads) + " threads");
            const test::TempDir dir;
            // The child runs this test again up to here with a folder of its own.
            const auto save = [&] { return SaveUnderAFileSizeLimit(codec, threads, dir.Path()); };
            EXPECT_EXIT(std::_Exit(test::RunThenRemove(dir.Path(), save)),
                        ::testing::ExitedWithCode(0), "");
        }
    }
}

}  // namespace
}  // namespace lumvault
