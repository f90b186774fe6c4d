// SPDX-License-Identifier: GPL-2.0-or-later
// Saving: the BMP layout, the TIFF strips and tags as libtiff reads them back, identical pixels
// after a save and a load in every lossless format, the refused formats, and failed saves that
// leave the old file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <QString>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "tests/picture/picture_patterns.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

// Saves pictures through the writers and checks the result from outside: raw bytes for BMP,
// libtiff for TIFF tags and strips, and LoadCoverPicture for the pixels. The kFormats table pairs
// a file name with a save function, and the round-trip and failed-save tests walk it, so an entry
// added there is covered by them all. ErrorOf turns a PictureError into text, and FolderListing
// shows whether a refused or failed save left anything behind. The tests work in temporary folders
// of their own, and the size-limit check runs in a child process because it changes limits of the
// whole process.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of directory_iterator is unspecified, so the names are sorted to compare equal to
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The message of the PictureError that f throws, or "" when it throws none.
template <typename F>
std::string ErrorOf(F f) {
    // Only PictureError is turned into text. Any other exception passes through and fails the
    // calling test, so a wrong exception type is not mistaken for a refusal.
    try {
        f();
    } catch (const PictureError& e) {
        return e.what();
    }
    return {};
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of a long text
    // is not scanned.
    return text.rfind(prefix, 0) == 0;
}

// The expected rows are 262144 / (3 * width) rounded down, but at least 1 and at most the height.
// 640 wide: 262144 / 1920 gives 136. 100 wide gives 873, cut to 100 for the picture 100 high.
// 87381 and 87382 wide lie on both sides of the limit: a row of 262143 bytes still fits, one of
// 262146 does not and yet gets a strip of its own.
TEST(TiffRowsPerStrip, KeepsStripsNearQuarterOfAMebibyte) {
    const struct {
        int Width, Height, Rows;
    } cases[] = {
        {640, 480, 136}, {1920, 1080, 45}, {100, 100, 100}, {100, 1000, 873}, {87381, 5, 1},
        {87382, 5, 1},   {200000, 3, 1},   {43690, 10, 2},  {1, 1, 1},        {1, 100000, 87381},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TiffRowsPerStrip(c.Width, c.Height), c.Rows) << c.Width << " x " << c.Height;
    }
}

// Holds a TIFF open for the length of a scope and closes it at the end. A file that cannot be
// opened leaves a null handle, so tests assert on get() before they ask for a tag.
class TiffReader final {
  public:
    // "c": strips as they are in the file, not chopped into smaller ones for reading.
    explicit TiffReader(const std::filesystem::path& path)
        : tif_(TIFFOpen(path.string().c_str(), "rc")) {}
    ~TiffReader() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    TIFF* get() const { return tif_; }
    // TIFFGetField returns 0 for a tag that is not set, which comes out here as 0xFFFF. That lets
    // a test expect the absence of a tag with the same comparison as a value.
    std::uint16_t U16(ttag_t tag) const {
        std::uint16_t value = 0;
        return TIFFGetField(tif_, tag, &value) ? value : 0xFFFF;
    }
    // Uses 0xFFFFFFFF for a missing tag, as U16 does with 0xFFFF. The variable has to be 32 bits
    // wide because libtiff writes through the pointer without knowing its type.
    std::uint32_t U32(ttag_t tag) const {
        std::uint32_t value = 0;
        return TIFFGetField(tif_, tag, &value) ? value : 0xFFFFFFFF;
    }

  private:
    TIFF* tif_;
};

