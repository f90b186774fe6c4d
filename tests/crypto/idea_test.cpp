// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_IDEA beyond the known answer: zero padding of short keys, and the way back for keys
// whose subkeys are 0 or 1, the values that are their own multiplicative inverses.
#include "crypto/ciphers/idea.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

constexpr std::size_t kScheduleBytes = 208;

std::unique_ptr<TCipher_IDEA> Keyed(const std::vector<std::uint8_t>& key) {
    auto cipher = std::make_unique<TCipher_IDEA>();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

TEST(Idea, ShortKeysActAsKeysPaddedWithZeros) {
    const auto blocks = test::SeededBytes(32, 21);
    for (std::size_t length : {0u, 1u, 7u, 15u}) {
        SCOPED_TRACE("key length " + std::to_string(length));
        auto key = test::SeededBytes(length, 22);
        auto shortKey = Keyed(key);
        key.resize(16, 0);
        auto padded = Keyed(key);
        EXPECT_EQ(test::ToHex(shortKey->KeySchedule(), kScheduleBytes),
                  test::ToHex(padded->KeySchedule(), kScheduleBytes));
        std::vector<std::uint8_t> a = blocks, b = blocks;
        for (std::size_t at = 0; at < a.size(); at += 8) {
            shortKey->EncryptBlock(a.data() + at);
            padded->EncryptBlock(b.data() + at);
        }
        EXPECT_EQ(a, b);
    }
}

TEST(Idea, DecryptUndoesEncrypt) {
    std::vector<std::vector<std::uint8_t>> keys;
    for (std::size_t length = 0; length <= 16; ++length) {
        keys.push_back(test::SeededBytes(length, 900 + static_cast<std::uint32_t>(length)));
    }
    // Subkeys 0 (standing for 65536) and 1 throughout, and the all-ones key.
    keys.push_back(std::vector<std::uint8_t>(16, 0x00));
    keys.push_back(test::FromHex("00010001000100010001000100010001"));
    keys.push_back(test::FromHex("00000001000000010000000100000001"));
    keys.push_back(std::vector<std::uint8_t>(16, 0xFF));
    // Blocks with zero words feed 0 into the multiplications.
    std::vector<std::uint8_t> plain = test::FromHex("0000000000000000000000010000FFFF");
    const auto random = test::SeededBytes(32, 23);
    plain.insert(plain.end(), random.begin(), random.end());
    for (const auto& key : keys) {
        auto cipher = Keyed(key);
        std::vector<std::uint8_t> data = plain;
        for (std::size_t at = 0; at < data.size(); at += 8) cipher->EncryptBlock(data.data() + at);
        EXPECT_NE(data, plain);
        for (std::size_t at = 0; at < data.size(); at += 8) cipher->DecryptBlock(data.data() + at);
        EXPECT_EQ(data, plain) << "key " << test::ToHex(key);
    }
}

}  // namespace
}  // namespace lumvault
