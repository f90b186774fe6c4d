// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli with a JPEG cover and a JPEG output: the photo stays a JPEG of the same frame,
// tables and form, only AC coefficients move by one, the file comes back, and every way of
// finding nothing answers alike; outputs that cannot stay JPEGs are refused up front.
#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "picture/raster/jpeg_coefficients.h"
#include "tests/cli/run_cli.h"
#include "tests/picture/jpeg_maker.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::RunCli;

// Runs the command-line program on JPEG covers made for each test and compares the coefficients of
// the output with those of the cover, not their pixels. SetUp writes a password file and a
// 300-byte secret into a temporary folder; a layout then goes through Cover to become a photo,
// through Hide to become the output, and Read loads either picture for the comparison. The tests
// cover the round trip, the answer when nothing is found, the capacity figures and the outputs
// that are refused. GoogleTest builds a new fixture for each test, so no picture passes from one
// test to another.
class CliJpeg : public ::testing::Test {
  protected:
    void SetUp() override {
        password_ = Path("password");
        test::WriteFileBytes(password_, {'j', 'p', 'e', 'g', '\n'});
        secret_ = Path("secret.txt");
        test::WriteFileBytes(secret_, test::SeededBytes(300, 5));
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The file is named after the layout, so two layouts of one name in a test would overwrite
    // each other. The check is an EXPECT because GoogleTest's ASSERT macros return without a value
    // and do not compile in a function that returns one.
    std::string Cover(const test::JpegLayout& layout) {
        std::string path = Path(layout.Name + ".jpg");
        EXPECT_TRUE(test::WriteTestJpeg(path, layout));
        return path;
    }
    // Returns the result unjudged, so the tests of refusals can use it as well as those of
    // success. Without extra words no --format is given and the program's default container
    // applies.
    test::CliResult Hide(const std::string& cover, const std::string& out, const std::string& file,
                         std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "hide", "--cover", cover, "--file", file, "--out", out, "--password-file", password_};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }

    test::TempDir dir_;
    std::string password_;
    std::string secret_;
};

JpegCoefficients Read(const std::string& path) {
    return ReadJpegCoefficients(QFile::decodeName(path.c_str()));
}

test::JpegLayout Layout(const char* name, bool progressive, bool optimal) {
    test::JpegLayout layout;
    layout.Name = name;
    layout.Width = 320;
    layout.Height = 240;
    layout.Quality = 90;
    layout.Progressive = progressive;
    layout.OptimalTables = optimal;
    return layout;
}

TEST_F(CliJpeg, AJpegCoverStaysAJpegAndGivesTheFileBack) {
    // The names end up in file and folder names and must differ. Together the three cover both
    // settings of each flag.
    const test::JpegLayout layouts[] = {Layout("standard-tables", false, false),
                                        Layout("optimal-tables", false, true),
                                        Layout("progressive", true, true)};
    for (const test::JpegLayout& layout : layouts) {
        SCOPED_TRACE(layout.Name);
        const std::string cover = Cover(layout);
        const std::string out = Path(layout.Name + "-sealed.jpeg");
        const auto hidden = Hide(cover, out, secret_);
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        // The whole output is compared, so an added line fails the test too; 300 is the size of
        // the secret from SetUp.
        EXPECT_EQ(hidden.Out, "Sealed secret.txt\nWrote: 300\nSaved to " + out + "\n");

        const JpegCoefficients before = Read(cover);
        const JpegCoefficients after = Read(out);
        EXPECT_EQ(after.Width, before.Width);
        EXPECT_EQ(after.Progressive, before.Progressive);
        // These size checks must stop the test: the loops below index the output's vectors by the
        // cover's sizes and would read past the end of shorter ones.
        ASSERT_EQ(after.Components.size(), before.Components.size());
        std::size_t changed = 0;
        for (std::size_t c = 0; c < before.Components.size(); ++c) {
            const JpegComponent& a = before.Components[c];
            const JpegComponent& b = after.Components[c];
            EXPECT_EQ(b.Quant, a.Quant);
            EXPECT_EQ(b.HorizontalSampling, a.HorizontalSampling);
            ASSERT_EQ(b.Coefficients.size(), a.Coefficients.size());
            for (std::size_t j = 0; j < a.Coefficients.size(); ++j) {
                const int step = std::abs(b.Coefficients[j] - a.Coefficients[j]);
                if (step == 0) continue;
                ++changed;
                EXPECT_EQ(step, 1);
                // Coefficients lie in runs of 64, one run per block with the DC value first: index
                // 128 gives 0 and is a DC value, index 130 gives 2 and is an AC one.
                EXPECT_NE(j % 64, 0u) << "a DC coefficient changed";
            }
        }
        // Without this an output identical to the cover would pass the loops above.
        EXPECT_GT(changed, 0u);
        // The same Huffman choice as the cover's: the size moves by the changes alone.
        const double growth =
            static_cast<double>(fs::file_size(out)) / static_cast<double>(fs::file_size(cover));
        // A cover of 20000 bytes may become anything from 19400 to 20600.
        EXPECT_NEAR(growth, 1.0, 0.03);

        // Revealing into a folder lets the stored name choose the file, so reading secret.txt back
        // checks the name as well as the bytes.
        fs::create_directory(Path(layout.Name));
        const std::vector<std::string> reveal = {
            "reveal", "--image", out, "--out", Path(layout.Name), "--password-file", password_};
        const auto revealed = RunCli(reveal);
        ASSERT_EQ(revealed.ExitCode, 0) << Describe(reveal, revealed);
        EXPECT_EQ(test::ReadFileBytes(Path(layout.Name + "/secret.txt")),
                  test::SeededBytes(300, 5));
    }
}

