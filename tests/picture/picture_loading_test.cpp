// SPDX-License-Identifier: GPL-2.0-or-later
// Every fixture of tests/data/pictures/fixtures.txt loads as the pattern it holds, plus the
// choice of reader by extension.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "picture/lower_ext.h"
#include "picture/picture_loader.h"
#include "tests/picture/picture_patterns.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::PixelAt;
using test::Rgb;

// One row of the table, with its fields in the order they are read. A MeanDifference of 0 asks for
// exact pixels; a larger value is the most the mean difference may reach.
struct Fixture {
    std::string File;
    int Width = 0;
    int Height = 0;
    std::string Pattern;
    double MeanDifference = 0;
};

std::vector<Fixture> ReadFixtureTable() {
    std::ifstream in(test::TestDataDir() / "pictures" / "fixtures.txt");
    std::vector<Fixture> fixtures;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Fixture f;
        // A row counts only if all five fields parse, and any other is dropped without a message.
        // Its file then shows up as unlisted in ListsEveryFixtureOfTheFolder.
        if (fields >> f.File >> f.Width >> f.Height >> f.Pattern >> f.MeanDifference) {
            fixtures.push_back(f);
        }
    }
    return fixtures;
}

QString FixturePath(const std::string& file) {
    return QString::fromStdString((test::TestDataDir() / "pictures" / file).string());
}

class FixtureLoads : public ::testing::TestWithParam<Fixture> {};

// The drawing of make_metafiles.py: 96 x 64 pixels, a red rectangle at the upper left, a green
// triangle at the upper right, a blue ellipse at the lower right, the rest white.
void ExpectDrawing(const QImage& image) {
    // Three probes lie in the shapes, one in each, and three on the white ground. Colours must
    // match exactly, but only at these points, so the outlines of the shapes are not compared.
    const struct {
        int X, Y;
        Rgb Colour;
    } probes[] = {
        {24, 16, {255, 0, 0}},    {76, 12, {0, 255, 0}},     {72, 48, {0, 0, 255}},
        {8, 56, {255, 255, 255}}, {40, 60, {255, 255, 255}}, {50, 2, {255, 255, 255}},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(PixelAt(image, probe.X, probe.Y), probe.Colour)
            << "at (" << probe.X << ", " << probe.Y << ") found "
            << test::ToString(PixelAt(image, probe.X, probe.Y));
    }
}

