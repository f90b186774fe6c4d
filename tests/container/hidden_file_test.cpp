// SPDX-License-Identifier: GPL-2.0-or-later
// The hide and reveal core: a file becomes container bytes in the pixels, and the pixels give the
// file back, in every mode, with the stored check telling a wrong password apart.
#include "container/hidden_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <utility>
#include <vector>

#include "container/work_beside.h"
#include "crypto/cipher_registry.h"
#include "crypto/errors.h"
#include "tests/container/memory_picture.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::MemoryPicture;
using test::ReadFileBytes;
using test::SeededBytes;
using test::WriteFileBytes;

// Takes files through the whole path: PrepareContainer encrypts a file and puts the header in
// front, EmbedContainer writes the bytes into a picture, FindContainer reads them back by seed,
// magic and mode, and DecodeContainer decrypts them and compares the check. Finding needs no
// password, so a wrong one shows up at decoding. The tests share a temporary folder and a cipher
// manager through the fixture, and use separate managers where leftover state could hide a fault.
// This list lets the round trip cover each mode named here; cmECB differs from the others by
// carrying padding.
constexpr TCipherMode kModes[] = {TCipherMode::cmCTS, TCipherMode::cmCBC, TCipherMode::cmCFB,
                                  TCipherMode::cmOFB, TCipherMode::cmECB};
constexpr const char* kPassword = "correct horse";

// GoogleTest builds a new fixture object for each test, so the folder and manager_ are not shared
// between tests, while the cipher registration is done once for the suite.
class HiddenFile : public ::testing::Test {
  protected:
    // This runs before the first test of the suite, so the ciphers that the tests choose by name
    // are registered by then.
    static void SetUpTestSuite() { RegisterCatalogue(); }

    std::string MakeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir_ / name;
        WriteFileBytes(path, bytes);
        return path.string();
    }

    // Sets the cipher and mode and leaves the other settings, among them Magic and Seed, at their
    // defaults. Tests that need another magic or seed change the returned copy.
    static ContainerSettings Settings(const char* cipher, TCipherMode mode) {
        ContainerSettings s;
        s.CipherName = cipher;
        s.Mode = mode;
        return s;
    }

    test::TempDir dir_;
    TCipherManager manager_;
};

// Hide, embed, find and decode with fresh managers on each side.
TEST_F(HiddenFile, RoundTripInEveryModeAndSize) {
    for (const char* cipher : {"Gost", "Blowfish"}) {
        for (const TCipherMode mode : kModes) {
            // The sizes cover an empty file, one shorter than a 4096-byte chunk, and one that runs
            // into a second chunk.
            for (const std::size_t size : {std::size_t{0}, std::size_t{37}, std::size_t{5000}}) {
                SCOPED_TRACE(std::string(cipher) + " mode " + std::to_string(int(mode)) + " size " +
                             std::to_string(size));
                const auto plain = SeededBytes(size, 1000 + static_cast<std::uint32_t>(size));
                const std::string path = MakeFile("data.bin", plain);
                const ContainerSettings settings = Settings(cipher, mode);

                TCipherManager hider;
                const PreparedContainer prepared =
                    PrepareContainer(path, kPassword, settings, hider);
                EXPECT_EQ(hider.Algorithm(), cipher);
                // For 5000 bytes this is 5024 in the unpadded modes and 24 + 8192 = 8216 in cmECB.
                // It is an ASSERT because the comparisons below read from offset 24 on.
                ASSERT_EQ(static_cast<std::int64_t>(prepared.Bytes.size()),
                          ContainerLength(static_cast<std::int64_t>(size), mode));
                EXPECT_EQ(prepared.ShortName, "data.bin");
                // An empty file has to be left out: std::equal on an empty range is true, so the
                // expectation would fail with nothing to encrypt.
                if (size > 0) {
                    EXPECT_FALSE(
                        std::equal(plain.begin(), plain.end(), prepared.Bytes.begin() + 24))
                        << "the carried bytes are not encrypted";
                }

                // A container byte takes one pixel, so these 10000 pixels hold even the longest
                // container of this test, 8216 bytes.
                MemoryPicture picture(100, 100, 7);
                EXPECT_EQ(EmbedContainer(picture.Rows(), prepared.Bytes.data(),
                                         prepared.Bytes.size(), settings.Seed),
                          static_cast<std::int64_t>(prepared.Bytes.size()));

                const auto found = FindContainer(picture.View(), settings);
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(found->Header.HiddenSize, size);
                EXPECT_EQ(found->Header.ShortName, "data.bin");
                // A zero check means that none was stored, so a prepared container must carry a
                // nonzero one, even for an empty file.
                EXPECT_NE(found->Header.Check, 0u);
                EXPECT_TRUE(std::equal(found->Carried.begin(), found->Carried.end(),
                                       prepared.Bytes.begin() + 24));

                // A manager that has not seen this file shows that the settings, the password and
                // the found bytes are enough to decode.
                TCipherManager revealer;
                const DecodedFile decoded = DecodeContainer(*found, kPassword, settings, revealer);
                EXPECT_EQ(decoded.Check, CheckResult::Verified);
                EXPECT_EQ(decoded.Plain, plain);
            }
        }
    }
}

