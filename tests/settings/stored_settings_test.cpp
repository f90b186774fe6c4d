// SPDX-License-Identifier: GPL-2.0-or-later
// The stored settings: what each stored line means to hide, reveal and save, for both programs.
#include "settings/stored_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "flows/stored_choices.h"
#include "settings/cfg.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

// Settings texts are turned into files, read through StoredSettings and compared with the values
// that hiding, revealing and saving use. The table-driven test checks reading, once through
// ReadOnly and once through Read. The writing tests go the other way: they set fields, write them
// into a TCFG, commit it, compare the file's exact text and then read it again. Each test, and
// each row of a table, works in its own temporary folder, so no settings carry over from one to
// the next.
struct StoredCase {
    const char* Name;
    const char* File;  // the settings file's text
    const char* Cipher;
    TCipherMode Mode;
    BitSeed Seed;
    std::int32_t Magic;
    int Tiff;  // -1: uncompressed
    const char* Password;
    const char* WebAddress;
};

// Element 0 sits in the lowest byte of the stored number: these eight values pack to
// 0x0706050403020100, which is the decimal 506097522914230528 in the seed lines below.
constexpr BitSeed kIdentity = {0, 1, 2, 3, 4, 5, 6, 7};

// Numbers outside a list and text that is no number can end differently: tiff=7 gives -1,
// uncompressed, while tiff=abc gives 0, the same as no line at all. For the mode, both 5 and -1
// fall back to cmCTS.
const StoredCase kCases[] = {
    {"NoFile", nullptr, "Gost", TCipherMode::cmCTS, DefaultBitSeed, 218893578, 0, "", ""},
    {"EmptyFile", "", "Gost", TCipherMode::cmCTS, DefaultBitSeed, 218893578, 0, "", ""},
    {"EveryKey",
     "algo=Rijndael\r\nmagic=5\r\nmode=4\r\npassword=pw\r\nseed=506097522914230528\r\ntiff=3\r\n"
     "url=https://example.net/\r\n",
     "Rijndael", TCipherMode::cmECB, kIdentity, 5, 3, "pw", "https://example.net/"},
    {"NamesIgnoreCase", "ALGO=Blowfish\nMode=2\nTIFF=1\n", "Blowfish", TCipherMode::cmCFB,
     DefaultBitSeed, 218893578, 1, "", ""},
    {"NilAlgoIsEmpty", "algo=/nil\n", "", TCipherMode::cmCTS, DefaultBitSeed, 218893578, 0, "", ""},
    {"ModeOutsideListIsCts", "mode=5\n", "Gost", TCipherMode::cmCTS, DefaultBitSeed, 218893578, 0,
     "", ""},
    {"NegativeModeIsCts", "mode=-1\n", "Gost", TCipherMode::cmCTS, DefaultBitSeed, 218893578, 0, "",
     ""},
    {"TiffMinusOneIsUncompressed", "tiff=-1\n", "Gost", TCipherMode::cmCTS, DefaultBitSeed,
     218893578, -1, "", ""},
    {"TiffSevenIsUncompressed", "tiff=7\n", "Gost", TCipherMode::cmCTS, DefaultBitSeed, 218893578,
     -1, "", ""},
    {"TiffThatDoesNotParseIsLzw", "tiff=abc\n", "Gost", TCipherMode::cmCTS, DefaultBitSeed,
     218893578, 0, "", ""},
    {"HexMagic", "magic=$FFFFFFFF\n", "Gost", TCipherMode::cmCTS, DefaultBitSeed, -1, 0, "", ""},
    {"SeedKeptAsStored", "seed=0\n", "Gost", TCipherMode::cmCTS, BitSeed{}, 218893578, 0, "", ""},
};

