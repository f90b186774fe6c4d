// SPDX-License-Identifier: GPL-2.0-or-later
// Revealing with only the password: the seed found by the header's magic, the cipher and mode
// by the header's check, and nothing accepted that the check does not confirm.
#include "container/settings_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "container/short_name.h"
#include "crypto/cipher_registry.h"
#include "tests/container/memory_picture.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::MemoryPicture;
using test::SeededBytes;
using test::WriteFileBytes;

constexpr const char* kPassword = "only the password";
constexpr BitSeed kOtherSeed = {3, 1, 4, 0, 5, 2, 7, 6};

class SettingsSearch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RegisterCatalogue(); }

    // Hides the bytes under `hidden` in a fresh picture of width x height.
    MemoryPicture Hide(const std::vector<std::uint8_t>& plain, const ContainerSettings& hidden,
                       int width = 80, int height = 80, const char* name = "notes.txt",
                       bool dropCheck = false) {
        const auto path = dir_ / name;
        WriteFileBytes(path, plain);
        TCipherManager manager;
        auto prepared = PrepareContainer(path.string(), kPassword, hidden, manager);
        if (dropCheck) prepared.Bytes[17] = prepared.Bytes[18] = prepared.Bytes[19] = 0;
        MemoryPicture picture(width, height, 42);
        EmbedContainer(picture.Rows(), prepared.Bytes.data(), prepared.Bytes.size(), hidden.Seed);
        return picture;
    }

    static ContainerSettings Settings(const char* cipher, TCipherMode mode, BitSeed seed) {
        ContainerSettings s;
        s.CipherName = cipher;
        s.Mode = mode;
        s.Seed = seed;
        return s;
    }

    test::TempDir dir_;
};

TEST_F(SettingsSearch, TheOrderTriesTheConfiguredCipherFirstAndEveryPairOnce) {
    const auto order = CipherSearchOrder("Rijndael", TCipherMode::cmOFB);
    ASSERT_EQ(order.size(), CipherEntries().size() * 5);
    const CipherClass* rijndael = FindCipherClass("Rijndael");
    const TCipherMode firstFive[] = {TCipherMode::cmOFB, TCipherMode::cmCTS, TCipherMode::cmCBC,
                                     TCipherMode::cmCFB, TCipherMode::cmECB};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(order[i].Class, rijndael) << i;
        EXPECT_EQ(order[i].Mode, firstFive[i]) << i;
    }
    // Then the catalogue's order, Rijndael left out.
    EXPECT_EQ(order[5].Class, CipherEntries().front().Class);
    EXPECT_EQ(order[5].Mode, TCipherMode::cmCTS);
    std::set<std::pair<const CipherClass*, int>> distinct;
    for (const auto& pair : order) distinct.insert({pair.Class, static_cast<int>(pair.Mode)});
    EXPECT_EQ(distinct.size(), order.size());
    // An unknown name is the manager's default cipher, as when revealing.
    EXPECT_EQ(CipherSearchOrder("NoSuchCipher", TCipherMode::cmCTS).front().Class,
              &DefaultCipherClass());
}

TEST_F(SettingsSearch, SeedCandidatesHoldTheHidingSeedAndPreferTheConfiguredOne) {
    const auto picture =
        Hide(SeededBytes(300, 1), Settings("Gost", TCipherMode::cmCTS, kOtherSeed));
    const auto candidates = FindSeedCandidates(picture.View(), DefaultBitSeed, 218893578);
    ASSERT_FALSE(candidates.empty());
    const auto hiding = std::find_if(candidates.begin(), candidates.end(),
                                     [](const SeedCandidate& c) { return c.Seed == kOtherSeed; });
    ASSERT_NE(hiding, candidates.end());
    EXPECT_EQ(hiding->Header.ShortName, "notes.txt");
    EXPECT_EQ(hiding->Header.HiddenSize, 300u);
    for (const auto& c : candidates) {
        EXPECT_TRUE(IsPermutation(c.Seed));
        EXPECT_EQ(c.Header.HeaderMagic, 218893578);
        EXPECT_LE(c.Header.HiddenSize, 80u * 80u - 24u);
    }
    // Plain 8.3 names come before empty ones; no hider wrote any other, so none is searched.
    const auto rank = [](const SeedCandidate& c) {
        return IsPlainShortName(c.Header.ShortName) ? 0 : c.Header.ShortName.empty() ? 1 : 2;
    };
    EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end(),
                               [&](const auto& a, const auto& b) { return rank(a) < rank(b); }));
    for (const auto& c : candidates) EXPECT_LT(rank(c), 2) << c.Header.ShortName;

    // Configured as the hiding seed, it comes first whatever the names say.
    const auto preferred = FindSeedCandidates(picture.View(), kOtherSeed, 218893578);
    ASSERT_EQ(preferred.size(), candidates.size());
    EXPECT_EQ(preferred.front().Seed, kOtherSeed);

    // Another magic is not searched for.
    EXPECT_TRUE(FindSeedCandidates(picture.View(), DefaultBitSeed, 218893579).empty());
}

