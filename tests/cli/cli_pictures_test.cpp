// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli capacity, hide and reveal end to end on small cover pictures made by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>

#include "container/hidden_file_header.h"
#include "tests/cli/cover_bmp.h"
#include "tests/cli/run_cli.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::RunCli;
using test::SeededBytes;

// Reveal's one answer when neither a classic container nor a sealed file opens.
constexpr const char* kNoFileForPassword =
    "lumvault-cli: No hidden file found for this password.\n";

std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class CliPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        cover_ = Path("cover.bmp");
        test::WriteBmp24(cover_, test::SeededCover(64, 48, 1));  // 3072 pixels
        password_ = Path("password");
        test::WriteFileBytes(password_, AsBytes("hunter22\n"));
        wrongPassword_ = Path("wrong");
        test::WriteFileBytes(wrongPassword_, AsBytes("hunter33\n"));
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string MakeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        test::WriteFileBytes(dir_ / name, bytes);
        return Path(name);
    }

    test::CliResult Hide(const std::string& file, const std::string& out,
                         std::vector<std::string> extra = {}, const std::string& cover = {}) {
        std::vector<std::string> args = {"hide",
                                         "--cover",
                                         cover.empty() ? cover_ : cover,
                                         "--file",
                                         file,
                                         "--out",
                                         out,
                                         "--password-file",
                                         password_,
                                         "--force"};  // the cases reuse their output names
        // These cases are about the classic container, which is no longer the default.
        if (std::find(extra.begin(), extra.end(), "--format") == extra.end()) {
            args.insert(args.end(), {"--format", "classic"});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }

    test::CliResult Reveal(const std::string& image, const std::string& out,
                           std::vector<std::string> extra = {}) {
        // The cases reuse their output names.
        std::vector<std::string> args = {"reveal", "--image", image, "--out", out, "--force"};
        if (std::find(extra.begin(), extra.end(), "--password-file") == extra.end()) {
            args.insert(args.end(), {"--password-file", password_});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }

    test::TempDir dir_;
    std::string cover_;
    std::string password_;
    std::string wrongPassword_;
};

TEST_F(CliPictures, CapacityCountsTheHeaderTwice) {
    const auto r = RunCli({"capacity", "--image", cover_, "--bytes"});
    EXPECT_EQ(r.ExitCode, 0) << Describe({"capacity", "--image", cover_}, r);
    // The third line: the sealed container's largest file, half a stream bit for each of the
    // 9216 samples that may change less the 3 of the first coloured pixel and the 640 of the salt
    // and the code width, 8573 / 2 / 8 - 318 - 17 bytes; the fourth, at a quarter of a bit,
    // nothing in so small a picture.
    EXPECT_EQ(r.Out, "3048\n3024\n200\n0\n");
}

TEST_F(CliPictures, HideThenRevealThroughEveryLosslessOutput) {
    const auto plain = SeededBytes(1000, 2);
    const std::string file = MakeFile("notes.txt", plain);
    for (const char* out :
         {"hidden.bmp", "hidden.tif", "hidden.tiff", "hidden.png", "HIDDEN.BMP"}) {
        SCOPED_TRACE(out);
        const auto hidden = Hide(file, Path(out));
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        EXPECT_EQ(hidden.Out, "Flashing notes.txt\nWrote: 1024\nSaved to " + Path(out) + "\n");
        EXPECT_EQ(hidden.Err, "");
        const std::string restored = Path("restored.txt");
        fs::remove(restored);
        const auto revealed = Reveal(Path(out), restored);
        ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
        EXPECT_EQ(revealed.Out, "Decoded and verified: " + restored + "\n");
        EXPECT_EQ(test::ReadFileBytes(restored), plain);
    }
    // The cover itself is never changed.
    EXPECT_EQ(Reveal(cover_, Path("none")).Err, kNoFileForPassword);
}

TEST_F(CliPictures, EveryTiffCompressionKeepsTheHiddenBits) {
    const auto plain = SeededBytes(2000, 3);
    const std::string file = MakeFile("data.bin", plain);
    for (const char* compression : {"lzw", "deflate", "adobe-deflate", "pixarlog"}) {
        SCOPED_TRACE(compression);
        const auto hidden = Hide(file, Path("hidden.tif"), {"--compression", compression});
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        const auto revealed = Reveal(Path("hidden.tif"), Path("back.bin"));
        ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
        EXPECT_EQ(test::ReadFileBytes(Path("back.bin")), plain);
    }
    const auto bad = Hide(file, Path("x.tif"), {"--compression", "jpeg"});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Err.find("unknown compression 'jpeg'"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("x.tif")));
}

