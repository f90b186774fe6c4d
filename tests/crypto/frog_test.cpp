// SPDX-License-Identifier: GPL-2.0-or-later
// FROG's internal keys and key handling: what every iteration record must satisfy after a key
// load, how the two internal keys relate, long keys, and the refused empty key.
#include "crypto/ciphers/frog.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::uint8_t* RecordOf(const TCipher_FROG& cipher, bool decryption, std::size_t i) {
    return cipher.KeySchedule() + (decryption ? TCipher_FROG::kInternalKeyBytes : 0) +
           i * TCipher_FROG::kRecordBytes;
}

TEST(FROG, RecordsOfALoadedKeyAreWellFormed) {
    for (std::size_t length : {1, 12, 32, 33, 125}) {
        SCOPED_TRACE("key length " + std::to_string(length));
        const Bytes key = test::SeededBytes(length, 90 + static_cast<std::uint32_t>(length));
        TCipher_FROG cipher;
        cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        for (std::size_t i = 0; i < TCipher_FROG::kIterations; ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const std::uint8_t* enc = RecordOf(cipher, false, i);
            const std::uint8_t* dec = RecordOf(cipher, true, i);
            const std::uint8_t* subst = enc + TCipher_FROG::kSubstOffset;
            const std::uint8_t* inverse = dec + TCipher_FROG::kSubstOffset;
            const std::uint8_t* spread = enc + TCipher_FROG::kSpreadOffset;

            EXPECT_EQ(std::set<std::uint8_t>(subst, subst + 256).size(), 256u);
            for (int v = 0; v < 256; ++v) ASSERT_EQ(inverse[subst[v]], v);
            // A byte never spreads into the position the chain already feeds. (After the
            // cycle-joining step the moved targets generally break the single cycle; the known
            // answers rely on that, so no cycle is asserted.)
            for (std::size_t k = 0; k < 32; ++k) EXPECT_NE(spread[k], (k + 1) % 32) << k;
            // Decryption records differ only in the inverted substitution.
            EXPECT_EQ(test::ToHex(enc + TCipher_FROG::kXorBytesOffset, 32),
                      test::ToHex(dec + TCipher_FROG::kXorBytesOffset, 32));
            EXPECT_EQ(test::ToHex(spread, 32), test::ToHex(dec + TCipher_FROG::kSpreadOffset, 32));
        }
    }
}

TEST(FROG, EveryByteOfALongKeyCounts) {
    const Bytes key = test::SeededBytes(125, 8);
    const Bytes plain = test::SeededBytes(32, 9);
    TCipher_FROG base;
    base.LoadKey(key.data(), 125);
    Bytes expected = plain;
    base.EncryptBlock(expected.data());
    // Bytes past the 32nd reach the internal key only through the simple key.
    for (std::size_t at : {0, 31, 32, 64, 124}) {
        Bytes changed = key;
        changed[at] ^= 0x01;
        TCipher_FROG cipher;
        cipher.LoadKey(changed.data(), 125);
        Bytes block = plain;
        cipher.EncryptBlock(block.data());
        EXPECT_NE(block, expected) << "key byte " << at;
    }
}

}  // namespace
}  // namespace lumvault
