// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli's passwords and outputs end to end: the password from standard input and from the
// terminal's prompt (a pseudo-terminal), existing outputs replaced only with --force, --quiet,
// and the exit status of each.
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

// Runs the command-line program with passwords from a file, from standard input and from a
// pseudo-terminal, and onto outputs that already exist. Hide and Reveal only build argument lists,
// which RunCli or RunCliOnTerminal then runs; an empty password file name leaves the option out,
// so the program has to prompt or give up. Reveal reads one fixed picture, hidden.bmp, so a test
// must make that picture before it can expect a reveal to succeed.
std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class CliPasswordsOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        // By the sum the capacity test checks, 64 by 48 pixels have room for 3072 - 24 = 3048
        // bytes and a classic file may take 24 fewer, 3024, so the 700 bytes of notes.txt fit.
        test::WriteBmp24(Path("cover.bmp"), test::SeededCover(64, 48, 5));
        test::WriteFileBytes(Path("notes.txt"), plain_);
        test::WriteFileBytes(Path("pw"), AsBytes("tiger lily\n"));
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // In the classic container, whose answers these cases know.
    std::vector<std::string> Hide(const std::string& out, const std::string& passwordFile) const {
        std::vector<std::string> args = {"hide",   "--cover",         Path("cover.bmp"),
                                         "--file", Path("notes.txt"), "--out",
                                         out,      "--format",        "classic"};
        if (!passwordFile.empty()) args.insert(args.end(), {"--password-file", passwordFile});
        return args;
    }
    std::vector<std::string> Reveal(const std::string& out, const std::string& passwordFile) const {
        std::vector<std::string> args = {"reveal", "--image", Path("hidden.bmp"), "--out", out};
        if (!passwordFile.empty()) args.insert(args.end(), {"--password-file", passwordFile});
        return args;
    }
    // Reveals hidden.bmp with the password file: the password the picture was hidden with.
    void ExpectHiddenWithThePassword() {
        // Reveal passes no --force, so a check.txt left by an earlier call would make it fail;
        // removing a file that is not there is no error.
        fs::remove(Path("check.txt"));
        const auto r = RunCli(Reveal(Path("check.txt"), Path("pw")));
        // ASSERT leaves only this helper: the calling test is marked as failed but runs on.
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(test::ReadFileBytes(Path("check.txt")), plain_);
    }

    test::TempDir dir_;
    std::vector<std::uint8_t> plain_ = test::SeededBytes(700, 6);
};

TEST_F(CliPasswordsOutputs, APasswordFileOfMinusReadsStandardInput) {
    const auto hidden = RunCli(Hide(Path("hidden.bmp"), "-"), "tiger lily\n");
    ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
    ExpectHiddenWithThePassword();
    // No newline at the end this time: the same password must come out with or without one.
    const auto revealed = RunCli(Reveal(Path("back.txt"), "-"), "tiger lily");
    ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
    EXPECT_EQ(test::ReadFileBytes(Path("back.txt")), plain_);

    const auto encrypted = RunCli(
        {"encrypt", "--password-file", "-", "--in", Path("notes.txt"), "--out", Path("notes.enc")},
        "tiger lily\n");
    ASSERT_EQ(encrypted.ExitCode, 0) << encrypted.Err;
    // Without --out the decrypted bytes go to standard output. A std::string keeps zero bytes, so
    // the comparison below covers the full 700.
    const auto decrypted =
        RunCli({"decrypt", "--password-file", Path("pw"), "--in", Path("notes.enc")});
    ASSERT_EQ(decrypted.ExitCode, 0) << decrypted.Err;
    EXPECT_EQ(AsBytes(decrypted.Out), plain_);
}

struct PromptCase {
    const char* What;
    bool Hide;  // else reveal
    // One entry for each prompt expected, so the count also tells the test whether a second prompt
    // should appear.
    std::vector<std::string> Answers;
    int Exit;
    const char* Shown;  // expected on the terminal
};

