// CAST-256 key handling the known-answer file cannot sweep: every short key, the empty one
// included, acts as the key padded with zero bytes to 32 and still decrypts what it encrypts.
#include "crypto/ciphers/cast256.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Cast256, ShortKeysActAsZeroPaddedAndRoundTrip) {
    const std::uint32_t seed = 61;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes plain = test::SeededBytes(16, seed);
    for (std::size_t length = 0; length <= 32; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        Bytes key = test::SeededBytes(length, seed + static_cast<std::uint32_t>(length));
        TCipher_Cast256 shortKey, padded;
        shortKey.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        key.resize(32, 0);
        padded.LoadKey(key.data(), 32);
        EXPECT_EQ(test::ToHex(shortKey.KeySchedule(), 384), test::ToHex(padded.KeySchedule(), 384));

        Bytes block = plain;
        shortKey.EncryptBlock(block.data());
        EXPECT_NE(block, plain);
        shortKey.DecryptBlock(block.data());
        EXPECT_EQ(block, plain);
    }
}

}  // namespace
}  // namespace lumvault
