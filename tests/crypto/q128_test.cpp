// Q128 beyond the known answers: its fixed table and short keys.
#include "crypto/ciphers/q128.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Encrypted(const Bytes& key) {
    TCipher_Q128 cipher;
    cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    Bytes block = test::FromHex("00112233445566778899AABBCCDDEEFF");
    cipher.EncryptBlock(block.data());
    return test::ToHex(block);
}

TEST(Q128, TableWordsAreDistinctAndNonZero) {
    const auto table = TCipher_Q128::Table();
    std::vector<std::uint32_t> words(table.begin(), table.end());
    ASSERT_EQ(words.size(), 1024u);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    EXPECT_NE(words.front(), 0u);
}

TEST(Q128, ShortKeysReadAsZeroPadded) {
    for (std::size_t length : {0, 1, 4, 15}) {
        SCOPED_TRACE("key length " + std::to_string(length));
        const Bytes key = test::SeededBytes(length, 12);
        Bytes padded = key;
        padded.resize(16, 0);
        EXPECT_EQ(Encrypted(key), Encrypted(padded));
    }
}

TEST(Q128, DecryptUndoesEncryptForEveryKeyLength) {
    for (std::int32_t length = 0; length <= TCipher_Q128::Sizes.MaxKeySize; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        const Bytes key = test::SeededBytes(static_cast<std::size_t>(length), 20 + length);
        TCipher_Q128 cipher;
        cipher.LoadKey(key.data(), length);
        Bytes block = test::SeededBytes(16, 40 + length);
        const Bytes plain = block;
        cipher.EncryptBlock(block.data());
        EXPECT_NE(block, plain);
        cipher.DecryptBlock(block.data());
        ASSERT_EQ(block, plain);
    }
}

}  // namespace
}  // namespace lumvault