std::uint16_t TiffCompressionTag(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return 0;
    std::uint16_t compression = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return compression;
}

// The stored "tiff" index chooses the codec exactly as the desktop program's Save does: 0..3 the
// four codecs, anything else an uncompressed file.
TEST_F(CliPictures, StoredTiffIndexChoosesTheCodecAsTheDesktopDoes) {
    const std::string file = MakeFile("data.bin", SeededBytes(300, 3));
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"0", COMPRESSION_LZW},      {"1", COMPRESSION_DEFLATE}, {"2", COMPRESSION_ADOBE_DEFLATE},
        {"3", COMPRESSION_PIXARLOG}, {"-1", COMPRESSION_NONE},   {"7", COMPRESSION_NONE}};
    for (const auto& [stored, tag] : cases) {
        SCOPED_TRACE(stored);
        const std::string settings =
            MakeFile("t.seed", AsBytes(std::string("tiff=") + stored + "\r\n"));
        const auto hidden = Hide(file, Path("t.tif"), {"--settings", settings});
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        EXPECT_EQ(TiffCompressionTag(Path("t.tif")), tag);
    }
}

TEST_F(CliPictures, EveryModeAndAnEmptyFile) {
    const std::string bigCover = Path("big.bmp");
    test::WriteBmp24(bigCover, test::SeededCover(100, 50, 4));  // room for a padded cmECB chunk
    const std::pair<const char*, std::size_t> cases[] = {
        {"cts", 0}, {"cbc", 333}, {"cfb", 1}, {"ofb", 4100}, {"ecb", 333}};
    for (const auto& [mode, size] : cases) {
        SCOPED_TRACE(std::string(mode) + " " + std::to_string(size));
        const auto plain = SeededBytes(size, 5);
        const auto hidden = Hide(MakeFile("f.bin", plain), Path("m.png"),
                                 {"--mode", mode, "--cipher", "Blowfish"}, bigCover);
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        const std::size_t carried = std::string(mode) == "ecb" ? (size + 4095) / 4096 * 4096 : size;
        EXPECT_EQ(hidden.Out, "Flashing f.bin\nWrote: " + std::to_string(24 + carried) +
                                  "\nSaved to " + Path("m.png") + "\n");
        const auto revealed =
            Reveal(Path("m.png"), Path("f.out"), {"--mode", mode, "--cipher", "Blowfish"});
        ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
        EXPECT_EQ(test::ReadFileBytes(Path("f.out")), plain);
    }
}

// WebP is saved losslessly; --keep-metadata is accepted whether or not the cover holds any.
TEST_F(CliPictures, LosslessWebpOutputCarriesTheFile) {
    const auto plain = SeededBytes(700, 20);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--keep-metadata"}}) {
        const std::string name = extra.empty() ? "plain" : "kept";
        SCOPED_TRACE(name);
        const auto hidden = Hide(MakeFile(name + ".bin", plain), Path(name + ".webp"), extra);
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        EXPECT_EQ(hidden.Err, "");
        const auto revealed = Reveal(Path(name + ".webp"), Path(name + ".out"));
        ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
        EXPECT_EQ(test::ReadFileBytes(Path(name + ".out")), plain);
    }
}

