// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_Diamond2 and TCipher_Diamond2Lite keep their key-dependent boxes in two areas of their
// own, which exist only while a key is loaded.
#include "crypto/ciphers/diamond2.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the same box and key checks on TCipher_Diamond2 and TCipher_Diamond2Lite, both handled
// through the TCipher_Diamond2 type that offers the box accessors. Each test creates an unkeyed
// object through the variant's function and loads keys into it. The box pointers are valid only
// between a successful load and the next wipe or refused key, and the tests check both ends of
// that span. Round count limits are tested apart, as they need no object.
struct Variant {
    const char* name;
    std::unique_ptr<TCipher_Diamond2> (*create)();
};

// The lambdas capture nothing, so they convert to the plain function pointers that Variant holds.
const Variant kVariants[] = {
    {"Diamond2", [] { return std::unique_ptr<TCipher_Diamond2>(new TCipher_Diamond2); }},
    {"Diamond2Lite", [] { return std::unique_ptr<TCipher_Diamond2>(new TCipher_Diamond2Lite); }},
};

void Load(TCipher& cipher, const Bytes& key) {
    cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
}

class Diamond2Variants : public ::testing::TestWithParam<Variant> {};

TEST_P(Diamond2Variants, BoxesArePermutationsAndTheInverseBoxesUndoThemRoundsReversed) {
    auto cipher = GetParam().create();
    EXPECT_EQ(cipher->RoundCount(), 0);
    Load(*cipher, test::SeededBytes(32, 5));
    // This has to be an ASSERT: with a wrong round count, the offsets below would point outside
    // the boxes.
    ASSERT_EQ(cipher->RoundCount(), 10);
    const auto rounds = static_cast<std::size_t>(cipher->RoundCount());
    const auto n = static_cast<std::size_t>(cipher->BlockBytes());
    for (std::size_t r = 0; r < rounds; ++r) {
        for (std::size_t j = 0; j < n; ++j) {
            SCOPED_TRACE("round " + std::to_string(r) + " byte " + std::to_string(j));
            const std::uint8_t* box = cipher->SubstBoxes() + (r * n + j) * 256;
            // Boxes are 256 bytes each, ordered by round and then by byte position. With 16-byte
            // blocks, round 1 byte 2 is at 18 * 256 = 4608, and its inverse sits in round 10 - 1 -
            // 1 = 8, at 130 * 256 = 33280.
            const std::uint8_t* inverse = cipher->InverseBoxes() + ((rounds - 1 - r) * n + j) * 256;
            std::vector<bool> seen(256, false);
            for (int x = 0; x < 256; ++x) {
                seen[box[x]] = true;
                ASSERT_EQ(inverse[box[x]], x);
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
        }
    }
}

TEST_P(Diamond2Variants, WipeReleasesTheBoxesAndForgetsTheKey) {
    auto cipher = GetParam().create();
    const Bytes key = test::SeededBytes(32, 6);
    Load(*cipher, key);
    Bytes first(static_cast<std::size_t>(cipher->BlockBytes()), 0x3C);
    cipher->EncryptBlock(first.data());

    cipher->Wipe();
    EXPECT_FALSE(cipher->IsReady());
    // Both accessors must return null after a wipe, so a box pointer must be fetched again after
    // each load.
    EXPECT_EQ(cipher->SubstBoxes(), nullptr);
    EXPECT_EQ(cipher->InverseBoxes(), nullptr);

    Load(*cipher, key);
    Bytes again(first.size(), 0x3C);
    cipher->EncryptBlock(again.data());
    // Equal output shows that the boxes are rebuilt from the key alone, with nothing left from
    // before the wipe.
    EXPECT_EQ(again, first);
}

// The refusal itself is checked for every cipher with the registry; here, the boxes go with it.
TEST_P(Diamond2Variants, ARefusedKeyReleasesTheBoxes) {
    auto cipher = GetParam().create();
    Load(*cipher, test::SeededBytes(32, 7));
    // Makes sure there were boxes to lose, as otherwise the null check at the end would prove
    // nothing.
    ASSERT_NE(cipher->SubstBoxes(), nullptr);
    EXPECT_THROW(Load(*cipher, {}), ECipherException);
    EXPECT_EQ(cipher->SubstBoxes(), nullptr);
}

// The generator folds the key length into its CRC at every wrap, the high byte included, so
// every length up to 256 is worth a pass.
TEST_P(Diamond2Variants, DecryptBlockUndoesEncryptBlockForEveryKeyLength) {
    auto cipher = GetParam().create();
    const auto n = static_cast<std::size_t>(cipher->BlockBytes());
    const std::uint32_t seed = 256;
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (std::size_t length = 1; length <= 256; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        // The same object is reloaded for all 256 lengths, so leftovers of an earlier key would
        // show as a failed round trip.
        Load(*cipher, test::SeededBytes(length, seed + static_cast<std::uint32_t>(length)));
        const Bytes plain = test::SeededBytes(n, static_cast<std::uint32_t>(length));
        Bytes data = plain;
        cipher->EncryptBlock(data.data());
        EXPECT_NE(data, plain);
        cipher->DecryptBlock(data.data());
        ASSERT_EQ(data, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, Diamond2Variants, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// A count outside the range gives the default of 10, not the nearest limit: 16 becomes 10 for
// TCipher_Diamond2, not 15. The cases sit on both sides of the limits, 5 to 15 for
// TCipher_Diamond2 and 4 to 30 for TCipher_Diamond2Lite.
TEST(Diamond2RoundCount, ClampKeepsTheClassRangeAndElseGivesTen) {
    struct Case {
        std::int32_t (*clamp)(std::int32_t);
        std::int32_t asked, expected;
    };
    const Case cases[] = {
        {&TCipher_Diamond2::ClampRoundCount, 0, 10},
        {&TCipher_Diamond2::ClampRoundCount, 4, 10},
        {&TCipher_Diamond2::ClampRoundCount, 5, 5},
        {&TCipher_Diamond2::ClampRoundCount, 15, 15},
        {&TCipher_Diamond2::ClampRoundCount, 16, 10},
        {&TCipher_Diamond2::ClampRoundCount, -5, 10},
        {&TCipher_Diamond2Lite::ClampRoundCount, 0, 10},
        {&TCipher_Diamond2Lite::ClampRoundCount, 3, 10},
        {&TCipher_Diamond2Lite::ClampRoundCount, 4, 4},
        {&TCipher_Diamond2Lite::ClampRoundCount, 30, 30},
        {&TCipher_Diamond2Lite::ClampRoundCount, 31, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.clamp(c.asked), c.expected) << "asked " << c.asked;
    }
}

}  // namespace
}  // namespace lumvault
