// MISTY1 key handling the known-answer file cannot sweep: every short key, the empty one
// included, acts as the key padded with zero bytes to 16 and still decrypts what it encrypts.
#include "crypto/ciphers/misty1.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Misty, ShortKeysActAsZeroPaddedAndRoundTrip) {
    const std::uint32_t seed = 62;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes plain = test::SeededBytes(8, seed);
    for (std::size_t length = 0; length <= 16; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        Bytes key = test::SeededBytes(length, seed + static_cast<std::uint32_t>(length));
        TCipher_Misty shortKey, padded;
        shortKey.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        key.resize(16, 0);
        padded.LoadKey(key.data(), 16);
        EXPECT_EQ(test::ToHex(shortKey.KeySchedule(), 128), test::ToHex(padded.KeySchedule(), 128));

        Bytes block = plain;
        shortKey.EncryptBlock(block.data());
        EXPECT_NE(block, plain);
        shortKey.DecryptBlock(block.data());
        EXPECT_EQ(block, plain);
    }
}

}  // namespace
}  // namespace lumvault