TEST_F(CliPictures, ALossyOutputIsRefusedBeforeAnythingIsWritten) {
    const std::string file = MakeFile("notes.txt", {1, 2, 3});
    for (const char* out : {"x.jpg", "x.JPEG", "x.gif", "x.avif", "noextension"}) {
        const auto r = Hide(file, Path(out));
        EXPECT_EQ(r.ExitCode, 1) << out;
        EXPECT_NE(r.Err.find("use .bmp, .tif, .tiff, .png or .webp (lossy formats destroy "
                             "hidden data)"),
                  std::string::npos)
            << r.Err;
        EXPECT_FALSE(fs::exists(Path(out))) << out;
    }
    // The help names the same extensions.
    const auto help = RunCli({"hide", "--help"});
    EXPECT_NE(help.Out.find("(.bmp, .tif, .tiff, .png or .webp; lossy formats"), std::string::npos)
        << help.Out;
    // Checked before the cover is even read.
    const auto r = Hide(file, Path("x.jpg"), {}, Path("absent.bmp"));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("cannot save"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("x.jpg")));
}

TEST_F(CliPictures, APictureWithoutAContainer) {
    // Without a classic container the picture may be sealed, which only a password can tell.
    const std::vector<std::string> args = {"reveal",        "--image",         cover_,   "--out",
                                           Path("out.bin"), "--password-file", password_};
    const auto r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 2) << Describe(args, r);
    EXPECT_EQ(r.Err, kNoFileForPassword);
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(fs::exists(Path("out.bin")));
    // A picture too small for either container: on a terminal, no password is asked for.
    const std::string tiny = Path("tiny.bmp");
    test::WriteBmp24(tiny, test::SeededCover(30, 30, 3));
    const std::vector<std::string> small = {"reveal", "--image", tiny, "--out", Path("out.bin")};
    const auto s = test::RunCliOnTerminal(small, {});
    EXPECT_EQ(s.ExitCode, 2) << s.Out;
    EXPECT_EQ(s.Out, "lumvault-cli: No hidden data found!\r\n");
    EXPECT_FALSE(fs::exists(Path("out.bin")));
}

