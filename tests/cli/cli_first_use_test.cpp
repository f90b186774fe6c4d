// SPDX-License-Identifier: GPL-2.0-or-later
// What a new user meets first on the command line: the sealed container by default, outputs
// checked before the password is wanted, capacity lines that say what they are, passwords that
// are refused or warned about from every source, and the other names of hide and reveal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/cli/cover_bmp.h"
#include "tests/cli/run_cli.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::RunCli;

std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class CliFirstUse : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteBmp24(Path("cover.bmp"), test::SeededCover(128, 96, 5));
        test::WriteFileBytes(Path("notes.txt"), plain_);
        test::WriteFileBytes(Path("pw"), AsBytes("tiger lily\n"));
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    test::TempDir dir_;
    std::vector<std::uint8_t> plain_ = test::SeededBytes(300, 6);
};

// Without a settings file that chooses, hide seals: info without the password sees nothing,
// with it the sealed file; --format classic still writes the classic container.
TEST_F(CliFirstUse, HideSealsByDefaultAndClassicIsOneOptionAway) {
    const auto sealed = RunCli(
        test::HideArguments(Path("cover.bmp"), Path("notes.txt"), Path("sealed.png"), Path("pw")));
    ASSERT_EQ(sealed.ExitCode, 0) << sealed.Err;
    EXPECT_NE(sealed.Out.find("Sealed notes.txt"), std::string::npos) << sealed.Out;
    const auto blind = RunCli({"info", "--image", Path("sealed.png")});
    EXPECT_EQ(blind.ExitCode, 2);
    EXPECT_EQ(blind.Out, "container: none\n");
    const auto seen =
        RunCli({"info", "--image", Path("sealed.png"), "--password-file", Path("pw")});
    EXPECT_EQ(seen.ExitCode, 0) << seen.Err;
    EXPECT_NE(seen.Out.find("container: sealed\n"), std::string::npos) << seen.Out;

    const auto classic =
        RunCli(test::HideArguments(Path("cover.bmp"), Path("notes.txt"), Path("classic.png"),
                                   Path("pw"), {"--format", "classic"}));
    ASSERT_EQ(classic.ExitCode, 0) << classic.Err;
    const auto shown = RunCli({"info", "--image", Path("classic.png")});
    EXPECT_EQ(shown.ExitCode, 0);
    EXPECT_NE(shown.Out.find("name: notes.txt\n"), std::string::npos) << shown.Out;
    for (const char* picture : {"sealed.png", "classic.png"}) {
        const std::string out = Path(std::string(picture) + ".txt");
        const auto back = RunCli(
            {"reveal", "--image", Path(picture), "--out", out, "--password-file", Path("pw")});
        ASSERT_EQ(back.ExitCode, 0) << back.Err;
        EXPECT_EQ(test::ReadFileBytes(out), plain_);
    }
}

