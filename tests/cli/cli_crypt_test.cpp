// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli encrypt and decrypt end to end: round trips in every mode through files and
// through standard input and output, with a raw key (with and without IV) and with a password
// file; known answers; the same inputs giving the same output.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/run_cli.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::FromHex;
using test::RunCli;
using test::SeededBytes;
using test::ToHex;

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::size_t PaddedLength(std::size_t size) {
    return (size + 4095) / 4096 * 4096;
}

enum class KeyKind { Key, KeyAndIv, PasswordFile };
enum class Channel { Files, Pipes };

class CliCrypt : public ::testing::Test {
  protected:
    void SetUp() override {
        passwordFile_ = (dir_ / "password").string();
        test::WriteFileBytes(passwordFile_, AsBytes("open sesame\n"));
    }

    std::vector<std::string> KeyArgs(KeyKind kind, const std::string& cipher) const {
        switch (kind) {
            case KeyKind::Key:
                return {"--key", "00112233445566778899AABBCCDDEEFF0123456789abcdef"};
            case KeyKind::KeyAndIv:
                return {"--key", "0f1e2d3c4b5a6978", "--iv",
                        cipher == "Gost" ? "A0A1A2A3A4A5A6A7" : "0102030405060708"};
            case KeyKind::PasswordFile:
                return {"--password-file", passwordFile_};
        }
        return {};
    }

    // One run of encrypt or decrypt; returns the output bytes, or fails the test.
    std::vector<std::uint8_t> Run(const std::string& command, const std::string& cipher,
                                  const std::string& mode, KeyKind kind, Channel channel,
                                  const std::vector<std::uint8_t>& input) {
        std::vector<std::string> args = {command, "--cipher", cipher, "--mode", mode};
        const auto keyArgs = KeyArgs(kind, cipher);
        args.insert(args.end(), keyArgs.begin(), keyArgs.end());
        std::string stdinText;
        const fs::path in = dir_ / "in.bin";
        const fs::path out = dir_ / "out.bin";
        if (channel == Channel::Files) {
            test::WriteFileBytes(in, input);
            fs::remove(out);
            args.insert(args.end(), {"--in", in.string(), "--out", out.string()});
        } else {
            stdinText = AsText(input);
        }
        const auto r = RunCli(args, stdinText);
        EXPECT_EQ(r.ExitCode, 0) << Describe(args, r);
        EXPECT_EQ(r.Err, "") << Describe(args, r);
        if (channel == Channel::Pipes) return AsBytes(r.Out);
        EXPECT_EQ(r.Out, "") << Describe(args, r);
        return fs::exists(out) ? test::ReadFileBytes(out) : std::vector<std::uint8_t>{};
    }

    test::TempDir dir_;
    std::string passwordFile_;
};

// Every mode meets every way of keying and both channels; the sizes rotate through the empty
// file, a partial block, a whole chunk and a chunk and a bit, so each process run counts.
TEST_F(CliCrypt, RoundTripsInEveryMode) {
    const char* const modes[] = {"cts", "cbc", "cfb", "ofb", "ecb"};
    const KeyKind kinds[] = {KeyKind::Key, KeyKind::KeyAndIv, KeyKind::PasswordFile};
    const std::size_t sizes[] = {0, 13, 4096, 5000, 1};
    for (int m = 0; m < 5; ++m) {
        for (int k = 0; k < 3; ++k) {
            const std::string mode = modes[m];
            const char* cipher = (m + k) % 3 == 2 ? "Blowfish" : "Gost";
            const std::size_t size = sizes[(m + 2 * k) % 5];
            const Channel channel = (m + k) % 2 == 0 ? Channel::Files : Channel::Pipes;
            SCOPED_TRACE(std::string(cipher) + " " + mode + " key kind " + std::to_string(k) +
                         " size " + std::to_string(size) +
                         (channel == Channel::Files ? " files" : " pipes"));
            const auto plain = SeededBytes(size, static_cast<std::uint32_t>(size) + 3);
            const auto encrypted = Run("encrypt", cipher, mode, kinds[k], channel, plain);
            const auto back = Run("decrypt", cipher, mode, kinds[k], channel, encrypted);
            if (mode == "ecb") {
                // Encryption pads to whole 4096-byte chunks; decryption keeps the filler.
                EXPECT_EQ(encrypted.size(), PaddedLength(size));
                ASSERT_EQ(back.size(), encrypted.size());
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
            } else {
                EXPECT_EQ(encrypted.size(), size);
                EXPECT_EQ(back, plain);
            }
            if (size > 0) {
                EXPECT_FALSE(std::equal(plain.begin(), plain.end(), encrypted.begin()));
            }
        }
    }
}

