// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli with the sealed container: --format on hide, reveal falling back to the sealed
// container, the full name and time restored, and one answer for every failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_layout.h"
#include "tests/cli/cover_bmp.h"
#include "tests/cli/run_cli.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::RunCli;

class CliSealed : public ::testing::Test {
  protected:
    void SetUp() override {
        cover_ = Path("cover.bmp");
        test::WriteBmp24(cover_, test::SeededCover(200, 150, 4));
        password_ = Path("password");
        test::WriteFileBytes(password_, {'s', 'e', 'a', 'l', '\n'});
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A picture holding `bytes` sealed under the fixture's password, stored under `name`.
    std::string SealedPicture(const std::string& picture, const std::string& name,
                              const std::vector<std::uint8_t>& bytes) {
        test::CoverPixels pixels = test::SeededCover(200, 150, 4);
        SealFileWithKeys(pixels.Rows(), SealedInput{name, 1234567890, 5, bytes}, kSalt, Keys());
        const PixelRows rows = pixels.Rows();
        lastRooms_ = SealedRoomsOf({rows.Data, rows.Stride, rows.Width, rows.Height});
        test::WriteBmp24(dir_ / picture, pixels);
        return Path(picture);
    }
    // One key derivation for all the pictures a test seals.
    const SealedKeys& Keys() {
        if (!keys_) keys_ = DeriveSealedKeys("seal", kSalt);
        return *keys_;
    }

    static constexpr SealedSalt kSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    test::TempDir dir_;
    SealedRooms lastRooms_;  // of the last picture SealedPicture made
    std::string cover_;
    std::string password_;
    std::optional<SealedKeys> keys_;
};

TEST_F(CliSealed, HidesWithItsNameAndTimeAndRevealsByThePasswordAlone) {
    const std::string name = "Ünïcödé – 日本語 😀.txt";
    const auto plain = test::SeededBytes(3000, 7);
    test::WriteFileBytes(dir_ / name, plain);
    struct timespec times[2] = {{1234567890, 123456789}, {1234567890, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);

    const std::vector<std::string> hide = {"hide",     "--cover",  cover_,        "--file",
                                           Path(name), "--out",    Path("s.tif"), "--password-file",
                                           password_,  "--format", "sealed",      "--compression",
                                           "deflate"};
    const auto hidden = RunCli(hide);
    ASSERT_EQ(hidden.ExitCode, 0) << Describe(hide, hidden);
    EXPECT_EQ(hidden.Out, "Sealed " + name + "\nWrote: 3000\nSaved to " + Path("s.tif") + "\n");

    fs::create_directory(Path("out"));
    // The classic settings in force do not matter: the sealed file is found by the password.
    const std::vector<std::string> reveal = {"reveal",  "--image",   Path("s.tif"),
                                             "--out",   Path("out"), "--password-file",
                                             password_, "--seed",    "0,1,2,3,4,5,6,7"};
    const auto revealed = RunCli(reveal);
    ASSERT_EQ(revealed.ExitCode, 0) << Describe(reveal, revealed);
    const std::string restored = (dir_ / "out" / name).string();
    EXPECT_EQ(revealed.Out, "Decoded and verified: " + restored + "\n");
    EXPECT_EQ(test::ReadFileBytes(restored), plain);
    struct stat status {};
    ASSERT_EQ(stat(restored.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(status.st_mtim.tv_nsec, 123456789);

    // A wrong password reads like a picture without a file, and writes nothing.
    test::WriteFileBytes(Path("wrong"), {'s', 'e', 'a', 'l', 's', '\n'});
    const std::vector<std::string> wrong = {"reveal",     "--image",     Path("s.tif"),
                                            "--out",      Path("w.txt"), "--password-file",
                                            Path("wrong")};
    const auto refused = RunCli(wrong);
    EXPECT_EQ(refused.ExitCode, 2) << Describe(wrong, refused);
    EXPECT_EQ(refused.Err, "lumvault-cli: No hidden file found for this password.\n");
    EXPECT_EQ(refused.Out, "");
    EXPECT_FALSE(fs::exists(Path("w.txt")));
}

TEST_F(CliSealed, FormatIsCheckedAndAFileTooBigRefused) {
    test::CoverPixels pixels = test::SeededCover(200, 150, 4);
    const PixelRows rows = pixels.Rows();
    const std::int64_t largest =
        SealedRoomsOf({rows.Data, rows.Stride, rows.Width, rows.Height}).Largest;
    const auto size = static_cast<std::size_t>(largest + 1000);
    test::WriteFileBytes(dir_ / "f.bin", test::SeededBytes(size, 8));
    std::vector<std::string> args = {"hide",        "--cover", cover_,        "--file",
                                     Path("f.bin"), "--out",   Path("o.png"), "--password-file",
                                     password_,     "--format"};
    args.push_back("bogus");
    const auto bogus = RunCli(args);
    EXPECT_EQ(bogus.ExitCode, 1) << Describe(args, bogus);
    args.back() = "sealed";
    const auto tooBig = RunCli(args);
    EXPECT_EQ(tooBig.ExitCode, 2) << Describe(args, tooBig);
    EXPECT_NE(tooBig.Err.find("File is " + std::to_string(size) + ", but i can write " +
                              std::to_string(largest) + " sealed"),
              std::string::npos)
        << tooBig.Err;
    EXPECT_FALSE(fs::exists(Path("o.png")));
}

// A picture holding both containers, the classic one under another seed than the configured:
// reveal tries the classic container with the settings given, then the sealed one, then the
// search, so which file comes back tells the order.
TEST_F(CliSealed, RevealTriesClassicThenSealedThenTheSearch) {
    const std::string classicSeed = "1,0,2,3,4,5,6,7";
    const auto classicFile = test::SeededBytes(10, 21);
    const auto sealedFile = test::SeededBytes(100, 22);
    test::WriteFileBytes(Path("classic.txt"), classicFile);

    // The sealed bits first, at positions clear of the pixels the classic container then takes.
    test::CoverPixels pixels = test::SeededCover(1200, 1000, 9);
    const SealedSalt salt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    const SealedKeys keys = DeriveSealedKeys("seal", salt);
    const std::uint64_t classicSamples = 3 * 128;  // 24 header and 10 file bytes, with room
    const SealedSaltPositions saltPositions(SampleCount(pixels.Width, pixels.Height));
    for (int bit = 0; bit < kSealedSaltBits; ++bit) {
        ASSERT_GE(saltPositions[bit], classicSamples) << "salt bit " << bit;
    }
    const SealedDataPositions dataPositions(keys.Position, saltPositions);
    for (std::uint64_t bit = 0; bit < 8 * SealedStreamBytes(sealedFile.size()); ++bit) {
        ASSERT_GE(dataPositions(bit), classicSamples) << "carried bit " << bit;
    }
    // The first version's positions are each bit's own, so the classic bits cannot disturb them.
    SealScatteredFileWithKeys(pixels.Rows(), SealedInput{"sealed.txt", 0, 0, sealedFile}, salt,
                              keys);
    test::WriteBmp24(Path("sealed.bmp"), pixels);
    const std::vector<std::string> hide = {
        "hide",      "--cover",        Path("sealed.bmp"), "--file",  Path("classic.txt"),
        "--out",     Path("both.bmp"), "--password-file",  password_, "--seed",
        classicSeed, "--format",       "classic"};
    const auto hidden = RunCli(hide);
    ASSERT_EQ(hidden.ExitCode, 0) << Describe(hide, hidden);

    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const std::vector<std::uint8_t>* expected;
        bool searched;  // "found: ..." on standard error
    };
    const Case cases[] = {
        {"ClassicUnderTheGivenSettings", {"--seed", classicSeed}, &classicFile, false},
        {"SealedBeforeTheSearch", {"--seed", "0,1,2,3,4,5,6,7"}, &sealedFile, false},
        {"SealedWithoutTheSearch",
         {"--seed", "0,1,2,3,4,5,6,7", "--no-search"},
         &sealedFile,
         false},
        {"SearchFirst", {"--seed", "0,1,2,3,4,5,6,7", "--search"}, &classicFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> reveal = {"reveal",          "--image",       Path("both.bmp"),
                                           "--out",           Path("out.bin"), "--force",
                                           "--password-file", password_};
        reveal.insert(reveal.end(), c.extra.begin(), c.extra.end());
        const auto r = RunCli(reveal);
        ASSERT_EQ(r.ExitCode, 0) << Describe(reveal, r);
        EXPECT_EQ(test::ReadFileBytes(Path("out.bin")), *c.expected);
        EXPECT_EQ(r.Err.find("found: seed " + classicSeed) != std::string::npos, c.searched)
            << r.Err;
    }
}

// Neither hide nor reveal replaces an existing file without --force; with it, reveal gives the
// file its stored time.
TEST_F(CliSealed, AnExistingFileIsReplacedOnlyWithForce) {
    const auto plain = test::SeededBytes(200, 3);
    const std::string picture = SealedPicture("s.bmp", "notes.txt", plain);
    const std::vector<std::uint8_t> mine = {7, 7, 7};
    test::WriteFileBytes(Path("notes.txt"), plain);

    test::WriteFileBytes(Path("taken.png"), mine);
    const std::vector<std::string> hide = test::HideArguments(
        cover_, Path("notes.txt"), Path("taken.png"), password_, {"--format", "sealed"});
    const auto refusedHide = RunCli(hide);
    EXPECT_EQ(refusedHide.ExitCode, 2) << Describe(hide, refusedHide);
    EXPECT_NE(refusedHide.Err.find("exists; give --force"), std::string::npos) << refusedHide.Err;
    EXPECT_EQ(test::ReadFileBytes(Path("taken.png")), mine);

    fs::create_directory(Path("into"));
    const std::string inFolder = Path("into/notes.txt");
    for (const std::string& existing : {Path("mine.txt"), inFolder}) {
        SCOPED_TRACE(existing);
        test::WriteFileBytes(existing, mine);
        const std::string out = existing == inFolder ? Path("into") : existing;
        std::vector<std::string> reveal = {"reveal", "--image",         picture,  "--out",
                                           out,      "--password-file", password_};
        const auto refused = RunCli(reveal);
        EXPECT_EQ(refused.ExitCode, 2) << Describe(reveal, refused);
        EXPECT_NE(refused.Err.find("'" + existing + "' exists; give --force"), std::string::npos)
            << refused.Err;
        EXPECT_EQ(test::ReadFileBytes(existing), mine);
        reveal.push_back("--force");
        const auto forced = RunCli(reveal);
        EXPECT_EQ(forced.ExitCode, 0) << Describe(reveal, forced);
        EXPECT_EQ(test::ReadFileBytes(existing), plain);
        struct stat status {};
        ASSERT_EQ(stat(existing.c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, 1234567890);
        EXPECT_EQ(status.st_mtim.tv_nsec, 5);
    }
}

// The stored name comes from the picture: anything but a plain file name is written as
// "restored" in the folder given, never outside it.
TEST_F(CliSealed, AStoredNameThatIsNoPlainFileNameBecomesRestored) {
    fs::create_directory(Path("into"));
    const auto plain = test::SeededBytes(50, 4);
    // The rule itself is checked case by case beside UsableSealedName; here, that reveal uses it.
    for (const std::string name : {"../up.txt", "esc\x1B[2J.txt"}) {
        SCOPED_TRACE(name);
        const std::string picture = SealedPicture("n.bmp", name, plain);
        const std::vector<std::string> reveal = {"reveal",     "--image",         picture,  "--out",
                                                 Path("into"), "--password-file", password_};
        const auto r = RunCli(reveal);
        ASSERT_EQ(r.ExitCode, 0) << Describe(reveal, r);
        EXPECT_EQ(r.Out, "Decoded and verified: " + Path("into/restored") + "\n");
        EXPECT_EQ(test::ReadFileBytes(Path("into/restored")), plain);
        fs::remove(Path("into/restored"));
        EXPECT_TRUE(fs::is_empty(Path("into")));
        EXPECT_FALSE(fs::exists(Path("up.txt")));
    }
}

// info finds a sealed file only with its password, and shows the name from the picture with
// its control characters made harmless.
TEST_F(CliSealed, InfoShowsASealedFileToItsPasswordOnly) {
    const std::string picture = SealedPicture("s.bmp", "two\nlines.txt", test::SeededBytes(500, 3));
    test::WriteFileBytes(Path("wrong"), {'s', 'e', 'a', 'l', 's', '\n'});
    const struct {
        std::optional<std::string> PasswordFile;
        int ExitCode;
        std::string Out;
    } cases[] = {
        {std::nullopt, 2, "container: none\n"},
        {Path("wrong"), 2, "container: none\n"},
        {password_, 0,
         "container: sealed\nname: two\\u{000A}lines.txt\nsize: 500\nmodified: "
         "2009-02-13T23:31:30Z\n"
         "room: " +
             std::to_string(lastRooms_.Largest - 500) + "\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> info = {"info", "--image", picture};
        if (c.PasswordFile) info.insert(info.end(), {"--password-file", *c.PasswordFile});
        const auto r = RunCli(info);
        EXPECT_EQ(r.ExitCode, c.ExitCode) << Describe(info, r);
        EXPECT_EQ(r.Out, c.Out) << Describe(info, r);
    }
}

}  // namespace
}  // namespace lumvault