// Strips as libtiff reads them back from an uncompressed file.
TEST(WriteBitmapToTiff, WritesStripsOfTheRuledRowCount) {
    const test::TempDir dir;
    // The rows add up to the height: three strips of 136 make 408, which leaves 72 for the last
    // one, and 24 strips of 45 make exactly 1080 with no short strip.
    const struct {
        int Width, Height;
        std::vector<int> StripRows;
    } cases[] = {
        {640, 480, {136, 136, 136, 72}},
        {1920, 1080, std::vector<int>(24, 45)},
        {100, 100, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const auto path = dir / "strips.tiff";
        QImage picture(c.Width, c.Height, QImage::Format_RGB888);
        picture.fill(Qt::gray);
        // -1 selects no compression, so the byte counts checked below are the plain size of the
        // pixels.
        WriteBitmapToTiff(picture, Q(path), static_cast<TiffCompression>(-1));
        const TiffReader tiff(path);
        ASSERT_NE(tiff.get(), nullptr);
        EXPECT_EQ(tiff.U32(TIFFTAG_ROWSPERSTRIP), static_cast<std::uint32_t>(c.StripRows[0]));
        // Has to stop the test on a mismatch, since the loop below indexes the byte counts by the
        // expected number of strips.
        ASSERT_EQ(TIFFNumberOfStrips(tiff.get()), c.StripRows.size());
        // libtiff hands out a pointer to its own array, which stays valid only while the reader
        // keeps the file open.
        const std::uint64_t* byteCounts = nullptr;
        ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &byteCounts));
        for (std::size_t s = 0; s < c.StripRows.size(); ++s) {
            // Starting from a 64-bit 3 carries the whole product out in 64 bits. For the first
            // case a full strip is 3 * 640 * 136 = 261120 bytes.
            EXPECT_EQ(byteCounts[s], std::uint64_t{3} * c.Width * c.StripRows[s]) << "strip " << s;
        }
    }
}

TEST(WriteBitmapToTiff, SetsTheTagsOfEachCompression) {
    const test::TempDir dir;
    // The settings are plain numbers cast to the enum, so a change of the enum's values shows up
    // here. Only the LZW case states a predictor, and both -1 and 7 end as compression 1, which is
    // none.
    const struct {
        int Setting;
        std::uint16_t Compression;
        std::uint16_t Predictor;  // 0xFFFF: not in the file
    } cases[] = {
        {0, 5, 2},          {1, 32946, 0xFFFF}, {2, 8, 0xFFFF},
        {3, 32909, 0xFFFF}, {-1, 1, 0xFFFF},    {7, 1, 0xFFFF},
    };
    const QImage picture = test::SeededPicture(57, 31, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(c.Setting));
        const auto path = dir / "tags.tiff";
        WriteBitmapToTiff(picture, Q(path), static_cast<TiffCompression>(c.Setting));
        const TiffReader tiff(path);
        ASSERT_NE(tiff.get(), nullptr);
        EXPECT_EQ(tiff.U32(TIFFTAG_IMAGEWIDTH), 57u);
        EXPECT_EQ(tiff.U32(TIFFTAG_IMAGELENGTH), 31u);
        EXPECT_EQ(tiff.U16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_RGB);
        EXPECT_EQ(tiff.U16(TIFFTAG_SAMPLESPERPIXEL), 3);
        EXPECT_EQ(tiff.U16(TIFFTAG_BITSPERSAMPLE), 8);
        EXPECT_EQ(tiff.U16(TIFFTAG_PLANARCONFIG), PLANARCONFIG_CONTIG);
        EXPECT_EQ(tiff.U16(TIFFTAG_COMPRESSION), c.Compression);
        EXPECT_EQ(tiff.U16(TIFFTAG_PREDICTOR), c.Predictor);
        // A row takes 171 bytes, so the whole picture fits in one strip and the rows per strip
        // equal the height.
        EXPECT_EQ(tiff.U32(TIFFTAG_ROWSPERSTRIP), 31u);
    }
}

// Save is a plain function pointer, so the lambdas in the table must not capture anything.
struct Format {
    const char* Name;
    void (*Save)(const QImage&, const QString&);
};

