// SPDX-License-Identifier: GPL-2.0-or-later
// MARS behaviour outside the known-answer file: the mask that repairs weak multiplication keys,
// keys shorter than one word, and key bytes past the last whole word.
#include "crypto/ciphers/mars.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Mars, WeakRunMaskMarksTheInsideOfLongRuns) {
    struct Case {
        std::uint32_t word, mask;
    };
    for (const Case c : {
             Case{0xFFF00003, 0x7FE7FFF8}, Case{0x000FFC03, 0xFFE7F800},
             Case{0xFFFFFFFF, 0x7FFFFFFC},
             Case{0x000003FF, 0xFFFFF9FC},  // a run of exactly ten ones, then 22 zeros
             Case{0x000001FF, 0xFFFFFC00},  // nine ones are no run; the 23 zeros above are
             Case{0xAAAAAAAB, 0x00000000},
             Case{0x7FFFFFFF, 0x3FFFFFFC},  // a lone zero on top: the run ends at bit 30
         }) {
        EXPECT_EQ(TCipher_Mars::WeakRunMask(c.word), c.mask) << std::hex << c.word;
    }
}

TEST(Mars, DecryptUndoesEncryptForEveryAcceptedKeyLength) {
    const Bytes plain = test::SeededBytes(16, 12);
    for (std::size_t length = 4; length <= 156; ++length) {
        const Bytes key = test::SeededBytes(length, 300 + static_cast<std::uint32_t>(length));
        TCipher_Mars cipher;
        cipher.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        Bytes block = plain;
        cipher.EncryptBlock(block.data());
        EXPECT_NE(block, plain) << "key length " << length;
        cipher.DecryptBlock(block.data());
        EXPECT_EQ(block, plain) << "key length " << length;
    }
}

TEST(Mars, BytesAfterTheLastWholeWordAreIgnored) {
    for (std::size_t length : {5, 6, 7, 13, 155}) {
        SCOPED_TRACE("key length " + std::to_string(length));
        const Bytes key = test::SeededBytes(length, 40 + static_cast<std::uint32_t>(length));
        const Bytes whole(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(length / 4 * 4));
        TCipher_Mars a, b;
        a.LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        b.LoadKey(whole.data(), static_cast<std::int32_t>(whole.size()));
        EXPECT_EQ(test::ToHex(a.KeySchedule(), 160), test::ToHex(b.KeySchedule(), 160));
    }
}

}  // namespace
}  // namespace lumvault