// A header written straight into the pixels, as a crafted picture holds one, followed by
// dataSize seeded bytes.
MemoryPicture CraftedPicture(const HiddenFileHeader& header, std::size_t dataSize, int width,
                             int height) {
    std::vector<std::uint8_t> bytes(kHeaderSize);
    const auto built = BuildHeaderBytes(header);
    std::copy(built.begin(), built.end(), bytes.begin());
    const auto data = SeededBytes(dataSize, 9);
    bytes.insert(bytes.end(), data.begin(), data.end());
    MemoryPicture picture(width, height, 42);
    EmbedContainer(picture.Rows(), bytes.data(), bytes.size(), DefaultBitSeed);
    return picture;
}

// Only headers a hider could have written are searched: a stored name that no writer makes
// (control bytes, say) rules its seed out, unless it is the seed in use.
TEST_F(SettingsSearch, SeedsWhoseNameNoHiderWritesAreSkipped) {
    HiddenFileHeader header;
    header.HeaderMagic = 218893578;
    header.ShortName = "\x01\x02\x03";
    header.Check = 0x123456;
    header.HiddenSize = 100;
    const auto picture = CraftedPicture(header, 100, 80, 80);
    EXPECT_TRUE(FindSeedCandidates(picture.View(), kOtherSeed, 218893578).empty());
    const auto own = FindSeedCandidates(picture.View(), DefaultBitSeed, 218893578);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.front().Seed, DefaultBitSeed);
}

// A header the same under every seed of the magic (no name, each byte's free bits alike) that
// claims much: the search stops within its work bound, and searches everything only without one.
TEST_F(SettingsSearch, TheWorkOfASearchIsBoundedWhateverThePictureClaims) {
    HiddenFileHeader header;
    header.HeaderMagic = 218893578;
    header.Check = 0x000001;
    header.HiddenSize = 0x0F0F;  // the bits the default magic leaves free are alike in each byte
    const auto picture = CraftedPicture(header, header.HiddenSize, 80, 80);
    const std::size_t seeds = FindSeedCandidates(picture.View(), DefaultBitSeed, 218893578).size();
    ASSERT_EQ(seeds, 24u);

    SearchOptions bounded;
    bounded.MaxWork = 2 << 20;
    std::int64_t planned = 0;
    const WorkControl control([&](std::int64_t, std::int64_t total) { planned = total; });
    auto result = SearchSettings(picture.View(), kPassword, ContainerSettings{}, control, bounded);
    EXPECT_EQ(result.Outcome, SearchOutcome::Bounded);
    EXPECT_LT(result.SeedsTried, seeds);
    EXPECT_GT(planned, 0);
    EXPECT_LE(planned, bounded.MaxWork);

    SearchOptions unbounded;
    unbounded.MaxWork = 0;
    result = SearchSettings(picture.View(), kPassword, ContainerSettings{}, {}, unbounded);
    EXPECT_EQ(result.Outcome, SearchOutcome::NotFound);
    EXPECT_EQ(result.SeedsTried, seeds);
    EXPECT_EQ(result.PairsTried, static_cast<std::int64_t>(seeds * CipherEntries().size() * 5));
}

TEST(SearchOdds, AChanceMatchIsRarerTheFewerSettingsAreTried) {
    EXPECT_EQ(ChanceMatchOneIn(4680), 3584);
    EXPECT_EQ(ChanceMatchOneIn(195), 86037);
    EXPECT_EQ(ChanceMatchOneIn(0), 0);
}