// The carried bytes are exactly what the manager's file run writes, so the desktop program and
// the command line agree with EncryptFile.
TEST_F(HiddenFile, CarriedBytesEqualTheManagersFileRun) {
    const auto plain = SeededBytes(5000, 5);
    const std::string path = MakeFile("same.bin", plain);
    for (const TCipherMode mode : {TCipherMode::cmCTS, TCipherMode::cmCFB}) {
        const PreparedContainer prepared =
            PrepareContainer(path, kPassword, Settings("Gost", mode), manager_);
        // This manager is set up by hand from the same mode, cipher and password, without
        // PrepareContainer, so equal bytes show that the container adds nothing to the encryption
        // but its header.
        TCipherManager other;
        other.SetMode(mode);
        other.SetAlgorithm("Gost");
        other.SetPassword(kPassword);
        const std::string encrypted = (dir_ / "same.enc").string();
        other.EncryptFile(path, encrypted);
        const auto fileRun = ReadFileBytes(encrypted);
        // The sizes are compared first, because std::equal below walks the length of fileRun and
        // would not notice extra bytes at the container's end.
        ASSERT_EQ(fileRun.size() + 24, prepared.Bytes.size());
        EXPECT_TRUE(std::equal(fileRun.begin(), fileRun.end(), prepared.Bytes.begin() + 24));
    }
}

TEST_F(HiddenFile, SameInputsGiveTheSameContainer) {
    const std::string path = MakeFile("twice.bin", SeededBytes(300, 6));
    const auto settings = Settings("Blowfish", TCipherMode::cmCBC);
    const auto first = PrepareContainer(path, kPassword, settings, manager_).Bytes;
    // A second manager rules out that the result depends on what the first one did before. Equal
    // bytes also mean that no random value goes into the container.
    TCipherManager other;
    EXPECT_EQ(PrepareContainer(path, kPassword, settings, other).Bytes, first);
}

TEST_F(HiddenFile, WrongPasswordCipherOrModeIsAMismatch) {
    const auto plain = SeededBytes(777, 9);
    const std::string path = MakeFile("secret.txt", plain);
    const auto settings = Settings("Gost", TCipherMode::cmCBC);
    const auto prepared = PrepareContainer(path, kPassword, settings, manager_);
    MemoryPicture picture(40, 40, 8);
    EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
    // The container is found once with the right settings. The wrong values below reach
    // DecodeContainer alone, so each mismatch comes from the decryption and not from the search.
    const auto found = FindContainer(picture.View(), settings);
    ASSERT_TRUE(found.has_value());

    struct Wrong {
        const char* What;
        std::string Password;
        ContainerSettings Settings;
    };
    // Each case changes one thing and keeps the rest right. The first password differs from the
    // real one in the case of its last letter.
    const Wrong cases[] = {
        {"password", "correct horsE", settings},
        {"empty password", "", settings},
        {"cipher", kPassword, Settings("Blowfish", TCipherMode::cmCBC)},
        {"mode", kPassword, Settings("Gost", TCipherMode::cmCFB)},
    };
    for (const auto& c : cases) {
        TCipherManager revealer;
        const DecodedFile decoded = DecodeContainer(*found, c.Password, c.Settings, revealer);
        EXPECT_EQ(decoded.Check, CheckResult::Mismatch) << c.What;
        // The length comes from the header's plain size, not from the decryption, so a wrong key
        // still yields 777 bytes, with other contents. Callers must look at Check to tell the
        // difference.
        EXPECT_EQ(decoded.Plain.size(), plain.size()) << c.What;
        EXPECT_NE(decoded.Plain, plain) << c.What;
    }
    // The same manager, used before with other settings, still decodes right.
    EXPECT_EQ(DecodeContainer(*found, kPassword, settings, manager_).Check, CheckResult::Verified);
}