TEST_F(CliPictures, AWrongPasswordIsReportedAndWritesNothing) {
    const std::string file = MakeFile("secret.txt", SeededBytes(500, 6));
    ASSERT_EQ(Hide(file, Path("s.bmp")).ExitCode, 0);
    const auto r = Reveal(Path("s.bmp"), Path("out.txt"), {"--password-file", wrongPassword_});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("wrong"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.txt")));
    // An existing file of that name is left as it was.
    test::WriteFileBytes(Path("out.txt"), AsBytes("keep"));
    EXPECT_EQ(Reveal(Path("s.bmp"), Path("out.txt"), {"--password-file", wrongPassword_}).ExitCode,
              2);
    EXPECT_EQ(test::ReadFileBytes(Path("out.txt")), AsBytes("keep"));
    // Without the search, a wrong cipher or mode is a wrong key as well.
    EXPECT_EQ(Reveal(Path("s.bmp"), Path("o2"), {"--cipher", "Blowfish", "--no-search"}).ExitCode,
              2);
    EXPECT_EQ(Reveal(Path("s.bmp"), Path("o2"), {"--mode", "cbc", "--no-search"}).ExitCode, 2);
    EXPECT_FALSE(fs::exists(Path("o2")));
}

TEST_F(CliPictures, ThePasswordCanComeThroughStandardInput) {
    const auto plain = SeededBytes(300, 12);
    ASSERT_EQ(Hide(MakeFile("p.bin", plain), Path("p.bmp")).ExitCode, 0);
    const std::vector<std::string> args = {"reveal",      "--image",         Path("p.bmp"), "--out",
                                           Path("p.out"), "--password-file", "/dev/stdin"};
    const auto r = RunCli(args, "hunter22\n");
    ASSERT_EQ(r.ExitCode, 0) << Describe(args, r);
    EXPECT_EQ(test::ReadFileBytes(Path("p.out")), plain);
}

TEST_F(CliPictures, AFolderAsOutputTakesTheStoredShortName) {
    fs::create_directory(dir_ / "into");
    const struct {
        const char* Name;
        const char* Stored;
    } cases[] = {{"notes.txt", "notes.txt"}, {"report.docx", "REPORT~1.DOC"}};
    for (const auto& c : cases) {
        const auto plain = SeededBytes(100, 7);
        const auto hidden = Hide(MakeFile(c.Name, plain), Path("n.bmp"));
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        EXPECT_EQ(hidden.Out, std::string("Flashing ") + c.Stored + "\nWrote: 124\nSaved to " +
                                  Path("n.bmp") + "\n");
        const auto revealed = Reveal(Path("n.bmp"), Path("into"));
        ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
        const fs::path restored = dir_ / "into" / c.Stored;
        EXPECT_EQ(revealed.Out, "Decoded and verified: " + restored.string() + "\n");
        EXPECT_EQ(test::ReadFileBytes(restored), plain);
    }
}

// A foreign picture may store any name: one that would leave the folder, or that carries control
// characters, a terminal escape, a newline or bytes that are not text, is not used as a name.
TEST_F(CliPictures, AStoredNameNeverLeavesTheFolder) {
    fs::create_directory(dir_ / "into");
    for (const char* stored :
         {"..", ".", "../x", "a/b", "", "\x1b[2J.txt", "a\nb.txt", "a\rb", "\xff\xfe.txt",
          "a\\b.txt", "a b.txt", "toolongname.txt", "x.long"}) {
        auto pixels = test::SeededCover(16, 16, 8);
        const auto header = BuildHeaderBytes({218893578, stored, 0, 3});
        std::vector<std::uint8_t> container(header.begin(), header.end());
        container.insert(container.end(), {9, 9, 9});
        EmbedContainer(pixels.Rows(), container.data(), container.size(), DefaultBitSeed);
        test::WriteBmp24(dir_ / "foreign.bmp", pixels);
        const auto r = Reveal(Path("foreign.bmp"), Path("into"));
        ASSERT_EQ(r.ExitCode, 0) << stored << ": " << r.Err;
        // No check is stored, so the result cannot be verified.
        const fs::path restored = dir_ / "into" / "restored";
        EXPECT_EQ(r.Out, "Maybe decoded: " + restored.string() + "\n") << stored;
        EXPECT_TRUE(fs::is_regular_file(restored)) << stored;
        fs::remove(restored);
    }
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(CliPictures, AFileTooBigIsRefusedWithBothNumbers) {
    const auto fits = Hide(MakeFile("largest.bin", SeededBytes(3024, 9)), Path("fits.bmp"));
    EXPECT_EQ(fits.ExitCode, 0) << fits.Err;
    EXPECT_EQ(fits.Out, "Flashing largest.bin\nWrote: 3048\nSaved to " + Path("fits.bmp") + "\n");
    const auto back = Reveal(Path("fits.bmp"), Path("largest.out"));
    EXPECT_EQ(back.ExitCode, 0) << back.Err;
    EXPECT_EQ(test::ReadFileBytes(Path("largest.out")), SeededBytes(3024, 9));

    const auto big = Hide(MakeFile("big.bin", SeededBytes(3025, 9)), Path("big.bmp"));
    EXPECT_EQ(big.ExitCode, 2);
    EXPECT_EQ(big.Err,
              "lumvault-cli: There is not enough space in image data to write such file\n"
              "lumvault-cli: File is 3049, but i can write 3048\n");
    EXPECT_EQ(big.Out, "");
    EXPECT_FALSE(fs::exists(Path("big.bmp")));

    // In cmECB the padded encryption is what has to fit.
    const auto ecb =
        Hide(MakeFile("small.bin", SeededBytes(10, 9)), Path("ecb.bmp"), {"--mode", "ecb"});
    EXPECT_EQ(ecb.ExitCode, 2);
    EXPECT_NE(ecb.Err.find("File is 4120, but i can write 3048"), std::string::npos) << ecb.Err;
    EXPECT_FALSE(fs::exists(Path("ecb.bmp")));
}

TEST_F(CliPictures, AHugeFileIsRefusedFromItsSizeBeforeItIsRead) {
    // 6 GB, sparse: reading it would take a minute and gigabytes of memory.
    const std::string huge = Path("huge.bin");
    test::WriteFileBytes(huge, {});
    fs::resize_file(huge, std::uint64_t{6} << 30);
    const auto r = Hide(huge, Path("huge.bmp"));
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err,
              "lumvault-cli: There is not enough space in image data to write such file\n"
              "lumvault-cli: File is 6442450968, but i can write 3048\n");
    EXPECT_FALSE(fs::exists(Path("huge.bmp")));
}

TEST_F(CliPictures, APasswordOver64KiBIsRefused) {
    std::string text(64 * 1024, 'p');
    test::WriteFileBytes(password_, AsBytes(text));
    const auto fits = Hide(MakeFile("a.bin", SeededBytes(10, 9)), Path("a.bmp"));
    EXPECT_EQ(fits.ExitCode, 0) << fits.Err;

    text += 'p';
    test::WriteFileBytes(password_, AsBytes(text));
    const auto r = Hide(MakeFile("b.bin", SeededBytes(10, 9)), Path("b.bmp"));
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("is larger than 65536 bytes"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("b.bmp")));

    // A device that never ends is refused after the same 64 KiB.
    const auto zero = RunCli({"hide", "--cover", cover_, "--file", Path("a.bin"), "--out",
                              Path("z.bmp"), "--password-file", "/dev/zero"});
    EXPECT_EQ(zero.ExitCode, 2);
    EXPECT_NE(zero.Err.find("is larger than 65536 bytes"), std::string::npos) << zero.Err;
}

