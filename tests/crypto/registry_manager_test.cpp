// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"
#include "crypto/ciphers/blowfish.h"
#include "crypto/ciphers/gost.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

// The display names in the order the settings dialog lists them.
const std::vector<std::string> kCatalogue = {"3Way",
                                             "Blowfish",
                                             "Gost",
                                             "IDEA",
                                             "Q128",
                                             "SAFER-K40",
                                             "SAFER-SK40",
                                             "SAFER-K64",
                                             "SAFER-SK64",
                                             "SAFER-K128",
                                             "SAFER-SK128",
                                             "SCOP",
                                             "Shark",
                                             "Square",
                                             "TEA",
                                             "TEA extended",
                                             "Twofish",
                                             "Cast 128",
                                             "Cast 256",
                                             "DES Single 8byte",
                                             "DES Double 8byte",
                                             "DES Double 16byte",
                                             "DES Triple 8byte",
                                             "DES Triple 16byte",
                                             "DES Triple 24byte",
                                             "DESX",
                                             "Diamond II",
                                             "Diamond II Lite",
                                             "FROG",
                                             "Mars",
                                             "Misty 1",
                                             "NewDES",
                                             "RC2",
                                             "RC4",
                                             "RC5",
                                             "RC6",
                                             "Rijndael",
                                             "Sapphire II",
                                             "Skipjack"};

// A class that is never registered.
class TCipher_Unlisted final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 4, 0};
    static const std::uint8_t ReferenceVector[32];
    // The function-local static gives the class one descriptor at one address. The registry tests
    // compare descriptors by address, so a fresh object per call would look like a different
    // class.
    static const CipherClass& StaticClass() {
        static const CipherClass cls = MakeCipherClass<TCipher_Unlisted>("TCipher_Unlisted");
        return cls;
    }
    TCipher_Unlisted() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t*) override {}
    void DecryptBlock(std::uint8_t*) override {}

  protected:
    void SetupSchedule(const std::uint8_t*, std::int32_t) override {}
};
const std::uint8_t TCipher_Unlisted::ReferenceVector[32] = {};

class Registry : public ::testing::Test {
  protected:
    // Runs before each test, also after one that has renamed an entry. When the tests share a
    // process, registering the catalogue again must update the existing entries, or the exact
    // comparison with kCatalogue would see duplicates.
    void SetUp() override { RegisterCatalogue(); }
};

TEST_F(Registry, ListsTheCatalogueInItsOrderAndAppends) {
    CipherNameList list;
    ListCipherNames(list);
    std::vector<std::string> names;
    for (const auto& [name, cls] : list) names.push_back(name);
    EXPECT_EQ(names, kCatalogue);
    // The list is passed in again without clearing it. With 39 names the second call makes 78
    // entries, and index 39 holds the first name and the same class pointer once more.
    ListCipherNames(list);
    ASSERT_EQ(list.size(), 2 * kCatalogue.size());
    EXPECT_EQ(list[kCatalogue.size()].first, kCatalogue.front());
    EXPECT_EQ(list[kCatalogue.size()].second, list.front().second);
}

TEST_F(Registry, FindsByShortNameFirstThenByDisplayName) {
    const CipherClass* gost = &TCipher_Gost::StaticClass();
    // The lookup ignores case and takes the short name, the full class name or the display name.
    // An unknown or empty name gives a null pointer, so callers must test the result.
    EXPECT_EQ(FindCipherClass("Gost"), gost);
    EXPECT_EQ(FindCipherClass("gOsT"), gost);
    EXPECT_EQ(FindCipherClass("TCipher_Gost"), gost);
    EXPECT_EQ(FindCipherClass("Nothing"), nullptr);
    EXPECT_EQ(FindCipherClass(""), nullptr);
    // "TEA" must stop at the class with exactly that short name and not run on to TEAN. The
    // display name "TEA extended" differs from the short name TEAN, so it is found by the second
    // kind of match, as are "SAFER-K40" with its hyphen and "Cast 128" with its space.
    EXPECT_STREQ(FindCipherClass("TEA")->ClassName, "TCipher_TEA");
    EXPECT_STREQ(FindCipherClass("TEAN")->ClassName, "TCipher_TEAN");
    EXPECT_STREQ(FindCipherClass("TEA extended")->ClassName, "TCipher_TEAN");
    EXPECT_STREQ(FindCipherClass("SAFER-K40")->ClassName, "TCipher_SAFER_K40");
    EXPECT_STREQ(FindCipherClass("TCipher_SAFER_K40")->ClassName, "TCipher_SAFER_K40");
    EXPECT_STREQ(FindCipherClass("Cast 128")->ClassName, "TCipher_Cast128");
    EXPECT_STREQ(FindCipherClass("Cast128")->ClassName, "TCipher_Cast128");
}

TEST_F(Registry, NamesOfUnregisteredClassesAndReRegistration) {
    // A class without an entry has no display name, so its name is derived from the class name by
    // dropping the prefix: TCipher_Unlisted gives "Unlisted".
    EXPECT_EQ(CipherNameOf(TCipher_Unlisted::StaticClass()), "Unlisted");
    EXPECT_EQ(CipherNameOf(TCipher_Gost::StaticClass()), "Gost");
    EXPECT_FALSE(AddCipherClass(nullptr, "x"));

    const auto before = CipherEntries().size();
    // Remembers the index of the Gost entry so that the checks below can tell an update in place
    // from a removal followed by an append. The search ends because the fixture has registered
    // Gost.
    std::size_t position = 0;
    while (CipherEntries()[position].Class != &TCipher_Gost::StaticClass()) ++position;
    // Adding a known class again succeeds, replaces name and description, and trims the blanks
    // around the name. The entry count stays the same, and the new name is found at once, again
    // without regard to case.
    EXPECT_TRUE(AddCipherClass(&TCipher_Gost::StaticClass(), "  Renamed  ", "note"));
    EXPECT_EQ(CipherEntries().size(), before);
    EXPECT_EQ(CipherEntries()[position].Name, "Renamed");
    EXPECT_EQ(FindCipherClass("renamed"), &TCipher_Gost::StaticClass());
    // An empty display name falls back to the short name, and the omitted description replaces the
    // earlier "note" with an empty one.
    AddCipherClass(&TCipher_Gost::StaticClass(), "");
    EXPECT_EQ(CipherEntries()[position].Name, "Gost");
    EXPECT_EQ(CipherEntries()[position].Description, "");
}

