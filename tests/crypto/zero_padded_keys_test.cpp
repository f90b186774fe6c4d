// Ciphers whose key schedule reads a fixed-size key: a shorter key (the empty key included) must
// act as that key padded with zero bytes, and must still decrypt what it encrypts.
#include <gtest/gtest.h>

#include <vector>

#include "crypto/ciphers/cast256.h"
#include "crypto/ciphers/gost.h"
#include "crypto/ciphers/misty1.h"
#include "crypto/ciphers/newdes.h"
#include "crypto/ciphers/shark.h"
#include "crypto/ciphers/skipjack.h"
#include "crypto/ciphers/square.h"
#include "crypto/ciphers/threeway.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<TCipher> Loaded(const CipherClass& cls, const Bytes& key) {
    auto cipher = cls.Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

class ZeroPaddedKeys : public ::testing::TestWithParam<const CipherClass*> {};

TEST_P(ZeroPaddedKeys, ShortKeysActAsPaddedAndRoundTrip) {
    const CipherClass& cls = *GetParam();
    const auto full = static_cast<std::size_t>(cls.Sizes.MaxKeySize);
    const auto n = static_cast<std::size_t>(cls.Sizes.BlockBytes);
    const std::uint32_t seed = 77;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes plain = test::SeededBytes(n, seed);
    for (std::size_t length = 0; length <= full; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        Bytes key = test::SeededBytes(length, seed + static_cast<std::uint32_t>(length));
        auto shortKey = Loaded(cls, key);
        key.resize(full, 0);
        auto padded = Loaded(cls, key);
        EXPECT_EQ(test::ToHex(shortKey->KeySchedule(), cls.Sizes.ScheduleSize),
                  test::ToHex(padded->KeySchedule(), cls.Sizes.ScheduleSize));

        Bytes a = plain, b = plain;
        shortKey->EncryptBlock(a.data());
        padded->EncryptBlock(b.data());
        EXPECT_EQ(a, b);
        EXPECT_NE(a, plain);
        shortKey->DecryptBlock(a.data());
        EXPECT_EQ(a, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, ZeroPaddedKeys,
                         ::testing::Values(&TCipher_3Way::StaticClass(),
                                           &TCipher_Cast256::StaticClass(),
                                           &TCipher_Gost::StaticClass(),
                                           &TCipher_Misty::StaticClass(),
                                           &TCipher_NewDES::StaticClass(),
                                           &TCipher_Shark::StaticClass(),
                                           &TCipher_Skipjack::StaticClass(),
                                           &TCipher_Square::StaticClass()),
                         [](const auto& info) { return std::string(info.param->ClassName); });

}  // namespace
}  // namespace lumvault