TEST_F(HiddenFile, AContainerWithoutCheckDecodesUnverified) {
    const auto plain = SeededBytes(50, 10);
    const auto settings = Settings("Gost", TCipherMode::cmCTS);
    auto prepared = PrepareContainer(MakeFile("old.bin", plain), kPassword, settings, manager_);
    // Bytes 17 to 19 are the header's check field. Clearing them turns a new container into one
    // whose writer stored no check; the carried bytes stay as they are.
    prepared.Bytes[17] = prepared.Bytes[18] = prepared.Bytes[19] = 0;
    MemoryPicture picture(10, 10, 9);
    EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
    const auto found = FindContainer(picture.View(), settings);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Header.Check, 0u);
    const auto right = DecodeContainer(*found, kPassword, settings, manager_);
    EXPECT_EQ(right.Check, CheckResult::NotStored);
    EXPECT_EQ(right.Plain, plain);
    // Without a stored check there is nothing to compare, so a wrong password gives the same
    // answer as the right one. NotStored therefore says nothing about whether the plain bytes are
    // right.
    EXPECT_EQ(DecodeContainer(*found, "wrong", settings, manager_).Check, CheckResult::NotStored);
}

// Writers that stored no check embedded only HiddenSize bytes of a padded cmECB encryption. In a
// picture too small for the padded length they were reported as no hidden data; now every byte
// up to the last chunk's trailing partial cipher block comes back. A container with a check
// carries the padded length, and one cut short is no container.
TEST_F(HiddenFile, OldEcbContainersCarryOnlyTheFileSize) {
    struct Case {
        const char* Cipher;
        std::size_t BlockBytes;
        std::size_t Size;
    };
    // The sizes leave different tails in the last chunk. Gost with 1003 bytes has 3 bytes past its
    // last whole block, 3Way with 4100 has a 4-byte last chunk that holds no whole block, and
    // Rijndael with 4096 + 32 ends on a block boundary.
    const Case cases[] = {
        {"Gost", 8, 64},    {"Gost", 8, 1003}, {"Rijndael", 16, 5000}, {"Rijndael", 16, 4096 + 32},
        {"3Way", 12, 4100}, {"3Way", 12, 300},
    };
    for (const Case& c : cases) {
        for (const bool withCheck : {false, true}) {
            SCOPED_TRACE(std::string(c.Cipher) + " size " + std::to_string(c.Size) +
                         (withCheck ? " with check" : " without check"));
            const auto plain = SeededBytes(c.Size, 40 + static_cast<std::uint32_t>(c.Size));
            const auto settings = Settings(c.Cipher, TCipherMode::cmECB);
            auto prepared =
                PrepareContainer(MakeFile("old.bin", plain), kPassword, settings, manager_);
            if (!withCheck) prepared.Bytes[17] = prepared.Bytes[18] = prepared.Bytes[19] = 0;
            const std::size_t length = kHeaderSize + c.Size;  // what the old writer embedded
            // The test means something only if bytes are really left out, so the padded container
            // must be longer than the part embedded here.
            ASSERT_LT(length, prepared.Bytes.size());
            // The picture is one row with one pixel for each embedded byte, so a reader that wants
            // the padded length runs past its end.
            MemoryPicture picture(static_cast<int>(length), 1, 11);  // no room for the padding
            EmbedContainer(picture.Rows(), prepared.Bytes.data(), length, settings.Seed);

            const auto found = FindContainer(picture.View(), settings);
            // The check field decides which length is expected. With a check the padded length is
            // needed and the picture is too small for it; without one the shorter carried part is
            // accepted.
            if (withCheck) {
                EXPECT_FALSE(found.has_value());
                continue;
            }
            ASSERT_TRUE(found.has_value());
            const auto decoded = DecodeContainer(*found, kPassword, settings, manager_);
            EXPECT_EQ(decoded.Check, CheckResult::NotStored);
            ASSERT_EQ(decoded.Plain.size(), c.Size);
            // Worked for Rijndael with 5000 bytes: the last chunk has 904 bytes, 904 / 16 gives 56
            // whole blocks or 896 bytes, so 4096 + 896 = 4992 bytes must come back. The 8 bytes
            // after them belong to a block that was cut and are not compared.
            const std::size_t lastChunk = c.Size % 4096;
            const std::size_t recoverable =
                c.Size - lastChunk + lastChunk / c.BlockBytes * c.BlockBytes;
            EXPECT_TRUE(
                std::equal(plain.begin(), plain.begin() + recoverable, decoded.Plain.begin()));
        }
    }
}

