// SPDX-License-Identifier: GPL-2.0-or-later
// Revealing with only the password from the command line: the seed, cipher and mode searched
// and reported, --search and --no-search, and the info command.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cover_bmp.h"
#include "tests/cli/run_cli.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::RunCli;
using test::SeededBytes;

// Runs the command-line program against a picture whose file was hidden under a seed, cipher and
// mode that differ from the defaults. The fixture makes that picture afresh for each test with one
// hide run; the tests then call reveal or info on it and compare the exit code, both output
// streams and the file written. This constant is the line the search puts at the start of standard
// error, so it must agree with the settings SetUp passes to hide.
constexpr const char* kFoundLine =
    "found: seed 3,1,4,0,5,2,7,6  magic 218893578  cipher Rijndael  mode cbc\n";

// GoogleTest builds a new fixture object for each test, so the temporary directory and the hidden
// picture are not shared and a file name can be reused from test to test.
class CliSearch : public ::testing::Test {
  protected:
    // The files come first because the hide run at the end reads them. A fatal failure here makes
    // GoogleTest skip the test body, so no test goes on without its picture.
    void SetUp() override {
        cover_ = Path("cover.bmp");
        test::WriteBmp24(cover_, test::SeededCover(64, 48, 3));
        WriteText("password", "hunter2\n");
        WriteText("wrong", "hunter3\n");
        // The length shows up again in the info test as "size: 700", and the room expected there
        // also depends on the 64 by 48 cover.
        plain_ = SeededBytes(700, 21);
        test::WriteFileBytes(dir_ / "notes.txt", plain_);
        // Hidden with a seed, cipher and mode that are none of the defaults.
        const std::vector<std::string> hide =
            test::HideArguments(cover_, Path("notes.txt"), Path("other.bmp"), Path("password"),
                                {"--seed", "3,1,4,0,5,2,7,6", "--cipher", "Rijndael", "--mode",
                                 "cbc", "--format", "classic"});
        const auto hidden = RunCli(hide);
        ASSERT_EQ(hidden.ExitCode, 0) << Describe(hide, hidden);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteText(const std::string& name, const std::string& text) {
        test::WriteFileBytes(dir_ / name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // `out` is a full path, while `password` is the name of a file in the temporary directory and
    // not the password itself.
    test::CliResult Reveal(const std::string& out, std::vector<std::string> extra = {},
                           const std::string& password = "password") {
        std::vector<std::string> args = {"reveal", "--image",         Path("other.bmp"), "--out",
                                         out,      "--password-file", Path(password)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }

    test::TempDir dir_;
    std::string cover_;
    std::vector<std::uint8_t> plain_;
};

// Found by the search rather than under the user's own settings: what was found, and the odds
// that a wrong password passed one of that many checks.
void ExpectFoundByTheSearch(const std::string& err) {
    // Comparing the prefix, not searching for it, pins the line to the very start of standard
    // error, and a mismatch prints what stood there instead.
    EXPECT_EQ(err.substr(0, std::string(kFoundLine).size()), kFoundLine) << err;
    EXPECT_NE(err.find("The file was found by the search, not under your settings: "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("about once in "), std::string::npos) << err;
}

TEST_F(CliSearch, RevealsWithTheDefaultsAndSaysWhatWasFound) {
    const auto r = Reveal(Path("back.txt"));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ExpectFoundByTheSearch(r.Err);
    EXPECT_EQ(r.Out, "Decoded and verified: " + Path("back.txt") + "\n");
    EXPECT_EQ(test::ReadFileBytes(Path("back.txt")), plain_);
}

// The seed given is the one used to hide, so only the cipher and mode are left to find; the report
// must still name all three.
TEST_F(CliSearch, TheRightSeedWithAWrongCipherSearchesCipherAndMode) {
    const auto r = Reveal(Path("back.txt"), {"--seed", "3,1,4,0,5,2,7,6", "--cipher", "Gost"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ExpectFoundByTheSearch(r.Err);
    EXPECT_EQ(test::ReadFileBytes(Path("back.txt")), plain_);
}

// Without the search the two mistakes stay apart: under the default seed no data is found at all,
// while under the right seed the data is found but decrypts to something that fails its check.
TEST_F(CliSearch, NoSearchKeepsTodaysAnswers) {
    struct Case {
        std::vector<std::string> Extra;
        const char* Err;
    } cases[] = {
        {{"--no-search"}, "lumvault-cli: No hidden data found!\n"},
        {{"--no-search", "--seed", "3,1,4,0,5,2,7,6"},
         "lumvault-cli: The password, cipher or mode is wrong: the decrypted file does not match "
         "its check. Nothing was written.\n"},
    };
    for (const auto& c : cases) {
        const auto r = Reveal(Path("no.txt"), c.Extra);
        EXPECT_EQ(r.ExitCode, 2);
        // Equality, not a search for the text, so any extra line about a search would fail the
        // case.
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_FALSE(fs::exists(Path("no.txt")));
    }
}

TEST_F(CliSearch, SearchReportsEvenTheConfiguredSettings) {
    const auto r = Reveal(Path("back.txt"), {"--search", "--seed", "3,1,4,0,5,2,7,6", "--cipher",
                                             "Rijndael", "--mode", "cbc"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The settings given are the right ones, so the found line stands alone, without the sentence
    // saying that the file was not under the user's settings.
    EXPECT_EQ(r.Err, kFoundLine);
    // The two switches contradict each other, which is a usage error: exit code 1, not the 2 of a
    // reveal that finds nothing.
    EXPECT_EQ(Reveal(Path("x"), {"--search", "--no-search"}).ExitCode, 1);
}

// The seed is left at its default, for which --no-search answers "No hidden data found!". After
// the search the answer is about the password, cipher or mode instead.
TEST_F(CliSearch, AWrongPasswordEndsAsBeforeAfterTheSearch) {
    const auto r = Reveal(Path("no.txt"), {}, "wrong");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err,
              "lumvault-cli: The password, cipher or mode is wrong: the decrypted file does not "
              "match its check. Nothing was written.\n");
    EXPECT_FALSE(fs::exists(Path("no.txt")));
}

TEST_F(CliSearch, InfoTellsWhatThePictureHolds) {
    const std::vector<std::string> bare = {"info", "--image", Path("other.bmp")};
    auto r = RunCli(bare);
    ASSERT_EQ(r.ExitCode, 0) << Describe(bare, r);
    for (const char* line : {"container: found\n", "magic: 218893578\n", "size: 700\n",
                             "check: stored\n", "room: 2324\n"}) {
        EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;
    }
    EXPECT_EQ(r.Out.find("cipher:"), std::string::npos) << "no password, no cipher";

    // The cipher search runs only when asked for: it can take long.
    const std::vector<std::string> unasked = {"info", "--image", Path("other.bmp"),
                                              "--password-file", Path("password")};
    r = RunCli(unasked);
    ASSERT_EQ(r.ExitCode, 0) << Describe(unasked, r);
    EXPECT_NE(r.Out.find("cipher: not searched (give --search)\n"), std::string::npos) << r.Out;

    const std::vector<std::string> withPassword = {
        "info", "--image", Path("other.bmp"), "--password-file", Path("password"), "--search"};
    r = RunCli(withPassword);
    ASSERT_EQ(r.ExitCode, 0) << Describe(withPassword, r);
    for (const char* line :
         {"seed: 3,1,4,0,5,2,7,6\n", "name: notes.txt\n", "cipher: Rijndael\n", "mode: cbc\n"}) {
        EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;
    }

    const std::vector<std::string> wrong = {
        "info", "--image", Path("other.bmp"), "--password-file", Path("wrong"), "--search"};
    r = RunCli(wrong);
    // The container itself was found, so the exit code stays 0 although no cipher fits the
    // password; only a picture without a container gives 2, as below.
    EXPECT_EQ(r.ExitCode, 0) << Describe(wrong, r);
    EXPECT_NE(r.Out.find("cipher: none matches the password\n"), std::string::npos) << r.Out;

    const std::vector<std::string> empty = {"info", "--image", cover_};
    r = RunCli(empty);
    EXPECT_EQ(r.ExitCode, 2) << Describe(empty, r);
    EXPECT_EQ(r.Out, "container: none\n");
}

}  // namespace
}  // namespace lumvault