TEST_F(Registry, EveryClassNameHasTheCipherPrefix) {
    for (const auto& entry : CipherEntries()) {
        // With a start position of 0, rfind can match at the very beginning and nowhere else,
        // which makes this a starts-with test.
        EXPECT_EQ(std::string(entry.Class->ClassName).rfind("TCipher_", 0), 0u) << entry.Name;
        // The prefix "TCipher_" is 8 characters long, so substr(8) turns TCipher_Gost into Gost.
        EXPECT_EQ(ClassShortName(*entry.Class), std::string(entry.Class->ClassName).substr(8));
    }
}

// Inherits the catalogue setup and gives the manager tests a suite name of their own.
class Manager : public Registry {};

TEST_F(Manager, FallsBackToBlowfishAndKeepsTheInstanceForTheSameClass) {
    TCipherManager manager;
    EXPECT_EQ(manager.Algorithm(), "Blowfish");
    manager.SetAlgorithm("no such cipher");
    EXPECT_EQ(manager.Algorithm(), "Blowfish");
    manager.SetAlgorithm("Gost");
    EXPECT_EQ(manager.Algorithm(), "Gost");
    EXPECT_EQ(manager.Description(), "256bit Key");
    manager.SetPassword("pw");
    TCipher* instance = &manager.CipherInstance();
    // "Gost" and "TCipher_Gost" lead to the same class, so the manager must keep the object it
    // has. Replacing it would lose the key loaded from the password and leave the cipher not
    // ready.
    manager.SetAlgorithm("TCipher_Gost");
    EXPECT_EQ(&manager.CipherInstance(), instance);
    EXPECT_TRUE(manager.CipherInstance().IsReady());
    // A mode change reaches the existing instance and leaves its key loaded.
    manager.SetMode(TCipherMode::cmOFB);
    EXPECT_EQ(manager.CipherInstance().ChainMode, TCipherMode::cmOFB);
    EXPECT_TRUE(manager.CipherInstance().IsReady());
    // Another class means a new instance without a key, so a password has to be set again after
    // the switch. The chosen mode belongs to the manager and is carried over to the new instance.
    manager.SetAlgorithm("Blowfish");
    EXPECT_FALSE(manager.CipherInstance().IsReady());
    EXPECT_EQ(manager.CipherInstance().ChainMode, TCipherMode::cmOFB);
}

TEST_F(Manager, DescriptionAddsTheNoteWhenThereIsOne) {
    TCipherManager manager;
    manager.SetAlgorithm("IDEA");
    // The note comes first, then a comma and the key size in bits. Without a note the comma is
    // dropped too, as with Sapphire, whose 8192 bits are 1024 bytes.
    EXPECT_EQ(manager.Description(), "free for non-commercial, 128bit Key");
    manager.SetAlgorithm("Sapphire");
    EXPECT_EQ(manager.Description(), "8192bit Key");
    manager.SetAlgorithm("DESX");
    EXPECT_EQ(manager.Description(), "RSA Security, 128bit Key");
}

TEST_F(Manager, FilesRoundTripAndReportProgress) {
    test::TempDir dir;
    const auto plain = test::SeededBytes(10000, 5);
    test::WriteFileBytes(dir / "plain", plain);
    TCipherManager manager;
    manager.SetMode(TCipherMode::cmCBC);
    manager.SetAlgorithm("Gost");

    // Before a password the run fails and the destination is left empty.
    try {
        manager.EncryptFile((dir / "plain").string(), (dir / "enc").string());
        // Reached when no exception was thrown. FAIL returns from the test, so the checks below do
        // not run on output that should not exist.
        FAIL();
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.FailureCode(), 3);
    }
    EXPECT_EQ(test::ReadFileBytes(dir / "enc").size(), 0u);

    manager.SetPassword("secret");
    int reports = 0;
    manager.EncryptFile((dir / "plain").string(), (dir / "enc").string(),
                        [&](TProtection*, std::int64_t, std::int64_t) { ++reports; });
    // At least three calls are required, so a report at the start and one at the end would not be
    // enough.
    EXPECT_GT(reports, 2);
    // The same manager decrypts without a new password. The key must therefore survive the
    // encryption run, and the chain must start again from its initial state.
    manager.DecryptFile((dir / "enc").string(), (dir / "dec").string());
    EXPECT_EQ(test::ReadFileBytes(dir / "dec"), plain);
    EXPECT_NE(test::ReadFileBytes(dir / "enc"), plain);

    // The same password, cipher and mode give the same bytes again.
    TCipherManager other;
    other.SetMode(TCipherMode::cmCBC);
    other.SetAlgorithm("Gost");
    // The password comes last because choosing a different algorithm creates an instance without a
    // key.
    other.SetPassword("secret");
    other.EncryptFile((dir / "plain").string(), (dir / "enc2").string());
    EXPECT_EQ(test::ReadFileBytes(dir / "enc2"), test::ReadFileBytes(dir / "enc"));
}

}  // namespace
}  // namespace lumvault
