// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli end to end: help texts, the cipher list, the self-test, and the shape of every
// usage error (one line, exit 1) and failure (one line, exit 2).
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/cipher_registry.h"
#include "lumvault_version.h"
#include "tests/cli/run_cli.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::Describe;
using test::RunCli;

// The tests run the program through RunCli and compare its exit status, standard output and
// standard error with fixed texts or with the cipher registry of the test's own process. Help,
// version, listing and self-test must succeed, while a table of bad command lines pins the form of
// each error. Output is cut into lines here so that rows can be matched by index. A last piece
// without a newline still counts as a line, and a final newline adds no empty one: "a\nb" and
// "a\nb\n" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A text shorter than the prefix compares unequal instead of throwing, so empty output simply
// gives false.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Both the help test and the overview test walk this list, so a new command is covered by them
// once its name is added here.
const char* const kCommands[] = {"ciphers",  "selftest", "encrypt", "decrypt",
                                 "capacity", "hide",     "reveal",  "bench"};

TEST(CliBasics, EveryCommandHasHelp) {
    for (const char* command : kCommands) {
        const std::vector<std::string> args = {command, "--help"};
        const auto r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0) << Describe(args, r);
        EXPECT_TRUE(StartsWith(r.Out, std::string("Usage: lumvault-cli ") + command))
            << Describe(args, r);
        EXPECT_EQ(r.Err, "");
    }
    // "-h" too, and help wins over any other word, even a wrong one.
    const auto r = RunCli({"hide", "--bogus", "-h"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(StartsWith(r.Out, "Usage: lumvault-cli hide"));
}

TEST(CliBasics, OverviewListsTheCommands) {
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    for (const char* command : kCommands) {
        // The two spaces before and the one after tie the match to an entry of the list, not to
        // the same letters inside a longer word.
        EXPECT_NE(help.Out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
    const auto none = RunCli({});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Out, "");
    // Without arguments the same text as --help appears, but on standard error and with exit 1.
    EXPECT_EQ(none.Err, help.Out);

    const auto unknown = RunCli({"frobnicate"});
    EXPECT_EQ(unknown.ExitCode, 1);
    // The newline belongs to the prefix, so the first line must end right there; more text may
    // follow it.
    EXPECT_TRUE(StartsWith(unknown.Err, "lumvault-cli: unknown command 'frobnicate'\n"));
}

TEST(CliBasics, VersionIsTheBuildsVersion) {
    const auto r = RunCli({"--version"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, std::string("lumvault-cli ") + kVersion + "\n");
    EXPECT_EQ(r.Err, "");
    // The comparison above would pass for an empty version too, since both sides use kVersion; the
    // dot rules that out.
    EXPECT_NE(std::string(kVersion).find('.'), std::string::npos);
}

TEST(CliBasics, CiphersListsTheRegistryInOrder) {
    // Fills the registry that CipherEntries() reads in this process. Several tests call it, so a
    // repeated call must not add entries, or the counts would stop matching the program's output.
    RegisterCatalogue();
    const auto r = RunCli({"ciphers"});
    ASSERT_EQ(r.ExitCode, 0) << Describe({"ciphers"}, r);
    EXPECT_EQ(r.Err, "");
    const auto lines = Lines(r.Out);
    // The loop indexes lines by registry position, so a wrong count has to end the test first.
    ASSERT_EQ(lines.size(), CipherEntries().size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& e = CipherEntries()[i];
        // A row has five fields parted by tabs: name, class name, block size in bytes, largest key
        // in bytes, and description.
        EXPECT_EQ(lines[i], e.Name + "\t" + e.Class->ClassName + "\t" +
                                std::to_string(e.Class->Sizes.BlockBytes) + "\t" +
                                std::to_string(e.Class->Sizes.MaxKeySize) + "\t" + e.Description);
    }
    // The loop takes its expected values from the registry, so a wrong size there could go
    // unnoticed. These two rows are spelled out instead: Gost has 8-byte blocks and keys up to 32
    // bytes. The closing tab stands before an empty description.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Gost\tTCipher_Gost\t8\t32\t"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Blowfish\tTCipher_Blowfish\t8\t56\t"),
              lines.end());
}

TEST(CliBasics, SelftestPasses) {
    RegisterCatalogue();
    const auto r = RunCli({"selftest"});
    EXPECT_EQ(r.ExitCode, 0) << Describe({"selftest"}, r);
    const auto lines = Lines(r.Out);
    // One line per cipher plus one for the hash, which comes last.
    ASSERT_EQ(lines.size(), CipherEntries().size() + 1);
    for (std::size_t i = 0; i < CipherEntries().size(); ++i) {
        EXPECT_EQ(lines[i], std::string(CipherEntries()[i].Class->ClassName) + "\tok");
    }
    EXPECT_EQ(lines.back(), "THash_RipeMD256\tok");
}

// One bad command line and the outcome it must have. Exit is 1 when the arguments themselves are
// wrong and 2 when a named file cannot be read. Arguments are judged first: /nonexistent/pw
// together with --iv gives 1, but on its own with decrypt it gives 2. Positions in the hexadecimal
// messages count from 1, so "0g" fails at character 2.
struct ErrorCase {
    std::vector<std::string> Args;
    int Exit;
    const char* Message;  // expected within the one line on standard error
};

// Arguments that never reach a file: usage errors and files that do not exist.
const ErrorCase kErrors[] = {
    {{"ciphers", "extra"}, 1, "unexpected argument 'extra'"},
    {{"selftest", "--fast"}, 1, "unknown option '--fast'"},
    {{"encrypt"}, 1, "no password: give --password-file FILE (- for standard input)"},
    {{"decrypt", "--mode", "cbc"}, 1, "no password: give --password-file FILE"},
    {{"encrypt", "--password-file", "-"},
     1,
     "standard input cannot carry both the password and the data: give --in FILE"},
    {{"encrypt", "--key", "00", "--password-file", "/nonexistent/pw"}, 1, "exactly one of"},
    {{"encrypt", "--key", "0g"}, 1, "--key is not hexadecimal (character 2)"},
    {{"encrypt", "--key", "zz00"}, 1, "--key is not hexadecimal (character 1)"},
    {{"encrypt", "--key", "abc"}, 1, "--key must have an even number of hex digits"},
    {{"decrypt", "--key", "00", "--iv", "0011"},
     1,
     "--iv must be exactly 8 bytes for TCipher_Gost"},
    {{"decrypt", "--key", "00", "--iv", "0x11223344556677"},
     1,
     "--iv is not hexadecimal (character 2)"},
    {{"encrypt", "--cipher", "Blowfish", "--key", "00", "--iv", ""}, 1, "--iv must be exactly 8"},
    {{"encrypt", "--password-file", "/nonexistent/pw", "--iv", "0011223344556677"},
     1,
     "--iv goes with --key"},
    {{"encrypt", "--cipher", "Nope", "--key", "00"}, 1, "unknown cipher 'Nope'; valid names: "},
    {{"decrypt", "--mode", "xts", "--key", "00"},
     1,
     "unknown mode 'xts' (use cts, cbc, cfb, ofb or ecb)"},
    {{"encrypt", "--key"}, 1, "option --key needs a value"},
    {{"encrypt", "--key", "00", "--mode", "cbc", "--mode", "cfb"}, 1, "option --mode given twice"},
    {{"encrypt", "--key", "00", "plain.txt"}, 1, "unexpected argument 'plain.txt'"},
    {{"encrypt", "-k", "00"}, 1, "unexpected argument '-k'"},
    {{"bench", "--mib", "0"}, 1, "--mib must lie in 1..4096"},
    {{"bench", "--mib", "x"}, 1, "--mib is not a 32-bit number"},
    {{"encrypt", "--key", "00", "--in", "/nonexistent/plain.txt"}, 2, "/nonexistent/plain.txt"},
    {{"decrypt", "--password-file", "/nonexistent/pw"}, 2, "/nonexistent/pw"},
    {{"capacity"}, 1, "option --image is required"},
    {{"capacity", "--image", "/nonexistent/cover.bmp"}, 2, "/nonexistent/cover.bmp"},
    {{"reveal", "--image", "/nonexistent/cover.bmp"}, 1, "option --out is required"},
};

TEST(CliBasics, ErrorsAreOneLineWithTheirExitStatus) {
    for (const auto& c : kErrors) {
        const auto r = RunCli(c.Args);
        // A crash must not pass for an ordinary error exit.
        EXPECT_EQ(r.Signal, 0) << Describe(c.Args, r);
        EXPECT_EQ(r.ExitCode, c.Exit) << Describe(c.Args, r);
        // Errors leave standard output empty, so a reader of the output never takes a message for
        // data.
        EXPECT_EQ(r.Out, "") << Describe(c.Args, r);
        EXPECT_TRUE(StartsWith(r.Err, "lumvault-cli: ")) << Describe(c.Args, r);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << Describe(c.Args, r);
        // One newline in all, and as the last character by the next check, means exactly one
        // complete line.
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << Describe(c.Args, r);
        EXPECT_EQ(r.Err.back(), '\n') << Describe(c.Args, r);
    }
}

// The table above checks this message only up to the start of the names; here the whole text must
// match, names in registry order.
TEST(CliBasics, UnknownCipherListsEveryValidName) {
    RegisterCatalogue();
    const auto r = RunCli({"encrypt", "--cipher", "Nope", "--key", "00"});
    EXPECT_EQ(r.ExitCode, 1);
    std::string names;
    // The separator goes in front of each name but the first, so two names X and Y give "X, Y"
    // with no comma at the end.
    for (const auto& e : CipherEntries()) names += (names.empty() ? "" : ", ") + e.Name;
    EXPECT_EQ(r.Err, "lumvault-cli: unknown cipher 'Nope'; valid names: " + names + "\n");
}

}  // namespace
}  // namespace lumvault
