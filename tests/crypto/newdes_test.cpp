// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_NewDES runs one transform in both directions with two orders of the 15 key bytes, and
// takes keys of 0 to 15 bytes as if padded with zero bytes.
#include "crypto/ciphers/newdes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kKeyBytes = 15;

std::unique_ptr<TCipher> Loaded(const Bytes& key) {
    auto cipher = TCipher_NewDES::StaticClass().Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

// With the key 00 01 .. 0E every schedule byte shows which key byte it is.
TEST(NewDesSchedule, KeyBytesStandInTheEncryptionAndDecryptionOrders) {
    Bytes key(kKeyBytes);
    std::iota(key.begin(), key.end(), 0);
    auto cipher = Loaded(key);
    const std::uint8_t* s = cipher->KeySchedule();

    Bytes encryption(60);
    for (std::size_t i = 0; i < encryption.size(); ++i) encryption[i] = i % kKeyBytes;
    EXPECT_EQ(test::ToHex(s, 60), test::ToHex(encryption));

    const Bytes decryption = {11, 12, 13, 14, 8,  9,  10, 4,  5, 6, 7, 1, 2,  3,  12,
                              13, 14, 0,  9,  10, 11, 5,  6,  7, 8, 2, 3, 4,  13, 14,
                              0,  1,  10, 11, 12, 6,  7,  8,  9, 3, 4, 5, 14, 0,  1,
                              2,  11, 12, 13, 7,  8,  9,  10, 4, 5, 6, 0, 1,  2,  3};
    EXPECT_EQ(test::ToHex(s + 60, 60), test::ToHex(decryption));
}

}  // namespace
}  // namespace lumvault
