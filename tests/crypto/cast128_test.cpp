// SPDX-License-Identifier: GPL-2.0-or-later
// CAST-128 behaviour the known-answer file cannot express: the round count chosen by key length
// and the RFC 2144 B.2 full maintenance test.
#include "crypto/ciphers/cast128.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

std::vector<std::uint8_t> EncryptedWith(const std::vector<std::uint8_t>& key,
                                        std::vector<std::uint8_t> block) {
    TCipher_Cast128 cipher;
    cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    cipher.EncryptBlock(block.data());
    return block;
}

TEST(Cast128, RoundCountFollowsTheKeyLength) {
    struct Case {
        std::size_t keyLength;
        int rounds;
    };
    for (const Case c : {Case{0, 12}, Case{1, 12}, Case{5, 12}, Case{10, 12}, Case{11, 16},
                         Case{16, 16}, Case{40, 16}}) {
        const auto key = test::SeededBytes(c.keyLength, 17);
        TCipher_Cast128 cipher;
        cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        EXPECT_EQ(cipher.RoundCount(), c.rounds) << "key length " << c.keyLength;
    }
}

TEST(Cast128, ShortKeysArePaddedWithZerosButKeepTheirRoundCount) {
    const auto block = test::FromHex("0123456789ABCDEF");
    const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t> tenZeros(10, 0), elevenZeros(11, 0), sixteenZeros(16, 0);
    // The same padded key, so only the round count can tell these apart.
    EXPECT_EQ(EncryptedWith(none, block), EncryptedWith(tenZeros, block));
    EXPECT_EQ(EncryptedWith(elevenZeros, block), EncryptedWith(sixteenZeros, block));
    EXPECT_NE(EncryptedWith(tenZeros, block), EncryptedWith(elevenZeros, block));

    const auto fiveBytes = test::FromHex("0123456712");
    const auto paddedToTen = test::FromHex("01234567120000000000");
    const auto paddedToSixteen = test::FromHex("01234567120000000000000000000000");
    EXPECT_EQ(EncryptedWith(fiveBytes, block), EncryptedWith(paddedToTen, block));
    EXPECT_NE(EncryptedWith(fiveBytes, block), EncryptedWith(paddedToSixteen, block));
}

TEST(Cast128, DecryptUndoesEncryptForEveryKeyLength) {
    const auto plain = test::SeededBytes(8, 3);
    for (std::size_t length = 0; length <= 16; ++length) {
        const auto key = test::SeededBytes(length, 100 + static_cast<std::uint32_t>(length));
        TCipher_Cast128 cipher;
        cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        auto block = plain;
        cipher.EncryptBlock(block.data());
        EXPECT_NE(block, plain) << "key length " << length;
        cipher.DecryptBlock(block.data());
        EXPECT_EQ(block, plain) << "key length " << length;
    }
}

// RFC 2144 B.2: a and b encrypt each other's halves a million times; every iteration loads two
// keys, so this walks the key schedule as hard as the rounds.
TEST(Cast128, FullMaintenanceTest) {
    auto a = test::FromHex("0123456712345678234567893456789A");
    auto b = a;
    TCipher_Cast128 withA, withB;
    for (int i = 0; i < 1000000; ++i) {
        withB.LoadKey(b.data(), 16);
        withB.EncryptBlock(a.data());
        withB.EncryptBlock(a.data() + 8);
        withA.LoadKey(a.data(), 16);
        withA.EncryptBlock(b.data());
        withA.EncryptBlock(b.data() + 8);
    }
    EXPECT_EQ(test::ToHex(a), "EEA9D0A249FD3BA6B3436FB89D6DCA92");
    EXPECT_EQ(test::ToHex(b), "B2C95EB00C31AD7180AC05B8E83D696E");
}

}  // namespace
}  // namespace lumvault