class StoredSettingsTable : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredSettingsTable, LinesMapToWhatHideRevealAndSaveUse) {
    const StoredCase& c = GetParam();
    test::TempDir dir;
    const std::string path = (dir / "lumvault.seed").string();
    // A null File leaves the path without a file, while an empty string makes a file of zero
    // bytes; both must give the same defaults.
    if (c.File != nullptr) {
        const std::string text = c.File;
        test::WriteFileBytes(path, {text.begin(), text.end()});
    }
    // The read-only pass comes first, so in the NoFile row it meets a path that is still missing,
    // whatever the second pass leaves there.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read only" : "read and committed");
        const StoredSettings stored =
            readOnly ? StoredSettings::ReadOnly(path) : StoredSettings::Read(path);
        const ContainerSettings container = ContainerSettingsOf(stored);
        EXPECT_EQ(container.CipherName, c.Cipher);
        EXPECT_EQ(container.Mode, c.Mode);
        EXPECT_EQ(container.Seed, c.Seed);
        EXPECT_EQ(container.Magic, c.Magic);
        EXPECT_EQ(stored.TiffCompressionIndex(), c.Tiff);
        EXPECT_EQ(stored.Password, c.Password);
        EXPECT_EQ(stored.WebAddress, c.WebAddress);
    }
}

// Each Name becomes part of a test's name, so GoogleTest needs it to be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Lines, StoredSettingsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StoredSettings, ReadingOnlyNeverCreatesTheFile) {
    test::TempDir dir;
    const auto path = dir / "lumvault.seed";
    (void)StoredSettings::ReadOnly(path.string());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(StoredSettings, WrittenChoicesReadBackInTheDialogsOrder) {
    test::TempDir dir;
    const std::string path = (dir / "lumvault.seed").string();
    StoredSettings chosen;
    chosen.Algo = "Twofish";
    chosen.Mode = 3;
    chosen.Tiff = 2;
    chosen.Seed = PackBitSeed(kIdentity);
    chosen.Magic = -7;
    // The fields reach the file in two steps, WriteChoices into cfg and then Commit, so the bytes
    // are read only after both. The lines are expected in the order algo, magic, mode, seed, tiff,
    // not in the order the fields were set above.
    TCFG cfg(path);
    chosen.WriteChoices(cfg);
    cfg.Commit();
    const auto bytes = test::ReadFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "algo=Twofish\r\nmagic=-7\r\nmode=3\r\nseed=506097522914230528\r\ntiff=2\r\n");
    const StoredSettings back = StoredSettings::Read(path);
    EXPECT_EQ(back.Algo, "Twofish");
    EXPECT_EQ(StoredMode(back), TCipherMode::cmOFB);
    EXPECT_EQ(back.TiffCompressionIndex(), 2);
    EXPECT_EQ(StoredBitSeed(back), kIdentity);
    EXPECT_EQ(back.Magic, -7);
}

// Hiding is sealed unless the file chooses the classic container; the format key is written
// only when it says something a file without it would not.
TEST(StoredSettings, TheSealedContainerIsTheDefaultAndClassicIsStoredWhenChosen) {
    struct Case {
        const char* File;  // the settings file's text before
        bool ChooseSealed;
        bool ReadsSealed;   // what the file said before the choice
        const char* After;  // the file's text after writing the choice
    };
    // The same choice can give different text, depending on what the file held. Choosing sealed
    // leaves an empty file empty, but turns format=classic into format=sealed instead of dropping
    // the line.
    const Case cases[] = {
        {"", true, true, ""},
        {"", false, true, "format=classic\r\n"},
        {"format=classic\r\n", false, false, "format=classic\r\n"},
        {"format=classic\r\n", true, false, "format=sealed\r\n"},
        {"format=sealed\r\n", true, true, "format=sealed\r\n"},
        // A hand-edited value keeps the safe default.
        {"format=Classic?\r\n", true, true, "format=sealed\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        test::TempDir dir;
        const std::string path = (dir / "lumvault.seed").string();
        const std::string text = c.File;
        test::WriteFileBytes(path, {text.begin(), text.end()});
        StoredSettings stored = StoredSettings::Read(path);
        EXPECT_EQ(stored.HidesSealed(), c.ReadsSealed);
        stored.SetHidesSealed(c.ChooseSealed);
        TCFG cfg(path);
        stored.WriteFormat(cfg);
        cfg.Commit();
        const auto bytes = test::ReadFileBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.After);
        // Checks the meaning as well as the text: in the first row no format line exists, yet the
        // file must still read as sealed.
        EXPECT_EQ(StoredSettings::Read(path).HidesSealed(), c.ChooseSealed);
    }
}

}  // namespace
}  // namespace lumvault