TEST_F(SettingsSearch, PicturesWithoutAContainerGiveNoCandidates) {
    const MemoryPicture blank(80, 80, 7);
    EXPECT_TRUE(FindSeedCandidates(blank.View(), DefaultBitSeed, 218893578).empty());
    const MemoryPicture tiny(4, 5, 7);  // fewer than 24 pixels
    EXPECT_TRUE(FindSeedCandidates(tiny.View(), DefaultBitSeed, 218893578).empty());
    EXPECT_EQ(SearchSettings(blank.View(), kPassword, ContainerSettings{}).Outcome,
              SearchOutcome::NoContainer);
}

// Every cipher, each in one of the modes and under another seed, found from the defaults with
// exactly the pair it was hidden with.
TEST_F(SettingsSearch, FindsTheSeedCipherAndModeOfEveryCipher) {
    const auto& entries = CipherEntries();
    BitSeed seed = {0, 1, 2, 3, 4, 5, 6, 7};
    int sameInTwoModes = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::next_permutation(seed.begin(), seed.end());
        std::next_permutation(seed.begin(), seed.end());
        const TCipherMode mode = kFileModes[i % 5];
        const auto hidden = Settings(entries[i].Name.c_str(), mode, seed);
        SCOPED_TRACE(DescribeSettings(hidden));
        const auto plain = SeededBytes(100 + i, static_cast<std::uint32_t>(i));
        const auto picture = Hide(plain, hidden);

        const auto result = SearchSettings(picture.View(), kPassword, ContainerSettings{});
        ASSERT_EQ(result.Outcome, SearchOutcome::Found);
        EXPECT_EQ(result.Plain, plain);
        EXPECT_EQ(result.Header.ShortName, "notes.txt");
        EXPECT_EQ(result.Settings.Seed, hidden.Seed);
        if (DescribeSettings(result.Settings) != DescribeSettings(hidden)) {
            // The key-stream ciphers code some files the same in two modes; then the pair found
            // first must write the very same container.
            ASSERT_EQ(result.Settings.CipherName, hidden.CipherName);
            EXPECT_EQ(Hide(plain, result.Settings).Bytes(), picture.Bytes());
            ++sameInTwoModes;
        }
    }
}

TEST_F(SettingsSearch, TheFoundSettingsRevealAsTheConfiguredOnesWould) {
    const auto plain = SeededBytes(5000, 3);
    const auto hidden = Settings("Rijndael", TCipherMode::cmCBC, kOtherSeed);
    const auto picture = Hide(plain, hidden);
    const auto result = SearchSettings(picture.View(), kPassword, ContainerSettings{});
    ASSERT_EQ(result.Outcome, SearchOutcome::Found);
    EXPECT_EQ(DescribeSettings(result.Settings),
              "seed 3,1,4,0,5,2,7,6  magic 218893578  cipher Rijndael  mode cbc");
    const auto found = FindContainer(picture.View(), result.Settings);
    ASSERT_TRUE(found.has_value());
    TCipherManager manager;
    const auto decoded = DecodeContainer(*found, kPassword, result.Settings, manager);
    EXPECT_EQ(decoded.Check, CheckResult::Verified);
    EXPECT_EQ(decoded.Plain, result.Plain);
}

TEST_F(SettingsSearch, EcbIsFoundWhenThePaddedChunksFitAndSkippedOtherwise) {
    const auto plain = SeededBytes(37, 4);
    // 70 x 60 pixels hold the 4096 padded bytes.
    const auto ecb = Settings("Blowfish", TCipherMode::cmECB, kOtherSeed);
    auto result = SearchSettings(Hide(plain, ecb, 70, 60).View(), kPassword, ContainerSettings{});
    ASSERT_EQ(result.Outcome, SearchOutcome::Found);
    EXPECT_EQ(result.Settings.Mode, TCipherMode::cmECB);
    EXPECT_EQ(result.Plain, plain);
    // 20 x 20 pixels do not: the other modes are still searched.
    const auto cfb = Settings("Blowfish", TCipherMode::cmCFB, kOtherSeed);
    result = SearchSettings(Hide(plain, cfb, 20, 20).View(), kPassword, ContainerSettings{});
    ASSERT_EQ(result.Outcome, SearchOutcome::Found);
    EXPECT_EQ(result.Settings.Mode, TCipherMode::cmCFB);
}