TEST_P(FixtureLoads, AsItsPattern) {
    const Fixture& f = GetParam();
    const QImage image = LoadCoverPicture(FixturePath(f.File));
    // Format and size are asserted first, since the pixel comparisons below make sense only for
    // pictures of the same layout.
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    ASSERT_EQ(image.width(), f.Width);
    ASSERT_EQ(image.height(), f.Height);
    // Drawings are checked by probes and leave here, before a pattern picture is asked for.
    if (f.Pattern == "drawing") {
        ExpectDrawing(image);
        return;
    }
    const QImage expected = test::PatternPicture(f.Pattern, f.Width, f.Height);
    // An exact match reports the first differing pixel, while a fixture with a tolerance is judged
    // by its mean alone.
    if (f.MeanDifference == 0) {
        EXPECT_EQ(test::FirstDifference(image, expected), "");
    } else {
        EXPECT_LE(test::MeanDifference(image, expected), f.MeanDifference);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique:
// bmp_v3_24.bmp becomes bmp_v3_24_bmp. Two files that differ only in punctuation would clash.
std::string FixtureName(const ::testing::TestParamInfo<Fixture>& info) {
    std::string name = info.param.File;
    for (char& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// The cases come from the table itself, so a new row there becomes a new test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Pictures, FixtureLoads, ::testing::ValuesIn(ReadFixtureTable()),
                         FixtureName);

TEST(FixtureTable, ListsEveryFixtureOfTheFolder) {
    std::vector<std::string> listed;
    for (const Fixture& f : ReadFixtureTable()) listed.push_back(f.File);
    for (const auto& entry :
         std::filesystem::directory_iterator(test::TestDataDir() / "pictures")) {
        const std::string name = entry.path().filename().string();
        const QString ext = LowerExt(QString::fromStdString(name));
        // Files that no reader claims, such as fixtures.txt itself, need no row. The extension is
        // lowered first because the patterns are in lower case.
        if (!LoadablePatterns().contains(QStringLiteral("*") + ext)) continue;
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
}

// A dot in a folder name does not count, as in /dir.d/file, and a name ending in a dot gives the
// dot alone.
TEST(LowerExt, TakesTheLastDotOfTheFileNameInLowerCase) {
    const struct {
        const char* Path;
        const char* Ext;
    } cases[] = {
        {"photo.TIFF", ".tiff"}, {"/a/b/Photo.Tif", ".tif"}, {"x.tar.GZ", ".gz"}, {"noext", ""},
        {"/dir.d/file", ""},     {"trailing.", "."},         {"C.JPEG", ".jpeg"},
    };
    for (const auto& c : cases) EXPECT_EQ(LowerExt(QString::fromLatin1(c.Path)), c.Ext) << c.Path;
}

// Upper-case extensions take the same readers; .tif is TIFF like .tiff.
TEST(LoadCoverPicture, ComparesExtensionsInLowerCase) {
    const test::TempDir dir;
    const struct {
        const char* Fixture;
        const char* CopyAs;
    } cases[] = {
        {"tiff_lzw.tiff", "PHOTO.TIFF"}, {"tiff_none.tif", "Photo.TIF"},
        {"bmp_v3_24.bmp", "PIC.BMP"},    {"jpeg_baseline.jpg", "PIC.JPG"},
        {"png_rgb.png", "PIC.Png"},      {"drawing.emf", "DRAWING.EMF"},
        {"drawing.wmf", "Drawing.Wmf"},
    };
    for (const auto& c : cases) {
        const QString copy = QString::fromStdString((dir / c.CopyAs).string());
        // QFile::copy does not overwrite, so every CopyAs name has to be new in the temporary
        // folder.
        ASSERT_TRUE(QFile::copy(FixturePath(c.Fixture), copy));
        EXPECT_EQ(LoadCoverPicture(copy), LoadCoverPicture(FixturePath(c.Fixture))) << c.CopyAs;
    }
}

// The JPEG reader pulls the file through a window of 64 KiB: a picture of many windows, with
// markers it skips spanning several of them, decodes as the same picture without them.
TEST(LoadCoverPicture, ReadsAJpegLargerThanItsReadWindow) {
    const test::TempDir dir;
    QImage noisy(640, 480, QImage::Format_RGB888);
    // A fixed seed gives the same noise on every run. Noise compresses badly, which is what makes
    // the file large enough.
    std::uint32_t seed = 12345;
    for (int y = 0; y < noisy.height(); ++y) {
        uchar* row = noisy.scanLine(y);
        for (int x = 0; x < noisy.width() * 3; ++x) {
            seed = seed * 1103515245 + 12345;
            // The top byte is taken because the low bits of such a generator repeat after short
            // cycles.
            row[x] = static_cast<uchar>(seed >> 24);
        }
    }
    QByteArray plain;
    QBuffer buffer(&plain);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(noisy.save(&buffer, "JPG", 95));
    // Guards the premise of the test: the file must exceed 262144 bytes, or it would not need many
    // windows.
    ASSERT_GT(plain.size(), 4 * 65536);
    // Three APP13 segments of 65000 bytes each right after the start of image.
    QByteArray padded = plain.left(2);
    for (int i = 0; i < 3; ++i) {
        // FFED is the marker and FDE8 is 65000, a length that counts its own two bytes but not the
        // marker. So 64998 bytes of filler follow, and each segment takes 65002 bytes in the file.
        padded += QByteArray::fromHex("FFED") + QByteArray::fromHex("FDE8");
        padded += QByteArray(65000 - 2, static_cast<char>('a' + i));
    }
    // The rest of the stream follows unchanged. The segments end at offsets 65004, 130006 and
    // 195008, so the second runs across 65536 and the third across 131072.
    padded += plain.mid(2);

    const QImage expected = [&] {
        const QString path = QString::fromStdString((dir / "plain.jpg").string());
        QFile file(path);
        // EXPECT is used because ASSERT cannot return from a lambda that yields a picture.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(plain) == plain.size());
        file.close();
        return LoadCoverPicture(path);
    }();
    const QString path = QString::fromStdString((dir / "padded.jpg").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(padded) == padded.size());
    // Closing flushes the buffered bytes, so the loader, which opens the path anew, sees the whole
    // file.
    file.close();
    ASSERT_EQ(expected.size(), noisy.size());
    // Compared with the decoded plain file and not with the noise, since JPEG is lossy. The two
    // files hold the same coded data, so the pictures must be equal to the last bit.
    EXPECT_EQ(LoadCoverPicture(path), expected);
}

}  // namespace
}  // namespace lumvault