// Every command checks where it will write before it reads a password: here the password file
// does not exist, so an error about it would mean the output was checked too late.
TEST_F(CliFirstUse, OutputsAreCheckedBeforeThePasswordIsWanted) {
    ASSERT_EQ(RunCli(test::HideArguments(Path("cover.bmp"), Path("notes.txt"), Path("hidden.png"),
                                         Path("pw")))
                  .ExitCode,
              0);
    fs::create_directory(Path("readonly"));
    test::WriteFileBytes(Path("readonly/kept.txt"), AsBytes("kept"));
    fs::permissions(Path("readonly/kept.txt"), fs::perms::owner_read);
    fs::create_symlink("/dev/null", Path("device.png"));
    const std::string noPassword = Path("no-such-password");
    struct Case {
        const char* What;
        std::vector<std::string> Arguments;
        const char* Said;
        int Exit;
    };
    const Case cases[] = {
        {"reveal into a folder that is not there",
         {"reveal", "--image", Path("hidden.png"), "--out", Path("restored") + "/"},
         "no such folder",
         2},
        {"reveal into a missing folder's file",
         {"reveal", "--image", Path("hidden.png"), "--out", Path("missing/notes.txt")},
         "into folder",
         2},
        {"reveal onto an existing file",
         {"reveal", "--image", Path("hidden.png"), "--out", Path("notes.txt")},
         "exists; give --force",
         2},
        {"reveal onto a device, forced",
         {"reveal", "--image", Path("hidden.png"), "--out", "/dev/null", "--force"},
         "is not a regular file",
         2},
        {"reveal onto its own picture, forced",
         {"reveal", "--image", Path("hidden.png"), "--out", Path("hidden.png"), "--force"},
         "same file as --image",
         1},
        {"reveal onto a read-only file, forced",
         {"reveal", "--image", Path("hidden.png"), "--out", Path("readonly/kept.txt"), "--force"},
         "is read-only",
         2},
        {"hide onto a link to a device, forced",
         {"hide", "--cover", Path("cover.bmp"), "--file", Path("notes.txt"), "--out",
          Path("device.png"), "--force"},
         "is not a regular file",
         2},
        {"hide into a missing folder",
         {"hide", "--cover", Path("cover.bmp"), "--file", Path("notes.txt"), "--out",
          Path("missing/out.png")},
         "into folder",
         2},
        {"encrypt onto its input, forced",
         {"encrypt", "--in", Path("notes.txt"), "--out", Path("notes.txt"), "--force"},
         "same file as --in",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> args = c.Arguments;
        args.insert(args.end(), {"--password-file", noPassword});
        const auto r = RunCli(args);
        EXPECT_EQ(r.ExitCode, c.Exit) << Describe(args, r);
        EXPECT_NE(r.Err.find(c.Said), std::string::npos) << Describe(args, r);
        EXPECT_EQ(r.Err.find("no-such-password"), std::string::npos) << Describe(args, r);
    }
    EXPECT_EQ(test::ReadFileBytes(Path("readonly/kept.txt")), AsBytes("kept"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// With --force a command still never replaces the password file it reads.
TEST_F(CliFirstUse, ForceNeverReplacesThePasswordFile) {
    // A password file whose name a picture could have.
    test::WriteFileBytes(Path("pw.png"), AsBytes("tiger lily\n"));
    const std::vector<std::vector<std::string>> commands = {
        test::HideArguments(Path("cover.bmp"), Path("notes.txt"), Path("pw.png"), Path("pw.png"),
                            {"--force"}),
        {"encrypt", "--in", Path("notes.txt"), "--out", Path("pw.png"), "--password-file",
         Path("pw.png"), "--force"},
    };
    for (const auto& args : commands) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 1) << Describe(args, r);
        EXPECT_NE(r.Err.find("same file as --password-file"), std::string::npos) << r.Err;
        EXPECT_EQ(test::ReadFileBytes(Path("pw.png")), AsBytes("tiger lily\n"));
    }
}

// Revealed into a folder, the name the picture stored never replaces a link or a dot file, even
// with --force; named whole as --out, the user's own choice is written.
TEST_F(CliFirstUse, AStoredNameNeverReplacesALinkOrAHiddenFile) {
    struct Case {
        const char* StoredAs;  // the hidden file's name
        bool Link;             // the folder holds a link of that name, else a file
        const char* Said;
    };
    const Case cases[] = {
        {".bashrc", false, "is a hidden file"},
        {"notes.txt", true, "is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.StoredAs);
        test::TempDir folder;
        const std::string secret = Path(c.StoredAs);
        test::WriteFileBytes(secret, plain_);
        const std::string picture = Path(std::string("hidden-") + c.StoredAs + ".png");
        ASSERT_EQ(
            RunCli(test::HideArguments(Path("cover.bmp"), secret, picture, Path("pw"))).ExitCode,
            0);
        const fs::path there = folder / c.StoredAs;
        const std::string elsewhere = Path("elsewhere.txt");
        test::WriteFileBytes(elsewhere, AsBytes("mine"));
        if (c.Link) {
            fs::create_symlink(elsewhere, there);
        } else {
            test::WriteFileBytes(there, AsBytes("mine"));
        }
        const std::vector<std::string> args = {
            "reveal",          "--image",  picture,  "--out", folder.Path().string(),
            "--password-file", Path("pw"), "--force"};
        const auto r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 2) << Describe(args, r);
        EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
        EXPECT_EQ(test::ReadFileBytes(elsewhere), AsBytes("mine"));
        EXPECT_EQ(test::ReadFileBytes(there), AsBytes("mine"));
    }
}

TEST_F(CliFirstUse, CapacitySaysWhatEachNumberIsAndGivesBareNumbersForScripts) {
    const auto labelled = RunCli({"capacity", "--image", Path("cover.bmp")});
    ASSERT_EQ(labelled.ExitCode, 0) << labelled.Err;
    const auto bare = RunCli({"capacity", "--image", Path("cover.bmp"), "--bytes"});
    ASSERT_EQ(bare.ExitCode, 0) << bare.Err;
    std::istringstream numbers(bare.Out);
    std::int64_t room = -1, classic = -1, sealed = -1, safe = -1;
    numbers >> room >> classic >> sealed >> safe;
    EXPECT_EQ(room, 128 * 96 - 24);
    EXPECT_EQ(classic, room - 24);
    EXPECT_GT(safe, 0);
    EXPECT_GT(sealed, safe);
    EXPECT_EQ(labelled.Out, "Room in the picture: " + std::to_string(room) +
                                " bytes\nLargest classic file: " + std::to_string(classic) +
                                " bytes\nLargest sealed file: " + std::to_string(sealed) +
                                " bytes\nLargest sealed file at a safe rate: " +
                                std::to_string(safe) + " bytes\n");

    // A picture smaller than a header has no room, not a negative one.
    test::WriteBmp24(Path("dot.bmp"), test::SeededCover(1, 1, 1));
    EXPECT_EQ(RunCli({"capacity", "--image", Path("dot.bmp"), "--bytes"}).Out, "0\n0\n0\n0\n");
}

// Hiding refuses an empty password from a file or a pipe as at the prompt, for both
// containers, and warns about a short one.
TEST_F(CliFirstUse, EmptyPasswordsAreRefusedAndShortOnesWarnedAboutFromEverySource) {
    test::WriteFileBytes(Path("empty"), {});
    test::WriteFileBytes(Path("short"), AsBytes("abc\n"));
    for (const std::string format : {"sealed", "classic"}) {
        SCOPED_TRACE(format);
        const std::string out = Path(format + ".png");
        auto args = test::HideArguments(Path("cover.bmp"), Path("notes.txt"), out, Path("empty"),
                                        {"--format", format});
        auto r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 2) << Describe(args, r);
        EXPECT_NE(r.Err.find("An empty password is refused"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(out));

        args = test::HideArguments(Path("cover.bmp"), Path("notes.txt"), out, "-",
                                   {"--format", format});
        r = RunCli(args, "\n");
        EXPECT_EQ(r.ExitCode, 2) << Describe(args, r);
        EXPECT_FALSE(fs::exists(out));

        args = test::HideArguments(Path("cover.bmp"), Path("notes.txt"), out, Path("short"),
                                   {"--format", format});
        r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0) << Describe(args, r);
        EXPECT_NE(r.Err.find("lumvault-cli: warning: This password has only 3 characters"),
                  std::string::npos)
            << r.Err;
    }
}

// Qt's warnings, and libpng's through it, carry the program's name like its own lines.
TEST_F(CliFirstUse, LibraryWarningsCarryTheProgramsName) {
    ASSERT_EQ(RunCli(test::HideArguments(Path("cover.bmp"), Path("notes.txt"), Path("hidden.png"),
                                         Path("pw")))
                  .ExitCode,
              0);
    // A text chunk with a wrong checksum after the header chunk: libpng warns and goes on.
    std::vector<std::uint8_t> png = test::ReadFileBytes(Path("hidden.png"));
    const std::vector<std::uint8_t> text = {0,   0, 0,   4,   't', 'E', 'X', 't',
                                            'a', 0, 'b', 'c', 0,   0,   0,   0};
    png.insert(png.begin() + 33, text.begin(), text.end());
    test::WriteFileBytes(Path("warned.png"), png);
    const auto r = RunCli({"capacity", "--image", Path("warned.png"), "--bytes"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    ASSERT_FALSE(r.Err.empty());
    std::istringstream lines(r.Err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("lumvault-cli: ", 0), 0u) << line;
    }
}

TEST_F(CliFirstUse, EmbedAndExtractAreOtherNamesOfHideAndReveal) {
    auto args =
        test::HideArguments(Path("cover.bmp"), Path("notes.txt"), Path("hidden.png"), Path("pw"));
    args[0] = "embed";
    ASSERT_EQ(RunCli(args).ExitCode, 0);
    const auto r = RunCli({"extract", "--image", Path("hidden.png"), "--out", Path("back.txt"),
                           "--password-file", Path("pw")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(test::ReadFileBytes(Path("back.txt")), plain_);
    EXPECT_NE(RunCli({"--help"}).Out.find("(also 'embed')"), std::string::npos);
}

}  // namespace
}  // namespace lumvault