TEST_F(SettingsSearch, AWrongPasswordFindsNothingAndKeepsNoBytes) {
    const auto hidden = Settings("Gost", TCipherMode::cmCTS, kOtherSeed);
    const auto picture = Hide(SeededBytes(200, 5), hidden);
    const auto result = SearchSettings(picture.View(), "not the password", ContainerSettings{});
    EXPECT_EQ(result.Outcome, SearchOutcome::NotFound);
    EXPECT_TRUE(result.Plain.empty());
    // Every candidate seed was searched before giving up.
    EXPECT_EQ(result.SeedsTried,
              FindSeedCandidates(picture.View(), DefaultBitSeed, 218893578).size());
}

TEST_F(SettingsSearch, AContainerWithoutCheckGivesItsSeedButNoCipher) {
    const auto hidden = Settings("Gost", TCipherMode::cmCBC, kOtherSeed);
    const auto picture = Hide(SeededBytes(200, 6), hidden, 80, 80, "OLD.TXT", /*dropCheck=*/true);
    ContainerSettings configured;
    configured.CipherName = "Blowfish";
    const auto result = SearchSettings(picture.View(), kPassword, configured);
    ASSERT_EQ(result.Outcome, SearchOutcome::NoCheck);
    EXPECT_EQ(result.Header.Check, 0u);
    EXPECT_EQ(result.Settings.CipherName, "Blowfish");  // the configured ones, unsearched
    EXPECT_EQ(result.Settings.Mode, TCipherMode::cmCTS);
    EXPECT_TRUE(FindContainer(picture.View(), result.Settings).has_value());
    EXPECT_TRUE(result.Plain.empty());
}

TEST_F(SettingsSearch, AConfiguredPairAlreadyTriedIsSkipped) {
    const auto hidden = Settings("Gost", TCipherMode::cmCTS, DefaultBitSeed);
    const auto picture = Hide(SeededBytes(64, 7), hidden);
    SearchOptions options;
    options.ConfiguredTried = true;
    // The defaults are the hiding settings: skipping them leaves nothing that matches.
    EXPECT_EQ(SearchSettings(picture.View(), kPassword, ContainerSettings{}, {}, options).Outcome,
              SearchOutcome::NotFound);
    EXPECT_EQ(SearchSettings(picture.View(), kPassword, ContainerSettings{}).Outcome,
              SearchOutcome::Found);
}

TEST_F(SettingsSearch, ReportsProgressStopsWhenAskedAndGivesOneAnswerOnAnyNumberOfWorkers) {
    const auto plain = SeededBytes(8000, 8);
    const auto hidden = Settings("Skipjack", TCipherMode::cmOFB, kOtherSeed);
    const auto picture = Hide(plain, hidden, 100, 100);

    for (const unsigned workers : {1u, 2u, 3u}) {
        SCOPED_TRACE(workers);
        SearchOptions options;
        options.Workers = workers;
        std::int64_t last = -1, total = 0;
        bool monotonic = true;
        const WorkControl control([&](std::int64_t done, std::int64_t all) {
            monotonic = monotonic && done >= last && done <= all;
            last = done;
            total = all;
        });
        const auto result =
            SearchSettings(picture.View(), kPassword, ContainerSettings{}, control, options);
        ASSERT_EQ(result.Outcome, SearchOutcome::Found);
        EXPECT_EQ(DescribeSettings(result.Settings), DescribeSettings(hidden));
        EXPECT_EQ(result.Plain, plain);
        EXPECT_TRUE(monotonic);
        EXPECT_GT(last, 0);
        EXPECT_GT(total, 0);
    }

    std::stop_source stop;
    stop.request_stop();
    const WorkControl stopped({}, stop.get_token());
    const auto result = SearchSettings(picture.View(), kPassword, ContainerSettings{}, stopped);
    EXPECT_EQ(result.Outcome, SearchOutcome::Stopped);
    EXPECT_TRUE(result.Plain.empty());
}

}  // namespace
}  // namespace lumvault
