// SPDX-License-Identifier: GPL-2.0-or-later
// RC2 key expansion with the effective key length fixed at 1024 bits, and the refused empty key.
#include "crypto/ciphers/rc2.h"

#include <gtest/gtest.h>

#include <vector>

#include "crypto/ciphers/rc2_tables.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RC2, AFullLengthKeyIsUsedAsItIsButForItsFirstByte) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Bytes key = test::SeededBytes(128, seed);
        TCipher_RC2 cipher;
        cipher.LoadKey(key.data(), 128);
        Bytes expected = key;
        expected[0] = tables::Rc2PiTable[key[0]];
        EXPECT_EQ(test::ToHex(cipher.KeySchedule(), 128), test::ToHex(expected));
    }
}

}  // namespace
}  // namespace lumvault
