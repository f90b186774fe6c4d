// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_Skipjack keeps ten key-dependent copies of the F-table, and takes keys of 0 to 10
// bytes as if padded with zero bytes.
#include "crypto/ciphers/skipjack.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kKeyBytes = 10;

std::unique_ptr<TCipher> Loaded(const Bytes& key) {
    auto cipher = TCipher_Skipjack::StaticClass().Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

// Table k is F read through key byte k, so it holds F[0] = A3 at the key byte's place and
// F[1] = D7 one further.
TEST(SkipjackSchedule, TableKIsTheFTableShiftedByKeyByteK) {
    const Bytes key = {0x00, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    auto cipher = Loaded(key);
    const std::uint8_t* t = cipher->KeySchedule();
    for (std::size_t k = 0; k < kKeyBytes; ++k) {
        SCOPED_TRACE("table " + std::to_string(k));
        EXPECT_EQ(t[256 * k + key[k]], 0xA3);
        EXPECT_EQ(t[256 * k + (key[k] ^ 1)], 0xD7);
    }
}

}  // namespace
}  // namespace lumvault