TEST_F(CliCrypt, SameInputsGiveTheSameOutput) {
    const auto plain = SeededBytes(5000, 77);
    for (const char* mode : {"cts", "cbc", "cfb", "ofb"}) {
        SCOPED_TRACE(mode);
        const auto first =
            Run("encrypt", "Gost", mode, KeyKind::PasswordFile, Channel::Files, plain);
        EXPECT_EQ(Run("encrypt", "Gost", mode, KeyKind::PasswordFile, Channel::Pipes, plain),
                  first);
    }
    // cmECB adds random filler to a partial chunk, but a whole chunk is not padded.
    const auto whole = SeededBytes(8192, 78);
    EXPECT_EQ(Run("encrypt", "Gost", "ecb", KeyKind::PasswordFile, Channel::Files, whole),
              Run("encrypt", "Gost", "ecb", KeyKind::PasswordFile, Channel::Pipes, whole));
}

TEST_F(CliCrypt, KeyIvPasswordAndModeEachChangeTheOutput) {
    const auto plain = SeededBytes(100, 79);
    const auto base = Run("encrypt", "Gost", "cbc", KeyKind::Key, Channel::Files, plain);
    EXPECT_NE(Run("encrypt", "Gost", "cbc", KeyKind::KeyAndIv, Channel::Files, plain), base);
    EXPECT_NE(Run("encrypt", "Gost", "cbc", KeyKind::PasswordFile, Channel::Files, plain), base);
    EXPECT_NE(Run("encrypt", "Gost", "cfb", KeyKind::Key, Channel::Files, plain), base);
    EXPECT_NE(Run("encrypt", "Blowfish", "cbc", KeyKind::Key, Channel::Files, plain), base);
    // The password file's one trailing newline is not part of the password.
    const auto withNewline =
        Run("encrypt", "Gost", "cbc", KeyKind::PasswordFile, Channel::Files, plain);
    test::WriteFileBytes(passwordFile_, AsBytes("open sesame"));
    EXPECT_EQ(Run("encrypt", "Gost", "cbc", KeyKind::PasswordFile, Channel::Files, plain),
              withNewline);
    test::WriteFileBytes(passwordFile_, AsBytes("open sesame\n\n"));
    EXPECT_NE(Run("encrypt", "Gost", "cbc", KeyKind::PasswordFile, Channel::Files, plain),
              withNewline);
}

// Blowfish's published block vectors through the whole program: one block in cmECB is padded
// to a chunk, whose first eight bytes are the block's encryption.
TEST_F(CliCrypt, BlowfishKnownAnswersThroughTheProgram) {
    const struct {
        const char* Key;
        const char* In;
        const char* Out;
    } cases[] = {{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
                 {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                 {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"}};
    for (const auto& c : cases) {
        const std::vector<std::string> args = {"encrypt", "--cipher", "Blowfish", "--mode",
                                               "ecb",     "--key",    c.Key};
        const auto r = RunCli(args, AsText(FromHex(c.In)));
        ASSERT_EQ(r.ExitCode, 0) << Describe(args, r);
        ASSERT_EQ(r.Out.size(), 4096u);
        EXPECT_EQ(ToHex(reinterpret_cast<const std::uint8_t*>(r.Out.data()), 8), c.Out);

        std::string blocks;
        for (int i = 0; i < 512; ++i) blocks += AsText(FromHex(c.In));
        const auto whole = RunCli(args, blocks);
        ASSERT_EQ(whole.Out.size(), 4096u);
        std::string expected;
        for (int i = 0; i < 512; ++i) expected += AsText(FromHex(c.Out));
        EXPECT_EQ(whole.Out, expected);
    }
}

TEST_F(CliCrypt, InlineOptionValuesWork) {
    const auto plain = SeededBytes(40, 80);
    const auto spaced = Run("encrypt", "Gost", "ofb", KeyKind::Key, Channel::Pipes, plain);
    const auto r = RunCli({"encrypt", "--cipher=Gost", "--mode=ofb",
                           "--key=00112233445566778899AABBCCDDEEFF0123456789abcdef"},
                          AsText(plain));
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(AsBytes(r.Out), spaced);
}

TEST_F(CliCrypt, AFailedWriteLeavesNothingBehind) {
    const fs::path out = dir_ / "missing-folder" / "out.bin";
    const std::vector<std::string> args = {"encrypt", "--key", "00", "--out", out.string()};
    const auto r = RunCli(args, "some bytes");
    EXPECT_EQ(r.ExitCode, 2) << Describe(args, r);
    EXPECT_NE(r.Err.find(out.string()), std::string::npos) << Describe(args, r);
    EXPECT_FALSE(fs::exists(out.parent_path()));

    // An existing output is replaced only by a complete result.
    const fs::path existing = dir_ / "keep.bin";
    test::WriteFileBytes(existing, AsBytes("old"));
    const auto bad = RunCli({"encrypt", "--key", "0g", "--out", existing.string()}, "new");
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_EQ(AsText(test::ReadFileBytes(existing)), "old");
}

}  // namespace
}  // namespace lumvault