TEST_F(HiddenFile, EcbCarriesTheWholePaddedEncryption) {
    // In cmECB the length is rounded up to whole chunks of 4096. An exact multiple gets no extra
    // chunk and an empty file carries nothing, while one byte more than a chunk costs a second
    // one.
    EXPECT_EQ(CarriedLength(0, TCipherMode::cmECB), 0);
    EXPECT_EQ(CarriedLength(1, TCipherMode::cmECB), 4096);
    EXPECT_EQ(CarriedLength(4096, TCipherMode::cmECB), 4096);
    EXPECT_EQ(CarriedLength(4097, TCipherMode::cmECB), 8192);
    for (const TCipherMode mode :
         {TCipherMode::cmCTS, TCipherMode::cmCBC, TCipherMode::cmCFB, TCipherMode::cmOFB}) {
        EXPECT_EQ(CarriedLength(4097, mode), 4097);
        // The other modes add just the 24 header bytes: 9960 + 24 = 9984.
        EXPECT_EQ(ContainerLength(9960, mode), 9984);
    }
    EXPECT_EQ(ContainerLength(37, TCipherMode::cmECB), 24 + 4096);

    // The header stores the plain size; the padding is cut off after decoding.
    const auto plain = SeededBytes(37, 11);
    const auto settings = Settings("Gost", TCipherMode::cmECB);
    const auto prepared =
        PrepareContainer(MakeFile("ecb.bin", plain), kPassword, settings, manager_);
    ASSERT_EQ(prepared.Bytes.size(), 24u + 4096u);
    // Offset 20 is the lowest byte of the little-endian size, so 37 shows that the plain size is
    // stored and not the padded 4096.
    EXPECT_EQ(prepared.Bytes[20], 37);
    // 70 x 60 gives 4200 pixels, enough for the 4120 container bytes.
    MemoryPicture picture(70, 60, 10);
    EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
    const auto found = FindContainer(picture.View(), settings);
    ASSERT_TRUE(found.has_value());
    // Carried keeps the padding, since the decryption needs all of it; the cut to 37 bytes happens
    // in DecodeContainer.
    EXPECT_EQ(found->Carried.size(), 4096u);
    EXPECT_EQ(DecodeContainer(*found, kPassword, settings, manager_).Plain, plain);
}

// A 12-byte block does not divide 4096, so every chunk ends in a partial block that only the
// carried padding makes decodable.
TEST_F(HiddenFile, EcbWithABlockThatDoesNotDivideTheChunk) {
    // Without this cipher the test has nothing to try, so it reports itself as skipped and does
    // not fail.
    if (FindCipherClass("3Way") == nullptr) GTEST_SKIP() << "3Way is not registered";
    // 4096 is 341 blocks of 12 bytes and 4 bytes over. The sizes give a padded chunk, a chunk
    // filled exactly by the file, and a full chunk followed by a padded one.
    for (const std::size_t size : {std::size_t{37}, std::size_t{4096}, std::size_t{5000}}) {
        const auto plain = SeededBytes(size, 12);
        const auto settings = Settings("3Way", TCipherMode::cmECB);
        const auto prepared =
            PrepareContainer(MakeFile("three.bin", plain), kPassword, settings, manager_);
        MemoryPicture picture(100, 100, 11);
        EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
        const auto found = FindContainer(picture.View(), settings);
        ASSERT_TRUE(found.has_value()) << size;
        TCipherManager revealer;
        const auto decoded = DecodeContainer(*found, kPassword, settings, revealer);
        EXPECT_EQ(decoded.Check, CheckResult::Verified) << size;
        EXPECT_EQ(decoded.Plain, plain) << size;
    }
}

TEST_F(HiddenFile, LongNamesAreStoredAsTheirAlias) {
    // The four-letter extension does not fit the 8.3 form, so the name is shortened to an alias of
    // 12 characters, the longest that still leaves room for the ending zero.
    const auto prepared = PrepareContainer(MakeFile("report.docx", {1, 2, 3}), kPassword,
                                           Settings("Gost", TCipherMode::cmCTS), manager_);
    EXPECT_EQ(prepared.ShortName, "REPORT~1.DOC");
    // Offsets 4 to 16 are the name field. The explicit length 13 keeps the ending zero in the
    // expected string; built from the literal alone, the string would stop before it.
    EXPECT_EQ(std::string(prepared.Bytes.begin() + 4, prepared.Bytes.begin() + 17),
              std::string("REPORT~1.DOC\0", 13));
}

