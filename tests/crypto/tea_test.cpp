// SPDX-License-Identifier: GPL-2.0-or-later
// TEA and TEA extended beyond the known answers: the cycle count and its bounds.
#include "crypto/ciphers/tea.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how RoundCount steers the two TEA classes: LoadKey brings the field into range and fixes
// the count that later blocks use. Each test gets its ciphers from Tea, which sets the field first
// and then loads the key, and judges them by the hex of one fixed block or by a round trip. Keys
// and data come from fixed seeds, so a failure repeats.
const CipherClass* const kClasses[] = {&TCipher_TEA::StaticClass(), &TCipher_TEAN::StaticClass()};

std::unique_ptr<TCipher_TEA> Tea(const CipherClass& cls, const Bytes& key,
                                 std::int32_t presetCycles = 0) {
    std::unique_ptr<TCipher> base = cls.Create();
    // Passes ownership on from base. The cast has to work for both entries of kClasses, so a class
    // added there must create objects that are TCipher_TEA too.
    std::unique_ptr<TCipher_TEA> cipher(dynamic_cast<TCipher_TEA*>(base.release()));
    // Has to come before LoadKey, which clamps the value: a preset of 15 reads back as 16
    // afterwards, 1000 as 32.
    cipher->RoundCount = presetCycles;
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

std::string Encrypted(TCipher& cipher) {
    Bytes block = test::FromHex("0123456789ABCDEF");
    cipher.EncryptBlock(block.data());
    return test::ToHex(block);
}

TEST(Tea, CycleCountIsBroughtIntoSixteenToThirtyTwo) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 16}, {-5, 16}, {15, 16}, {16, 16}, {20, 20}, {32, 32}, {33, 32}, {1000, 32}};
    const Bytes key = test::SeededBytes(16, 8);
    for (const CipherClass* cls : kClasses) {
        for (const auto& [preset, expected] : cases) {
            SCOPED_TRACE(std::string(cls->ClassName) + " preset " + std::to_string(preset));
            const auto cipher = Tea(*cls, key, preset);
            EXPECT_EQ(cipher->RoundCount, expected);
            EXPECT_EQ(Encrypted(*cipher), Encrypted(*Tea(*cls, key, expected)));
        }
        // Guards the comparisons above, which would also hold for a cipher that ignored its cycle
        // count.
        EXPECT_NE(Encrypted(*Tea(*cls, key, 17)), Encrypted(*Tea(*cls, key, 16)));
    }
}

TEST(Tea, CycleCountChangedAfterLoadingWaitsForTheNextKey) {
    const Bytes key = test::SeededBytes(16, 9);
    for (const CipherClass* cls : kClasses) {
        SCOPED_TRACE(cls->ClassName);
        const auto cipher = Tea(*cls, key);
        const std::string sixteen = Encrypted(*cipher);
        cipher->RoundCount = 24;
        // The field already says 24, but the block must still come out as with the 16 cycles taken
        // at the load.
        EXPECT_EQ(Encrypted(*cipher), sixteen);
        cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        EXPECT_NE(Encrypted(*cipher), sixteen);
    }
}

TEST(Tea, DecryptUndoesEncryptForEveryKeyLengthAndCycleCount) {
    for (const CipherClass* cls : kClasses) {
        for (std::int32_t cycles = TCipher_TEA::MinCycles; cycles <= TCipher_TEA::MaxCycles;
             ++cycles) {
            for (std::int32_t length = 0; length <= cls->Sizes.MaxKeySize; ++length) {
                SCOPED_TRACE(std::string(cls->ClassName) + " cycles " + std::to_string(cycles) +
                             " key length " + std::to_string(length));
                const auto cipher = Tea(
                    *cls, test::SeededBytes(static_cast<std::size_t>(length), 30 + length), cycles);
                Bytes block = test::SeededBytes(8, 90 + cycles);
                const Bytes plain = block;
                cipher->EncryptBlock(block.data());
                // A cipher that left the block alone would pass the round trip below, so the block
                // must have changed first.
                EXPECT_NE(block, plain);
                cipher->DecryptBlock(block.data());
                ASSERT_EQ(block, plain);
            }
        }
    }
}

}  // namespace
}  // namespace lumvault