// Only lossless writers belong here, because the tests that walk the table demand identical
// pixels. The names must differ in nothing but what the format needs, as they also become the file
// names in the test folder.
const Format kFormats[] = {
    {"picture.bmp", [](const QImage& p, const QString& f) { SaveBitmapAsBmp(p, f); }},
    {"lzw.tiff",
     [](const QImage& p, const QString& f) { WriteBitmapToTiff(p, f, TiffCompression::Lzw); }},
    {"deflate.tif",
     [](const QImage& p, const QString& f) { WriteBitmapToTiff(p, f, TiffCompression::Deflate); }},
    {"adobe.tiff",
     [](const QImage& p, const QString& f) {
         WriteBitmapToTiff(p, f, TiffCompression::AdobeDeflate);
     }},
    {"pixarlog.tif",
     [](const QImage& p, const QString& f) { WriteBitmapToTiff(p, f, TiffCompression::PixarLog); }},
    {"plain.tiff",
     [](const QImage& p, const QString& f) {
         WriteBitmapToTiff(p, f, static_cast<TiffCompression>(-1));
     }},
    {"picture.png", [](const QImage& p, const QString& f) { SavePng(p, f); }},
};

// Hidden bits survive: the pictures include every byte value in every channel (PixarLog must
// map each back to itself) and, at 640 x 480, several strips.
TEST(SavedPictures, LoadBackWithIdenticalPixels) {
    const test::TempDir dir;
    const std::uint32_t seed = 20240611;
    // 300 pixels are wide enough for the first row to hold all 256 byte values, 640 x 480 takes
    // four strips, and 1 x 1 is the smallest picture. The second and third use the seed plus 1 and
    // plus 2, while the trace prints the base seed.
    const QImage pictures[] = {test::SeededPicture(300, 41, seed),
                               test::SeededPicture(640, 480, seed + 1),
                               test::SeededPicture(1, 1, seed + 2)};
    for (const Format& format : kFormats) {
        for (const QImage& picture : pictures) {
            SCOPED_TRACE(std::string(format.Name) + " " + std::to_string(picture.width()) + " x " +
                         std::to_string(picture.height()) + ", seed " + std::to_string(seed));
            const auto path = dir / format.Name;
            format.Save(picture, Q(path));
            const QImage loaded = LoadCoverPicture(Q(path));
            // Stops on a size mismatch, since FirstDifference reads the second picture at the
            // coordinates of the first.
            ASSERT_EQ(loaded.size(), picture.size());
            EXPECT_EQ(test::FirstDifference(loaded, picture), "");
        }
    }
}

// A 32-bit picture loses its fourth byte; the alpha is not blended into the colours.
TEST(SavedPictures, DropTheFourthByteOf32BitPictures) {
    const test::TempDir dir;
    const QImage rgb = test::SeededPicture(280, 9, 99);
    QImage argb = rgb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        // The alpha varies along the row: 0 at x = 0, 37 at x = 1, and 259 & 255 = 3 at x = 7.
        // Column 0 is thus fully transparent and would lose its colours if a writer blended. QRgb
        // holds the alpha in its top byte as a number, so the mask works for either byte order.
        for (int x = 0; x < argb.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFF) | ((x * 37u & 255) << 24);
    }
    // The three sources hold the same colours, but RGBX8888 stores red first in memory while the
    // other two are 32-bit numbers, blue first on a little-endian machine. A writer that assumes
    // one channel order fails on the other.
    const QImage sources[] = {rgb.convertToFormat(QImage::Format_RGB32), argb,
                              rgb.convertToFormat(QImage::Format_RGBX8888)};
    for (const Format& format : kFormats) {
        for (const QImage& source : sources) {
            SCOPED_TRACE(std::string(format.Name) + " from format " +
                         std::to_string(source.format()));
            const auto path = dir / format.Name;
            format.Save(source, Q(path));
            EXPECT_EQ(test::FirstDifference(LoadCoverPicture(Q(path)), rgb), "");
        }
    }
}

