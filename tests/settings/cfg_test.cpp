// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file: one batch per object, lines of name "=" value, sorted and written with
// CR LF line ends on Commit, and never left half-written.
#include "settings/cfg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

// Checks TCFG through the bytes it leaves on disk as well as through its getters. Most tests plant
// a settings file, build a TCFG on it, read or put values, call Commit and compare the raw text.
// The object works on lines held in memory: the constructor loads them, puts change them, and
// Commit sorts and writes them, after which the object is spent. A test that needs to see what was
// stored therefore opens a second object on the same path. The last tests make the constructor or
// Commit fail and look at what remains in the folder.
class Cfg : public ::testing::Test {
  protected:
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Writes the text as the settings file and returns its path.
    std::string FileWith(const std::string& text, const std::string& name = "prog.seed") {
        // The text goes out byte for byte, so a test decides exactly which line ends the parser
        // meets.
        test::WriteFileBytes(dir_ / name, std::vector<std::uint8_t>(text.begin(), text.end()));
        return PathOf(name);
    }

    // Reads the file back untranslated, so CR LF pairs and a missing last line end show up in
    // comparisons.
    static std::string Text(const std::string& path) {
        const auto bytes = test::ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // The folder's entries, to show that no temporary file is left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.Path()))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order; sorting makes the list
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // GoogleTest builds a new fixture object for each test, so files made by one test are not seen
    // through another's folder.
    test::TempDir dir_;
};

TEST_F(Cfg, AMissingFileIsCreatedEmptyAndStaysEmpty) {
    const std::string path = PathOf("new.seed");
    TCFG cfg(path);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    // Asking for a missing name hands back the caller's default without storing it, which is why
    // the Commit below still writes zero bytes.
    EXPECT_EQ(cfg.GetInt("magic", 42), 42);
    EXPECT_EQ(cfg.GetStr("algo", "Gost"), "Gost");
    cfg.Commit();
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.seed"});
}

// An empty value and a missing name must stay distinct: the first reads as "", the second as the
// default. On disk the empty value becomes the marker /nil, and reading turns it back into "".
// GetInt still gives its default, since empty text is no number.
TEST_F(Cfg, EmptyValueIsStoredAsNil) {
    const std::string path = PathOf("nil.seed");
    {
        TCFG cfg(path);
        cfg.PutStr("algo", "");
        EXPECT_EQ(cfg.GetStr("algo", "Gost"), "");
        EXPECT_EQ(cfg.GetStr("other", "Gost"), "Gost");
        cfg.Commit();
    }
    EXPECT_EQ(Text(path), "algo=/nil\r\n");
    TCFG again(path);
    EXPECT_EQ(again.GetStr("algo", "Gost"), "");
    EXPECT_EQ(again.GetRaw("algo"), "");
    EXPECT_EQ(again.GetInt("algo", 3), 3);
}

TEST_F(Cfg, OnlyTheExactNilMarkerMeansEmpty) {
    // Neither case nor blanks are forgiven here: values are kept untrimmed, so "/nil " with its
    // trailing blank is ordinary text of five characters.
    TCFG cfg(FileWith("a=/NIL\r\nb=/nil \r\nc= /nil\r\n"));
    EXPECT_EQ(cfg.GetRaw("a"), "/NIL");
    EXPECT_EQ(cfg.GetRaw("b"), "/nil ");
    EXPECT_EQ(cfg.GetRaw("c"), " /nil");
}

TEST_F(Cfg, NamesMatchIgnoringCaseAndAreRewrittenAsCalled) {
    const std::string path = FileWith("MAGIC=5\r\n");
    TCFG cfg(path);
    EXPECT_EQ(cfg.GetInt("magic", 0), 5);
    // A put replaces the whole line, name included, so the caller's spelling "magic" displaces the
    // "MAGIC" found in the file.
    cfg.PutInt("magic", 7);
    EXPECT_EQ(Text(path), "MAGIC=5\r\n") << "nothing reaches the disk before Commit";
    cfg.Commit();
    EXPECT_EQ(Text(path), "magic=7\r\n");
}

TEST_F(Cfg, TheFirstMatchingLineIsReadAndReplaced) {
    const std::string path = FileWith("Seed=1\r\nseed=2\r\nSEED=3\r\n");
    TCFG cfg(path);
    EXPECT_EQ(cfg.GetInt64("seed", 0), 1);
    // Only the first match, "Seed=1", gives way to "sEEd=9"; the later duplicates survive. The
    // getter then returns 9 because the new line stands where the first match stood, ahead of
    // "seed=2". Commit's sort moves it last.
    cfg.PutInt64("sEEd", 9);
    EXPECT_EQ(cfg.GetInt64("seed", 0), 9);
    cfg.Commit();
    // All three compare equal up to their values; sorted by the whole line.
    EXPECT_EQ(Text(path), "seed=2\r\nSEED=3\r\nsEEd=9\r\n");
}

TEST_F(Cfg, NewKeysAreAppendedAndSortedOnCommit) {
    const std::string path = PathOf("keys.seed");
    TCFG cfg(path);
    cfg.PutInt("tiff", 2);
    cfg.PutInt64("seed", -5);
    cfg.PutInt("mode", 4);
    cfg.PutInt("magic", std::numeric_limits<std::int32_t>::min());
    cfg.PutStr("algo", "Cast 128");
    // Before Commit the lines stand in the order they were put; sorting belongs to Commit.
    const std::vector<std::string> unsorted = {"tiff=2", "seed=-5", "mode=4", "magic=-2147483648",
                                               "algo=Cast 128"};
    EXPECT_EQ(cfg.Lines(), unsorted);
    cfg.Commit();
    EXPECT_EQ(Text(path), "algo=Cast 128\r\nmagic=-2147483648\r\nmode=4\r\nseed=-5\r\ntiff=2\r\n");
}

TEST_F(Cfg, LinesWithoutEqualsStayAndAreSortedWithTheRest) {
    // The sort ignores case: by plain byte values "Mode=1" and "Zeta" would come before
    // "algo=Gost", as capitals precede small letters in ASCII.
    const std::string path = FileWith("tiff=0\r\nZeta\r\nalgo=Gost\r\nMode=1\r\nbeta line\r\n");
    TCFG cfg(path);
    // A line without "=" has no name to match, so GetRaw gives "" and GetStr its default, just as
    // for an absent name.
    EXPECT_EQ(cfg.GetRaw("Zeta"), "");
    EXPECT_EQ(cfg.GetStr("beta line", "none"), "none");
    cfg.Commit();
    EXPECT_EQ(Text(path), "algo=Gost\r\nbeta line\r\nMode=1\r\ntiff=0\r\nZeta\r\n");
}

TEST_F(Cfg, AValueMayContainEquals) {
    // The first "=" ends the name and the rest is value: "x==" is the name x with the value "=".
    // Hence no name "algo=a" can be found.
    const std::string path = FileWith("algo=a=b\r\nx==\r\n");
    TCFG cfg(path);
    EXPECT_EQ(cfg.GetStr("algo", ""), "a=b");
    EXPECT_EQ(cfg.GetStr("x", ""), "=");
    EXPECT_EQ(cfg.GetStr("algo=a", "absent"), "absent");
    cfg.PutStr("y", "1=2");
    cfg.Commit();
    EXPECT_EQ(Text(path), "algo=a=b\r\nx==\r\ny=1=2\r\n");
}

TEST_F(Cfg, EveryLineEndIsReadAndCrLfIsWritten) {
    // One file mixes a lone CR, a lone LF, a CR LF pair and a last line with no end. Four lines
    // must result: the pair counts as one end, not two with an empty line between, and the
    // unterminated "a=1" is not lost.
    const std::string path = FileWith("d=4\rc=3\nb=2\r\na=1");
    TCFG cfg(path);
    EXPECT_EQ(cfg.GetInt("a", 0), 1);
    EXPECT_EQ(cfg.GetInt("b", 0), 2);
    EXPECT_EQ(cfg.GetInt("c", 0), 3);
    EXPECT_EQ(cfg.GetInt("d", 0), 4);
    EXPECT_EQ(cfg.Lines().size(), 4u);
    cfg.Commit();
    EXPECT_EQ(Text(path), "a=1\r\nb=2\r\nc=3\r\nd=4\r\n");
}

TEST_F(Cfg, EachBatchSeesThePreviousCommit) {
    const std::string path = PathOf("batches.seed");
    {
        TCFG cfg(path);
        cfg.PutInt("mode", 3);
        cfg.Commit();
    }
    {
        TCFG cfg(path);
        EXPECT_EQ(cfg.GetInt("mode", 0), 3);
        cfg.PutInt("mode", 2);
        // An object dropped without Commit writes nothing.
    }
    // A third object is needed to see the disk state: the 2 put above lived only in the dropped
    // object's memory.
    TCFG cfg(path);
    EXPECT_EQ(cfg.GetInt("mode", 0), 3);
    cfg.Commit();
    EXPECT_EQ(Text(path), "mode=3\r\n");
}

TEST_F(Cfg, AJunkValueIsWrittenBackUnchanged) {
    // The default stands in for the unreadable value in the getter's result alone; the stored line
    // keeps its text.
    const std::string path = FileWith("seed=abc\r\n");
    TCFG cfg(path);
    EXPECT_EQ(cfg.GetInt64("seed", 0x0102030405060708), 0x0102030405060708);
    cfg.Commit();
    EXPECT_EQ(Text(path), "seed=abc\r\n");
}

TEST_F(Cfg, ASpentObjectRefusesFurtherUse) {
    TCFG cfg(PathOf("spent.seed"));
    // Commit spends the object even when nothing was changed, so further changes need a new one.
    cfg.Commit();
    EXPECT_THROW(cfg.PutInt("mode", 1), std::logic_error);
    EXPECT_THROW(cfg.Commit(), std::logic_error);
}

struct IntegerCase {
    const char* Value;
    std::int64_t As32;  // kDefault when GetInt gives the default
    std::int64_t As64;  // kDefault when GetInt64 gives the default
};
// No row below parses to this number (24301), so getting it back proves that the default was used.
// It also fits in 32 bits, so both getters can take it.
constexpr std::int64_t kDefault = 0x5EED;

// Blanks may lead but not trail, and a sign goes before the "$" of a hexadecimal value, not after
// it. Decimals must fit the signed range: 2147483648 is too large for GetInt. Hexadecimal digits
// may fill the whole width and are taken as a bit pattern: $FFFFFFFF is -1 in 32 bits but
// 4294967295 in 64, while $100000000 needs a 33rd bit and gives GetInt's default.
const IntegerCase kIntegers[] = {
    {"5", 5, 5},
    {"  5", 5, 5},
    {"+5", 5, 5},
    {"-5", -5, -5},
    {"007", 7, 7},
    {"-0", 0, 0},
    {"$1F", 31, 31},
    {"$1f", 31, 31},
    {" $10", 16, 16},
    {"-$10", -16, -16},
    {"$FFFFFFFF", -1, 4294967295},
    {"$7FFFFFFF", 2147483647, 2147483647},
    {"$100000000", kDefault, 4294967296},
    {"$FFFFFFFFFFFFFFFF", kDefault, -1},
    {"$10000000000000000", kDefault, kDefault},
    {"2147483647", 2147483647, 2147483647},
    {"2147483648", kDefault, 2147483648},
    {"-2147483648", -2147483648, -2147483648},
    {"-2147483649", kDefault, -2147483649},
    {"9223372036854775807", kDefault, std::numeric_limits<std::int64_t>::max()},
    {"9223372036854775808", kDefault, kDefault},
    {"-9223372036854775808", kDefault, std::numeric_limits<std::int64_t>::min()},
    {"-9223372036854775809", kDefault, kDefault},
    {"99999999999999999999999", kDefault, kDefault},
    {"abc", kDefault, kDefault},
    {"", kDefault, kDefault},
    {"/nil", kDefault, kDefault},
    {"   ", kDefault, kDefault},
    {"5 ", kDefault, kDefault},
    {"5a", kDefault, kDefault},
    {"1e3", kDefault, kDefault},
    {"1.0", kDefault, kDefault},
    {"0x10", kDefault, kDefault},
    {"$", kDefault, kDefault},
    {"$G", kDefault, kDefault},
    {"-", kDefault, kDefault},
    {"+", kDefault, kDefault},
    {"--5", kDefault, kDefault},
    {"+-5", kDefault, kDefault},
    {"- 5", kDefault, kDefault},
    {"$-5", kDefault, kDefault},
};

TEST_F(Cfg, IntegerValuesParseOrGiveTheDefault) {
    std::string text;
    for (std::size_t i = 0; i < std::size(kIntegers); ++i) {
        text += "k" + std::to_string(i) + "=" + kIntegers[i].Value + "\r\n";
    }
    TCFG cfg(FileWith(text));
    for (std::size_t i = 0; i < std::size(kIntegers); ++i) {
        const auto& c = kIntegers[i];
        // Written with a small k and looked up with a capital, so each row also depends on names
        // matching without regard to case.
        const std::string name = "K" + std::to_string(i);
        EXPECT_EQ(cfg.GetInt(name, static_cast<std::int32_t>(kDefault)), c.As32)
            << "GetInt of \"" << c.Value << "\"";
        EXPECT_EQ(cfg.GetInt64(name, kDefault), c.As64) << "GetInt64 of \"" << c.Value << "\"";
    }
}

TEST_F(Cfg, WrittenIntegersReadBack) {
    const std::string path = PathOf("ints.seed");
    const std::int32_t ints[] = {0,
                                 1,
                                 -1,
                                 218893578,
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    // The third value needs more than 32 bits, so a put or get that narrowed it would show.
    const std::int64_t longs[] = {0, -1, 0x0407010603000502,
                                  std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max()};
    {
        TCFG cfg(path);
        for (std::size_t i = 0; i < std::size(ints); ++i)
            cfg.PutInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < std::size(longs); ++i)
            cfg.PutInt64("l" + std::to_string(i), longs[i]);
        cfg.Commit();
    }
    TCFG cfg(path);
    // The default 7 is not among the values written, so a lost or unreadable line cannot pass as a
    // match.
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(cfg.GetInt("i" + std::to_string(i), 7), ints[i]);
    for (std::size_t i = 0; i < std::size(longs); ++i)
        EXPECT_EQ(cfg.GetInt64("l" + std::to_string(i), 7), longs[i]);
    // Index 3 is the 64-bit minimum, whose magnitude has no positive counterpart in that type; its
    // decimal text must still come out whole.
    EXPECT_NE(Text(path).find("l3=-9223372036854775808\r\n"), std::string::npos);
}

// The file is replaced whole through a temporary file: when that fails the old file stays as it
// was and no temporary file is left. (The tests may run as root, who can write anywhere, so the
// failures come from a folder that is gone and from a directory in the file's place.)
TEST_F(Cfg, AFailedCommitLeavesTheOldFile) {
    const fs::path folder = dir_ / "cfgdir";
    fs::create_directory(folder);
    const std::string original = "algo=Gost\r\nmode=1\r\n";
    test::WriteFileBytes(folder / "prog.seed", {original.begin(), original.end()});

    // The object has to load the file before the folder is renamed, so that the failure falls on
    // Commit and not on the constructor.
    TCFG cfg((folder / "prog.seed").string());
    cfg.PutInt("mode", 4);
    const fs::path moved = dir_ / "moved";
    fs::rename(folder, moved);
    EXPECT_THROW(cfg.Commit(), std::runtime_error);
    EXPECT_EQ(Text((moved / "prog.seed").string()), original);
    EXPECT_FALSE(fs::exists(folder));
    // One entry means the old file alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(moved), fs::directory_iterator()), 1);
}

TEST_F(Cfg, ACommitOntoADirectoryFailsAndLeavesNoTemporaryFile) {
    const std::string path = FileWith("mode=1\r\n");
    TCFG cfg(path);
    cfg.PutInt("mode", 2);
    fs::remove(path);
    fs::create_directory(path);
    // With a file inside, the directory cannot be deleted by a plain remove, so it cannot simply
    // give way to the new file.
    test::WriteFileBytes(fs::path(path) / "inside", {1});
    EXPECT_THROW(cfg.Commit(), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Entries(), std::vector<std::string>{"prog.seed"});
}

TEST_F(Cfg, ConstructionFailsWhereNoFileCanBeMade) {
    // The constructor creates a missing file but not missing folders, so it throws and leaves no
    // "no" folder behind.
    EXPECT_THROW(TCFG((dir_ / "no" / "such" / "folder.seed").string()), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir_ / "no"));
    fs::create_directory(dir_ / "adir");
    EXPECT_THROW(TCFG((dir_ / "adir").string()), std::runtime_error);
}

}  // namespace
}  // namespace lumvault