TEST_F(CliPictures, SettingsFileAndOptions) {
    const std::string seed = std::to_string(PackBitSeed({0, 1, 2, 3, 4, 5, 6, 7}));
    const std::string settingsText = "algo=Blowfish\r\nmagic=77\r\nmode=1\r\nseed=" + seed + "\r\n";
    const std::string settings = MakeFile("prog.seed", AsBytes(settingsText));
    const auto plain = SeededBytes(200, 10);
    const std::string file = MakeFile("s.bin", plain);
    ASSERT_EQ(Hide(file, Path("s.bmp"), {"--settings", settings}).ExitCode, 0);
    EXPECT_EQ(test::ReadFileBytes(settings), AsBytes(settingsText)) << "the file is only read";

    const auto same = Reveal(Path("s.bmp"), Path("a.out"), {"--settings", settings});
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    EXPECT_EQ(test::ReadFileBytes(Path("a.out")), plain);

    const auto byOptions = Reveal(
        Path("s.bmp"), Path("b.out"),
        {"--cipher", "Blowfish", "--mode", "cbc", "--magic", "77", "--seed", "0,1,2,3,4,5,6,7"});
    EXPECT_EQ(byOptions.ExitCode, 0) << byOptions.Err;
    EXPECT_EQ(test::ReadFileBytes(Path("b.out")), plain);

    // Options win over the file (seen without the search, which would find the right ones).
    const auto wrongCipher = Reveal(Path("s.bmp"), Path("c.out"),
                                    {"--settings", settings, "--cipher", "Gost", "--no-search"});
    EXPECT_EQ(wrongCipher.ExitCode, 2);
    EXPECT_NE(wrongCipher.Err.find("wrong"), std::string::npos);

    const auto defaults = Reveal(Path("s.bmp"), Path("d.out"));
    // A magic no seed gives: the picture may be sealed, which only the password tells.
    EXPECT_EQ(defaults.Err, kNoFileForPassword);
    // A classic header under another seed, which --no-search does not look for.
    const auto otherSeed =
        Reveal(Path("s.bmp"), Path("d.out"),
               {"--settings", settings, "--seed", "1,0,2,3,4,5,6,7", "--no-search"});
    EXPECT_EQ(otherSeed.Err, "lumvault-cli: No hidden data found!\n");
    const auto otherMagic = Reveal(Path("s.bmp"), Path("d.out"),
                                   {"--settings", settings, "--magic", "78", "--no-search"});
    // 78 differs from 77 only in bits some seed turns back: still a classic header.
    EXPECT_EQ(otherMagic.Err, "lumvault-cli: No hidden data found!\n");
    EXPECT_FALSE(fs::exists(Path("d.out")));

    const auto missing = Reveal(Path("s.bmp"), Path("e.out"), {"--settings", Path("absent.seed")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_FALSE(fs::exists(Path("absent.seed")));
}

// Hiding refuses, before any work, what could never be revealed or would destroy an input.
struct HideRefusal {
    const char* Name;
    const char* Settings;            // the settings file's text; nullptr: none
    std::vector<std::string> Extra;  // more options
    const char* Out;                 // "file", "cover", "link" or an output name
    const char* File;                // "fifo", "folder", "zero", "big" or nullptr
    int Exit;
    const char* Message;
    bool ClassicOnly = false;  // the sealed container takes no seed: it hides all the same
};

// Each refusal holds for both containers.
TEST_F(CliPictures, HideRefusesWhatCouldNeverComeBack) {
    const std::string file = MakeFile("f.png", {1, 2, 3});
    const std::string big = MakeFile("big.bin", SeededBytes(5000, 3));
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(file, dir_ / "link.bmp");
    const HideRefusal cases[] = {
        {"StoredSeedZero",
         "seed=0\r\n",
         {},
         "o.bmp",
         nullptr,
         2,
         "not a permutation of 0..7",
         true},
        {"StoredSeedMinusOne", "seed=-1\r\n", {}, "o.bmp", nullptr, 2, "Give --seed", true},
        {"StoredSeedRepeated",
         "seed=$0101010101010101\r\n",
         {},
         "o.bmp",
         nullptr,
         2,
         "1,1,1,1,1,1,1,1",
         true},
        {"UnknownStoredCipher",
         "algo=NoSuchCipher\r\n",
         {},
         "o.bmp",
         nullptr,
         1,
         "unknown cipher 'NoSuchCipher'"},
        {"StoredCipherWithABlank",
         "algo=rijndael \r\n",
         {},
         "o.bmp",
         nullptr,
         1,
         "unknown cipher 'rijndael '"},
        {"EmptyStoredCipher", "algo=/nil\r\n", {}, "o.bmp", nullptr, 1, "unknown cipher ''"},
        {"OutIsTheFile", nullptr, {}, "file", nullptr, 1, "same file as --file"},
        {"OutIsTheCover", nullptr, {}, "cover", nullptr, 1, "same file as --cover"},
        {"OutLinksToTheFile", nullptr, {}, "link", nullptr, 1, "same file as --file"},
        {"FileIsAFifo", nullptr, {}, "o.bmp", "fifo", 1, "is not a regular file"},
        {"FileIsAFolder", nullptr, {}, "o.bmp", "folder", 1, "is not a regular file"},
        {"FileIsADevice", nullptr, {}, "o.bmp", "zero", 1, "is not a regular file"},
        {"FileTooBig", nullptr, {}, "o.bmp", "big", 2, "There is not enough space"},
    };
    for (const std::string format : {"classic", "sealed"}) {
        for (const HideRefusal& c : cases) {
            SCOPED_TRACE(format + " " + c.Name);
            std::vector<std::string> extra = c.Extra;
            extra.insert(extra.end(), {"--format", format});
            if (c.Settings != nullptr) {
                extra.insert(extra.end(), {"--settings", MakeFile("r.seed", AsBytes(c.Settings))});
            }
            const std::string out = std::string(c.Out) == "file"    ? file
                                    : std::string(c.Out) == "cover" ? cover_
                                    : std::string(c.Out) == "link"  ? Path("link.bmp")
                                                                    : Path(c.Out);
            std::string input = file;
            if (c.File != nullptr) {
                const std::string kind = c.File;
                input = kind == "fifo"     ? fifo
                        : kind == "folder" ? Path("folder")
                        : kind == "big"    ? big
                                           : "/dev/zero";
            }
            const auto coverBefore = test::ReadFileBytes(cover_);
            const auto r = Hide(input, out, extra);
            EXPECT_EQ(test::ReadFileBytes(file), (std::vector<std::uint8_t>{1, 2, 3}));
            EXPECT_EQ(test::ReadFileBytes(cover_), coverBefore);
            if (format == "sealed" && c.ClassicOnly) {
                EXPECT_EQ(r.ExitCode, 0) << r.Err;
                fs::remove(Path("o.bmp"));
                continue;
            }
            EXPECT_EQ(r.ExitCode, c.Exit) << r.Err;
            EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
            EXPECT_EQ(r.Out, "");
            EXPECT_FALSE(fs::exists(Path("o.bmp")));
        }
    }
}

// The command-line program never needs a display, whatever platform the environment names.
TEST_F(CliPictures, AnInheritedPlatformWithoutADisplayIsIgnored) {
    const char* old = std::getenv("QT_QPA_PLATFORM");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    const auto r = RunCli({"capacity", "--image", cover_, "--bytes"});
    if (old != nullptr) {
        ::setenv("QT_QPA_PLATFORM", saved.c_str(), 1);
    } else {
        ::unsetenv("QT_QPA_PLATFORM");
    }
    if (display != nullptr) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "3048\n3024\n200\n0\n");
}

// A file that grows between its size check and its read (here one whose size reads as 0) is
// judged on what was read: refused, never written cut short with a success.
TEST_F(CliPictures, AFileThatGrowsIsJudgedOnWhatWasRead) {
    // Classic capacity 976 in the first, 74 sealed in the second: room for each container,
    // but not for this file.
    const std::string small = Path("small.bmp"), sealedSmall = Path("sealed-small.bmp");
    test::WriteBmp24(small, test::SeededCover(40, 25, 2));
    test::WriteBmp24(sealedSmall, test::SeededCover(60, 40, 2));
    for (const std::string format : {"classic", "sealed"}) {
        SCOPED_TRACE(format);
        const auto r = Hide("/proc/self/status", Path("grown.bmp"), {"--format", format},
                            format == "sealed" ? sealedSmall : small);
        EXPECT_EQ(r.ExitCode, 2) << r.Out;
        EXPECT_NE(r.Err.find("There is not enough space"), std::string::npos) << r.Err;
        if (format == "sealed") {
            // Read no further than one byte past what the picture carries.
            EXPECT_NE(r.Err.find("File is 75, but i can write 74 sealed"), std::string::npos)
                << r.Err;
        }
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(fs::exists(Path("grown.bmp")));
    }
}

// Reveal never replaces a file that exists, named or found in a folder, unless --force is given.
TEST_F(CliPictures, RevealReplacesAFileOnlyWithForce) {
    const auto plain = SeededBytes(300, 12);
    ASSERT_EQ(Hide(MakeFile("notes.txt", plain), Path("h.bmp")).ExitCode, 0);
    fs::create_directory(dir_ / "into");
    const std::string inFolder = (dir_ / "into" / "notes.txt").string();
    const std::vector<std::uint8_t> mine = {7, 7, 7};
    for (const std::string& existing : {Path("mine.txt"), inFolder}) {
        SCOPED_TRACE(existing);
        test::WriteFileBytes(existing, mine);
        const std::string out = existing == inFolder ? Path("into") : existing;
        const auto refused = RunCli(
            {"reveal", "--image", Path("h.bmp"), "--out", out, "--password-file", password_});
        EXPECT_EQ(refused.ExitCode, 2);
        EXPECT_NE(refused.Err.find("'" + existing + "' exists; give --force"), std::string::npos)
            << refused.Err;
        EXPECT_EQ(test::ReadFileBytes(existing), mine);
        const auto forced = Reveal(Path("h.bmp"), out);  // the fixture's reveal gives --force
        EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
        EXPECT_EQ(test::ReadFileBytes(existing), plain);
    }
    // The picture itself is never replaced, not even with --force: a usage error, as in hide.
    for (const bool force : {false, true}) {
        std::vector<std::string> args = {"reveal",      "--image",         Path("h.bmp"), "--out",
                                         Path("h.bmp"), "--password-file", password_};
        if (force) args.push_back("--force");
        const auto self = RunCli(args);
        EXPECT_EQ(self.ExitCode, 1) << Describe(args, self);
        EXPECT_NE(self.Err.find("same file as --image"), std::string::npos) << self.Err;
    }
    EXPECT_TRUE(fs::file_size(Path("h.bmp")) > 300);
}

struct HideErrorCase {
    std::vector<std::string> Extra;
    int Exit;
    const char* Message;
};

TEST_F(CliPictures, HideUsageErrors) {
    const std::string file = MakeFile("f.txt", {1});
    const HideErrorCase cases[] = {
        {{"--cipher", "Nope"}, 1, "unknown cipher 'Nope'; valid names: "},
        {{"--mode", "gcm"}, 1, "unknown mode 'gcm'"},
        {{"--seed", "0,0,1,2,3,4,5,6"}, 1, "--seed must be a permutation of 0..7"},
        {{"--seed", "0,1,2,3,4,5,6"}, 1, "--seed takes exactly eight numbers"},
        {{"--seed", "0,1,2,3,4,5,6,8"}, 1, "--seed entries must lie in 0..7"},
        {{"--magic", "2147483648"}, 1, "--magic is not a 32-bit number"},
    };
    for (const auto& c : cases) {
        const auto r = Hide(file, Path("o.bmp"), c.Extra);
        EXPECT_EQ(r.ExitCode, c.Exit) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        EXPECT_FALSE(fs::exists(Path("o.bmp")));
    }
    // Without a password file and without a terminal there is no password.
    const std::vector<std::string> args = {"hide", "--cover", cover_,       "--file",
                                           file,   "--out",   Path("o.bmp")};
    const auto r = RunCli(args, "typed password\n");
    EXPECT_EQ(r.ExitCode, 1) << Describe(args, r);
    EXPECT_NE(r.Err.find("no password"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("o.bmp")));

    const auto noFile = Hide(Path("absent.txt"), Path("o.bmp"));
    EXPECT_EQ(noFile.ExitCode, 2);
    EXPECT_NE(noFile.Err.find("absent.txt"), std::string::npos);
    const auto noCover = Hide(file, Path("o.bmp"), {}, Path("absent.bmp"));
    EXPECT_EQ(noCover.ExitCode, 2);
    EXPECT_NE(noCover.Err.find("absent.bmp"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("o.bmp")));
}

// Names that are not UTF-8 keep their bytes: a cover, a folder, a saved picture and a revealed
// file named with the byte \xe9 are opened and written under exactly those names.
TEST_F(CliPictures, NamesThatAreNotTextKeepTheirBytes) {
    struct Case {
        const char* What;
        std::string Folder;  // under the test folder; empty: the test folder itself
        std::string Cover;
        std::string Out;
    };
    const Case cases[] = {
        {"cover and output", "", "cover\xe9.bmp", "out\xe9.png"},
        {"tiff output", "", "plain.bmp", "out\xe9.tiff"},
        {"bmp output in such a folder", "dir\xe9", "c\xe9.bmp", "o\xe9.bmp"},
    };
    const std::string secret = MakeFile("secret.txt", SeededBytes(300, 61));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const fs::path folder = c.Folder.empty() ? dir_.Path() : dir_ / c.Folder;
        fs::create_directories(folder);
        const std::string cover = (folder / c.Cover).string();
        fs::copy_file(cover_, cover, fs::copy_options::overwrite_existing);
        const std::string out = (folder / c.Out).string();
        const auto hidden = Hide(secret, out, {}, cover);
        ASSERT_EQ(hidden.ExitCode, 0) << hidden.Err;
        EXPECT_TRUE(fs::is_regular_file(out));
        const std::string back = (folder / "back\xe9.txt").string();
        const auto revealed = Reveal(out, back);
        ASSERT_EQ(revealed.ExitCode, 0) << revealed.Err;
        EXPECT_EQ(test::ReadFileBytes(back), test::ReadFileBytes(secret));
        // Nothing else appeared: no name with U+FFFD in place of the byte, no stand-in left.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find("\xef\xbf\xbd"), std::string::npos) << name;
            EXPECT_NE(name.rfind(".lumvault-", 0), 0u) << name;
        }
        fs::remove(back);
        fs::remove(out);
    }
}

}  // namespace
}  // namespace lumvault