TEST(WriteBitmapToTiff, RefusesPicturesOfOtherDepths) {
    const test::TempDir dir;
    const auto path = dir / "refused.tiff";
    // A null picture, two with 8 bits, one with 16 and one with 64 bits a pixel. Their pixels are
    // left unset, which does not matter as the refusal rests on the format.
    const QImage pictures[] = {
        QImage(), QImage(4, 4, QImage::Format_Indexed8), QImage(4, 4, QImage::Format_Grayscale8),
        QImage(4, 4, QImage::Format_RGB16), QImage(4, 4, QImage::Format_RGBA64)};
    for (const QImage& picture : pictures) {
        EXPECT_EQ(ErrorOf([&] { WriteBitmapToTiff(picture, Q(path), TiffCompression::Lzw); }),
                  "WriteBitmapToTiff is designed for 24bit and 32bit bitmaps only")
            << "format " << picture.format();
    }
    // All refusals used the same path, so one check at the end shows that none of them left a
    // file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// 24 bits, BITMAPINFOHEADER, uncompressed, rows from the bottom padded to four bytes; the
// pixels per metre of the cover's density, and 0 (unstated) without one whatever Qt gives the
// picture.
TEST(SaveBitmapAsBmp, WritesAnUncompressed24BitFile) {
    const test::TempDir dir;
    QImage picture(3, 2, QImage::Format_RGB888);
    // The first hex digit tells the pixel and the second the channel, so the expected bytes can be
    // read by eye: 434241 is the bottom left pixel with blue first.
    const std::uint8_t top[] = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33};
    const std::uint8_t bottom[] = {0x41, 0x42, 0x43, 0x51, 0x52, 0x53, 0x61, 0x62, 0x63};
    std::memcpy(picture.scanLine(0), top, sizeof top);
    std::memcpy(picture.scanLine(1), bottom, sizeof bottom);
    // A density on the picture itself that must not reach the file. 3000 would show as B80B0000,
    // which none of the cases expects.
    picture.setDotsPerMeterX(3000);
    picture.setDotsPerMeterY(3000);
    const struct {
        std::optional<PixelDensity> Density;
        const char* PelsPerMetre;
    } cases[] = {
        {PixelDensity{2835, 2835, true}, "130B0000130B0000"},
        {PixelDensity{3780, 1890, true}, "C40E000062070000"},
        {std::nullopt, "0000000000000000"},
        {PixelDensity{2, 1, false}, "0000000000000000"},  // only the pixels' shape
        {PixelDensity{0x80000000u, 2835, true}, "00000000130B0000"},
    };
    for (const auto& c : cases) {
        CoverExtras extras;
        extras.Density = c.Density;
        SaveBitmapAsBmp(picture, Q(dir / "small.bmp"), extras);
        // The size 0x4E is 78: 54 bytes of headers, which is also the pixel offset 0x36, and 24
        // bytes of pixels (0x18). A row of three pixels takes 9 bytes and is padded with three
        // zeros to 12.
        EXPECT_EQ(test::ToHex(test::ReadFileBytes(dir / "small.bmp")),
                  "424D4E000000000000003600000028000000030000000200000001001800000000001800"
                  "0000" +
                      std::string(c.PelsPerMetre) +
                      "0000000000000000"
                      "434241535251636261000000"
                      "131211232221333231000000");
    }
}

TEST(SavePictureByExtension, ChoosesTheWriterByTheLowerCaseExtension) {
    const test::TempDir dir;
    const QImage picture = test::SeededPicture(20, 10, 3);
    const struct {
        const char* Name;
        const char* Magic;
    } cases[] = {
        {"a.bmp", "424D"},      {"b.BMP", "424D"},     {"c.tif", "49492A00"},
        {"d.TIFF", "49492A00"}, {"e.PNG", "89504E47"},
    };
    for (const auto& c : cases) {
        SavePictureByExtension(picture, Q(dir / c.Name), TiffCompression::Deflate);
        const auto bytes = test::ReadFileBytes(dir / c.Name);
        const std::string magic = c.Magic;
        // Two hex digits stand for one byte, so half the length of the text is the number of
        // leading bytes compared.
        EXPECT_EQ(test::ToHex(bytes.data(), magic.size() / 2), magic) << c.Name;
    }
}