TEST_F(CliJpeg, AWrongPasswordAndAPlainPhotoAnswerAlike) {
    const std::string cover = Cover(Layout("photo", false, false));
    const std::string sealed = Path("sealed.jpg");
    ASSERT_EQ(Hide(cover, sealed, secret_).ExitCode, 0);
    const std::string wrong = Path("wrong");
    // Differs from the right password in letter case alone.
    test::WriteFileBytes(wrong, {'J', 'P', 'E', 'G', '\n'});
    struct Case {
        const char* what;
        std::string image;
        std::string password;
    };
    for (const Case& c :
         {Case{"wrong password", sealed, wrong}, Case{"plain photo", cover, password_}}) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> args = {"reveal",  "--image",         c.image,   "--out",
                                               Path("x"), "--password-file", c.password};
        const auto refused = RunCli(args);
        EXPECT_EQ(refused.ExitCode, 2) << Describe(args, refused);
        // Equality rather than a search: one extra word in either case would tell a sealed photo
        // from a plain one.
        EXPECT_EQ(refused.Err, "lumvault-cli: No hidden file found for this password.\n");
        EXPECT_FALSE(fs::exists(Path("x")));
    }
}

TEST_F(CliJpeg, CapacityAddsTheJpegRooms) {
    const std::string cover = Cover(Layout("photo", false, false));
    const auto words = RunCli({"capacity", "--image", cover});
    ASSERT_EQ(words.ExitCode, 0) << words.Err;
    EXPECT_NE(words.Out.find("Largest sealed file kept as a JPEG: "), std::string::npos);
    EXPECT_NE(words.Out.find("at a safe rate (0.1 bits per non-zero AC coefficient): "),
              std::string::npos);
    const auto numbers = RunCli({"capacity", "--image", cover, "--bytes"});
    ASSERT_EQ(numbers.ExitCode, 0);
    std::vector<long long> values;
    std::istringstream lines(numbers.Out);
    // Reading ends at the first text that is not a number, so a word before the sixth value leaves
    // too few and the size check stops the test before the indexing.
    for (long long value = 0; lines >> value;) values.push_back(value);
    ASSERT_EQ(values.size(), 6u) << numbers.Out;
    EXPECT_GT(values[4], 300);        // the JPEG's largest takes the test's file
    EXPECT_LT(values[5], values[4]);  // the safe rate is below it
    EXPECT_LT(values[4], values[2]);  // and a lossless picture carries more
}

TEST_F(CliJpeg, RefusesWhatCannotStayAJpeg) {
    const std::string cover = Cover(Layout("photo", false, false));
    const std::string png = Path("plain.png");
    // The lossless cover for the first case below. That it already holds a file does not matter,
    // only that it is not a JPEG.
    ASSERT_EQ(Hide(cover, png, secret_, {"--format", "sealed"}).ExitCode, 0);
    const std::string large = Path("large.bin");
    // For 320 by 240, or 76800 pixels, this is more than twenty bits a pixel.
    test::WriteFileBytes(large, test::SeededBytes(200000, 1));
    struct Case {
        const char* what;
        std::string cover;
        std::string file;
        std::vector<std::string> extra;
        int exitCode;  // 1 for a usage error, 2 for a failure
        std::string said;
    };
    const Case cases[] = {
        {"a lossless cover", png, secret_, {}, 1, "a JPEG output needs a JPEG cover"},
        {"the classic container",
         cover,
         secret_,
         {"--format", "classic", "--seed", "0,1,2,3,4,5,6,7"},
         1,
         "the classic container lives in pixels"},
        {"a file too large",
         cover,
         large,
         {},
         2,
         "A lossless picture carries more: save the photo as "
         "PNG, TIFF, BMP or WebP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one output name and none passes --force, so a file left behind by one
        // would change the answer of the next; the last check rules that out.
        const std::string out = Path("refused.jpg");
        const auto refused = Hide(c.cover, out, c.file, c.extra);
        EXPECT_EQ(refused.ExitCode, c.exitCode);
        EXPECT_NE(refused.Err.find(c.said), std::string::npos) << refused.Err;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace lumvault