TEST_F(HiddenFile, AMissingFileIsAFileError) {
    EXPECT_THROW(PrepareContainer((dir_ / "absent.bin").string(), kPassword,
                                  Settings("Gost", TCipherMode::cmCTS), manager_),
                 EFileError);
}

TEST_F(HiddenFile, AnEmptyFileFitsFortyEightPixels) {
    const auto settings = Settings("Gost", TCipherMode::cmCTS);
    const auto prepared = PrepareContainer(MakeFile("empty", {}), kPassword, settings, manager_);
    ASSERT_EQ(prepared.Bytes.size(), 24u);
    MemoryPicture picture(8, 6, 12);
    // The copy has to be taken before embedding, so that an untouched pixel can be compared with
    // its old colour.
    const MemoryPicture original = picture;
    EXPECT_EQ(EmbedContainer(picture.Rows(), prepared.Bytes.data(), 24, settings.Seed), 24);
    // The 24 header bytes take pixels 0 to 23, so pixel 24 is the first that must stay unchanged.
    EXPECT_EQ(picture.Colour(24), original.Colour(24));
    const auto found = FindContainer(picture.View(), settings);
    ASSERT_TRUE(found.has_value());
    const auto decoded = DecodeContainer(*found, kPassword, settings, manager_);
    EXPECT_TRUE(decoded.Plain.empty());
    // An empty plain text has a check of its own, so even here a reveal is reported as verified
    // and not as lacking a check.
    EXPECT_EQ(decoded.Check, CheckResult::Verified);
}

TEST_F(HiddenFile, PicturesWithoutOurContainerGiveNothing) {
    const auto settings = Settings("Gost", TCipherMode::cmCTS);
    // Never written to, and too small for a header.
    EXPECT_FALSE(FindContainer(MemoryPicture(30, 30, 13).View(), settings).has_value());
    // 4 x 5 makes 20 pixels, fewer than the 24 header bytes. The picture without pixels must give
    // the same empty result and not an error.
    EXPECT_FALSE(FindContainer(MemoryPicture(4, 5, 14).View(), settings).has_value());
    EXPECT_FALSE(FindContainer(MemoryPicture(0, 0, 14).View(), settings).has_value());

    const auto prepared =
        PrepareContainer(MakeFile("a.txt", SeededBytes(100, 15)), kPassword, settings, manager_);
    MemoryPicture picture(30, 30, 16);
    EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
    // Shows first that the right settings find the container, so the empty results below come from
    // the one setting each of them changes.
    ASSERT_TRUE(FindContainer(picture.View(), settings).has_value());

    ContainerSettings otherMagic = settings;
    otherMagic.Magic = 12345;
    EXPECT_FALSE(FindContainer(picture.View(), otherMagic).has_value());
    ContainerSettings otherSeed = settings;
    // This seed is a permutation too, so it is a usable one. The container is missed because the
    // bits are read in another order than they were written.
    otherSeed.Seed = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(FindContainer(picture.View(), otherSeed).has_value());
    // Read as cmECB the 100 bytes would need 4096 carried bytes, more than 900 pixels hold.
    EXPECT_FALSE(FindContainer(picture.View(), Settings("Gost", TCipherMode::cmECB)).has_value());
}

TEST_F(HiddenFile, NegativeMagicRoundTrips) {
    ContainerSettings settings = Settings("Gost", TCipherMode::cmOFB);
    // The same negative magic is used to write and to find, so its sign has to survive the header
    // and the comparison.
    settings.Magic = -123456789;
    const auto plain = SeededBytes(64, 17);
    const auto prepared =
        PrepareContainer(MakeFile("neg.bin", plain), kPassword, settings, manager_);
    MemoryPicture picture(12, 12, 18);
    EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
    const auto found = FindContainer(picture.View(), settings);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(DecodeContainer(*found, kPassword, settings, manager_).Plain, plain);
}