TEST(SavePictureByExtension, RefusesOtherFormatsBeforeWriting) {
    const test::TempDir dir;
    const QImage picture = test::SeededPicture(20, 10, 4);
    // An existing file under a refused name, so that the test also shows a refusal neither empties
    // nor replaces it.
    test::WriteFileBytes(dir / "old.jpg", {'o', 'l', 'd'});
    // Includes a name with no extension and one where a supported extension is not the last, since
    // only the last one counts.
    for (const char* name : {"old.jpg", "new.jpeg", "new.gif", "new.avif", "new", "new.bmp.x"}) {
        const auto path = dir / name;
        const std::string error =
            ErrorOf([&] { SavePictureByExtension(picture, Q(path), TiffCompression::Lzw); });
        EXPECT_NE(error.find(path.string()), std::string::npos) << name << ": " << error;
    }
    // The whole listing is compared, so a temporary file left behind would fail the test just as a
    // new picture would.
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{"old.jpg"});
    EXPECT_EQ(test::ReadFileBytes(dir / "old.jpg"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(SavePictureByExtension, ReportsAFolderThatCannotBeWritten) {
    const test::TempDir dir;
    const QImage picture = test::SeededPicture(20, 10, 5);
    for (const char* name : {"missing/a.bmp", "missing/a.tiff", "missing/a.png"}) {
        const auto path = dir / name;
        const std::string error =
            ErrorOf([&] { SavePictureByExtension(picture, Q(path), TiffCompression::Lzw); });
        EXPECT_TRUE(StartsWith(error, "Unable to create file '" + path.string() + "'")) << error;
    }
    // The missing parent folder must not have been created on the way to the error.
    EXPECT_TRUE(FolderListing(dir.Path()).empty());
}

TEST(TiffCompressionFromName, KnowsTheCommandLineNames) {
    EXPECT_EQ(TiffCompressionFromName("lzw"), TiffCompression::Lzw);
    EXPECT_EQ(TiffCompressionFromName("deflate"), TiffCompression::Deflate);
    EXPECT_EQ(TiffCompressionFromName("adobe-deflate"), TiffCompression::AdobeDeflate);
    EXPECT_EQ(TiffCompressionFromName("pixarlog"), TiffCompression::PixarLog);
    EXPECT_EQ(TiffCompressionFromName("LZW"), TiffCompression::Lzw);
    // Apart from letter case a name has to match exactly: a trailing space, an underscore for the
    // hyphen or a shortened name gives no value, and neither does the empty text.
    for (const char* name : {"", "zip", "adobe", "adobe_deflate", "lzw ", "pixar", "none"}) {
        EXPECT_EQ(TiffCompressionFromName(name), std::nullopt) << name;
    }
}

// Writing stops half way (the process may not grow a file beyond 16 KiB): the save fails with
// "Failed to write", the old file keeps its bytes, and no temporary file is left. Runs in a
// child process so the limit stays there.
int SaveUnderAFileSizeLimit(const Format& format, const std::filesystem::path& dir) {
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the saver can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16384, 16384};
    // The return values 10 to 13 become the exit code of the child, so a failure tells which step
    // went wrong.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    const auto path = dir / format.Name;
    const std::string error =
        ErrorOf([&] { format.Save(test::SeededPicture(640, 480, 11), Q(path)); });
    if (!StartsWith(error, "Failed to write '" + path.string() + "'")) return 11;
    if (test::ReadFileBytes(path) != std::vector<std::uint8_t>{'o', 'l', 'd'}) return 12;
    if (FolderListing(dir) != std::vector<std::string>{format.Name}) return 13;
    return 0;
}

TEST(FailedSaveDeathTest, LeavesTheOldFileAndNoTemporaryFile) {
    // This style starts the test program afresh for the child instead of going on from a bare
    // fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.Name);
        const test::TempDir dir;
        test::WriteFileBytes(dir / format.Name, {'o', 'l', 'd'});
        // The child runs this test again up to here with a folder of its own.
        const auto save = [&] { return SaveUnderAFileSizeLimit(format, dir.Path()); };
        // _Exit ends the child without running destructors, so dir is not destroyed there; that is
        // why its folder is handed to RunThenRemove together with the save. The exit code has to
        // be 0, the value returned when all checks pass.
        EXPECT_EXIT(std::_Exit(test::RunThenRemove(dir.Path(), save)), ::testing::ExitedWithCode(0),
                    "");
    }
}

}  // namespace
}  // namespace lumvault