TEST_F(CliPasswordsOutputs, ThePromptAsksWithoutEcho) {
    ASSERT_EQ(RunCli(Hide(Path("hidden.bmp"), Path("pw"))).ExitCode, 0);
    const PromptCase cases[] = {
        {"hide asks twice", true, {"tiger lily", "tiger lily"}, 0, "Password again: "},
        {"a second answer that differs",
         true,
         {"tiger lily", "tiger lilly"},
         2,
         "lumvault-cli: the two passwords differ"},
        {"an empty password", true, {""}, 2, "lumvault-cli: An empty password is refused"},
        {"reveal asks once", false, {"tiger lily"}, 0, "Decoded and verified: "},
        {"a wrong password", false, {"tiger"}, 2, "The password, cipher or mode is wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove(Path("made"));
        const auto args = c.Hide ? Hide(Path("made.bmp"), "") : Reveal(Path("made"), "");
        // Outputs of the case before must go, as no --force is given: made.bmp from the first case
        // would have the second refused for the existing file, not for the differing passwords.
        fs::remove(Path("made.bmp"));
        const auto r = test::RunCliOnTerminal(args, c.Answers);
        EXPECT_EQ(r.ExitCode, c.Exit) << r.Out;
        EXPECT_EQ(r.Out.rfind("Password: ", 0), 0u) << r.Out;
        EXPECT_NE(r.Out.find(c.Shown), std::string::npos) << r.Out;
        // Three cases type an answer with this word in it, so finding it on the terminal means the
        // typing was echoed.
        EXPECT_EQ(r.Out.find("lily"), std::string::npos) << "echoed: " << r.Out;
        const bool again = r.Out.find("Password again: ") != std::string::npos;
        // The empty password has one answer and expects no second prompt: it is refused as soon as
        // it is entered.
        EXPECT_EQ(again, c.Hide && c.Answers.size() == 2) << r.Out;
        EXPECT_EQ(fs::exists(Path(c.Hide ? "made.bmp" : "made")), c.Exit == 0);
    }
    // What the prompt took is the password: the picture reveals with the file's.
    ASSERT_EQ(
        test::RunCliOnTerminal(Hide(Path("made.bmp"), ""), {"tiger lily", "tiger lily"}).ExitCode,
        0);
    // Takes the place of the picture hidden with the password file, so the reveal that follows
    // tests the one made at the prompt.
    fs::rename(Path("made.bmp"), Path("hidden.bmp"));
    ExpectHiddenWithThePassword();

    // encrypt asks twice as well.
    const auto enc =
        test::RunCliOnTerminal({"encrypt", "--in", Path("notes.txt"), "--out", Path("notes.enc")},
                               {"tiger lily", "tiger lily"});
    ASSERT_EQ(enc.ExitCode, 0) << enc.Out;
    const auto dec = RunCli({"decrypt", "--password-file", Path("pw"), "--in", Path("notes.enc")});
    EXPECT_EQ(AsBytes(dec.Out), plain_);
}

TEST_F(CliPasswordsOutputs, NoPasswordWithoutATerminalIsAUsageError) {
    for (const auto& args :
         {Hide(Path("x.bmp"), ""), Reveal(Path("x.txt"), ""),
          std::vector<std::string>{"encrypt", "--in", Path("notes.txt"), "--out", Path("x.enc")}}) {
        // The password waits on standard input, yet must not be taken from there unless
        // --password-file - asks for it. Reveal's picture does not exist in this test, so the
        // exact message below also shows that the missing password is reported first.
        const auto r = RunCli(args, "tiger lily\n");
        EXPECT_EQ(r.ExitCode, 1) << Describe(args, r);
        EXPECT_EQ(r.Err,
                  "lumvault-cli: no password: give --password-file FILE (- for standard input) or "
                  "run on a terminal\n");
    }
    EXPECT_FALSE(fs::exists(Path("x.bmp")));
    EXPECT_FALSE(fs::exists(Path("x.enc")));
}

struct OutputCase {
    const char* Command;
    std::vector<std::string> Extra;  // beyond the command's own words
    int Exit;
    bool Replaced;
    const char* Out;  // standard output's first line, "" for none
};

// Every command that writes a file, run onto an existing one.
TEST_F(CliPasswordsOutputs, AnExistingOutputNeedsForceAndQuietSilences) {
    ASSERT_EQ(RunCli(Hide(Path("hidden.bmp"), Path("pw"))).ExitCode, 0);
    const OutputCase cases[] = {
        {"hide", {}, 2, false, ""},
        {"hide", {"--force"}, 0, true, "Flashing notes.txt"},
        {"hide", {"--force", "--quiet"}, 0, true, ""},
        {"hide", {"--quiet"}, 2, false, ""},
        {"reveal", {}, 2, false, ""},
        {"reveal", {"--force"}, 0, true, "Decoded and verified: "},
        {"reveal", {"--quiet", "--force"}, 0, true, ""},
        {"encrypt", {}, 2, false, ""},
        {"encrypt", {"--force"}, 0, true, ""},
        {"decrypt", {}, 2, false, ""},
        {"decrypt", {"--force"}, 0, true, ""},
    };
    for (const auto& c : cases) {
        const std::string command = c.Command;
        const std::string out = Path(command == "hide" ? "out.bmp" : "out.bin");
        // Written anew for each case, so a replacement made by one case cannot pass for the work
        // of the next.
        test::WriteFileBytes(out, AsBytes("old"));
        std::vector<std::string> args;
        if (command == "hide") args = Hide(out, Path("pw"));
        if (command == "reveal") args = Reveal(out, Path("pw"));
        if (command == "encrypt" || command == "decrypt") {
            // Both commands get the plain notes.txt. For decrypt that is not encrypted data, but
            // its forced case expects success all the same, as only the replacement is checked
            // here and not the content.
            args = {command,           "--password-file", Path("pw"), "--in",
                    Path("notes.txt"), "--out",           out};
        }
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        const auto r = RunCli(args);
        EXPECT_EQ(r.ExitCode, c.Exit) << Describe(args, r);
        EXPECT_EQ(test::ReadFileBytes(out) != AsBytes("old"), c.Replaced) << Describe(args, r);
        // Compares just the beginning, since what follows may vary. With an empty expectation this
        // compares nothing with nothing and holds for any output, hence the separate check below.
        EXPECT_EQ(r.Out.substr(0, std::string(c.Out).size()), c.Out) << Describe(args, r);
        if (*c.Out == '\0') {
            EXPECT_EQ(r.Out, "") << Describe(args, r);
        }
        if (c.Exit == 0) {
            // Holds without --quiet too: the ten characters of the password draw no warning about
            // a short one.
            EXPECT_EQ(r.Err, "") << Describe(args, r);
        } else {
            // The case of hide with --quiet alone comes here as well: the option silences standard
            // output, not the reason for a refusal.
            EXPECT_EQ(r.Err, "lumvault-cli: '" + out + "' exists; give --force to replace it\n");
        }
        if (command == "hide" && c.Exit == 0 && *c.Out != '\0') {
            EXPECT_NE(r.Out.find("\nSaved to " + out + "\n"), std::string::npos) << r.Out;
        }
    }
}

}  // namespace
}  // namespace lumvault