// The container prepared on a second thread while other work runs is the one prepared alone;
// the other work's failure, a container no longer wanted and a failed preparation each end it.
TEST_F(HiddenFile, PreparingBesideOtherWork) {
    // The large file gives the second thread real work to do beside the caller's.
    const auto plain = SeededBytes(300000, 31);
    const std::string path = MakeFile("beside.bin", plain);
    const auto settings = Settings("Gost", TCipherMode::cmCTS);
    const auto alone = PrepareContainer(path, kPassword, settings, manager_);

    bool ran = false;
    TCipherManager beside;
    // The last callback returns what the other work has set, so a result comes back only if that
    // callback is asked after the work has run. Asked earlier, it would answer false and the
    // container would be dropped.
    const auto together = PrepareContainerBeside(
        path, kPassword, settings, beside, [&] { ran = true; }, [&] { return ran; });
    ASSERT_TRUE(together.has_value());
    EXPECT_EQ(together->Bytes, alone.Bytes);
    EXPECT_EQ(together->ShortName, alone.ShortName);

    TCipherManager unwanted;
    // A container that is no longer wanted is an empty optional and not an exception, so callers
    // must test the result before using it.
    EXPECT_FALSE(PrepareContainerBeside(
                     path, kPassword, settings, unwanted, [] {}, [] { return false; })
                     .has_value());

    // A type of the test's own shows that the exception of the other work reaches the caller as it
    // was thrown, and not as some general error.
    struct CoverFailed : std::exception {};
    TCipherManager failedMeanwhile;
    EXPECT_THROW(PrepareContainerBeside(
                     path, kPassword, settings, failedMeanwhile, [] { throw CoverFailed(); },
                     [] { return true; }),
                 CoverFailed);

    TCipherManager missing;
    // The file error arises in the preparation, and has to be passed on to the calling thread
    // although the other work succeeded.
    EXPECT_THROW(PrepareContainerBeside((dir_ / "absent.bin").string(), kPassword, settings,
                                        missing, [] {}, [] { return true; }),
                 EFileError);

    std::stop_source stop;
    // The stop is requested before the call, so the outcome does not depend on how fast the
    // preparation runs.
    stop.request_stop();
    TCipherManager stopped;
    EXPECT_THROW(PrepareContainerBeside(
                     path, kPassword, settings, stopped, [] {}, [] { return true; },
                     WorkControl({}, stop.get_token())),
                 WorkStopped);
}

// One control watches a whole run: prepare, find and decode each report their progress up to
// the whole and end with WorkStopped once a stop is requested; the cipher keeps no progress
// target of its own after a run.
TEST_F(HiddenFile, TheControlSeesEachStepAndStopsIt) {
    const auto plain = SeededBytes(20000, 32);
    const std::string path = MakeFile("controlled.bin", plain);
    const auto settings = Settings("Gost", TCipherMode::cmCBC);
    using Report = std::pair<std::int64_t, std::int64_t>;
    std::vector<Report> reports;
    const WorkControl watched(
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    // Searches backwards for the last report with a nonzero total, since some reports may carry a
    // total of 0. If there is none it returns {0, 0}, which fails the comparisons with 20000.
    const auto lastFullReport = [&] {
        for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
            if (it->second > 0) return *it;
        }
        return Report{};
    };

    const auto prepared = PrepareContainer(path, kPassword, settings, manager_, watched);
    EXPECT_EQ(lastFullReport(), (Report{20000, 20000}));
    // The manager outlives the run, so a callback left in its cipher would still be called by
    // later runs.
    EXPECT_FALSE(manager_.CipherInstance().OnProgress);
    MemoryPicture picture(200, 120, 33);
    EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);

    // Old reports are cleared before each step, so that a finished step cannot make the next one
    // pass.
    reports.clear();
    auto found = FindContainer(picture.View(), settings, watched);
    ASSERT_TRUE(found.has_value());
    ASSERT_FALSE(reports.empty());
    // The total of a search is not fixed here; it is enough that the last report has reached it.
    EXPECT_EQ(reports.back().first, reports.back().second);

    reports.clear();
    EXPECT_EQ(DecodeContainer(*found, kPassword, settings, manager_, watched).Plain, plain);
    EXPECT_EQ(lastFullReport(), (Report{20000, 20000}));
    EXPECT_FALSE(manager_.CipherInstance().OnProgress);

    std::stop_source stop;
    stop.request_stop();
    const WorkControl stopped({}, stop.get_token());
    // The stopped calls use the same inputs that succeeded above, so WorkStopped can come from
    // nothing but the stop request.
    EXPECT_THROW(PrepareContainer(path, kPassword, settings, manager_, stopped), WorkStopped);
    EXPECT_THROW(FindContainer(picture.View(), settings, stopped), WorkStopped);
    EXPECT_THROW(DecodeContainer(*found, kPassword, settings, manager_, stopped), WorkStopped);
    // The callback must be gone after a run that ended with an exception as well, not just after a
    // finished one.
    EXPECT_FALSE(manager_.CipherInstance().OnProgress);
}

}  // namespace
}  // namespace lumvault
