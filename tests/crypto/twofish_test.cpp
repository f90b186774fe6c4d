// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_Twofish beyond the known answers: key padding to 16, 24 or 32 bytes and the way back
// at every key length.
#include "crypto/ciphers/twofish.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

std::unique_ptr<TCipher_Twofish> Keyed(const std::vector<std::uint8_t>& key) {
    auto cipher = std::make_unique<TCipher_Twofish>();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

TEST(Twofish, DecryptUndoesEncryptForEveryKeyLength) {
    const auto plain = test::SeededBytes(5 * 16, 14);
    for (std::size_t length = 0; length <= 32; ++length) {
        auto cipher = Keyed(test::SeededBytes(length, 800 + static_cast<std::uint32_t>(length)));
        std::vector<std::uint8_t> data = plain;
        for (std::size_t at = 0; at < data.size(); at += 16) cipher->EncryptBlock(data.data() + at);
        EXPECT_NE(data, plain);
        for (std::size_t at = 0; at < data.size(); at += 16) cipher->DecryptBlock(data.data() + at);
        EXPECT_EQ(data, plain) << "key length " << length;
    }
}

}  // namespace
}  // namespace lumvault
