// SPDX-License-Identifier: GPL-2.0-or-later
// DES family behaviour the known-answer file cannot express: the KeySchedule layouts, the packed
// subkey form, the lane structure of the wide members and the DESX whitening rule.
#include "crypto/ciphers/des.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto/ciphers/des_core.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the DES ciphers by rebuilding their results from smaller pieces: schedules from
// DesMakeSchedule, triple ciphers from single DES calls, and DESX from single DES plus whitening
// values computed here. The helpers load a key, encrypt a copy of a block and cut out one 8-byte
// key part, and the tests join them in the order the cipher under test should follow. Raw offsets
// into KeySchedule are part of what is checked, so a changed layout shows up here. The last test
// switches the shared strict key length setting and must switch it back.
std::unique_ptr<TCipher> Loaded(const CipherClass& cls, const Bytes& key) {
    auto cipher = cls.Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

// The block comes in by value because EncryptBlock works in place, so the caller's plaintext stays
// usable for the next comparison.
Bytes Encrypted(TCipher& cipher, Bytes block) {
    cipher.EncryptBlock(block.data());
    return block;
}

// Part 0 is bytes 0 to 7, part 1 bytes 8 to 15 and part 2 bytes 16 to 23, so the key must hold at
// least 8 * (part + 1) bytes.
Bytes Part(const Bytes& key, int part) {
    return Bytes(key.begin() + 8 * part, key.begin() + 8 * part + 8);
}

// Every 128-byte area of each member's KeySchedule is the single-DES schedule of one key part.
TEST(DesFamily, KeyScheduleAreasHoldTheSchedulesOfTheKeyParts) {
    constexpr auto E = DesDirection::Encrypt;
    constexpr auto D = DesDirection::Decrypt;
    struct Area {
        int keyPart;
        DesDirection direction;
    };
    struct Case {
        const CipherClass* cls;
        std::vector<Area> areas;
    };
    // The areas stand in memory order. With three key parts, the second half is the first half
    // reversed with the directions swapped, which undoes it. TCipher_2DES needs no third area per
    // half, because its first and last steps share key part 0.
    const std::vector<Case> cases = {
        {&TCipher_1DES::StaticClass(), {{0, E}, {0, D}}},
        {&TCipher_2DES::StaticClass(), {{0, E}, {1, D}, {0, D}, {1, E}}},
        {&TCipher_2DDES::StaticClass(), {{0, E}, {1, D}, {0, D}, {1, E}}},
        {&TCipher_3DES::StaticClass(), {{0, E}, {1, D}, {2, E}, {2, D}, {1, E}, {0, D}}},
        {&TCipher_3DDES::StaticClass(), {{0, E}, {1, D}, {2, E}, {2, D}, {1, E}, {0, D}}},
        {&TCipher_3TDES::StaticClass(), {{0, E}, {1, D}, {2, E}, {2, D}, {1, E}, {0, D}}},
        {&TCipher_DESX::StaticClass(), {{0, E}, {0, D}}},
    };
    // One 24-byte key serves all members. Those with shorter keys cut it to its leading parts,
    // which keeps the part numbers valid but needs the strict key length setting to be off.
    const Bytes key = test::SeededBytes(24, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->ClassName);
        const auto cipher = Loaded(*c.cls, key);
        for (std::size_t i = 0; i < c.areas.size(); ++i) {
            std::uint32_t expected[kDesScheduleWords];
            DesMakeSchedule(Part(key, c.areas[i].keyPart).data(), c.areas[i].direction, expected);
            // Area i starts 128 * i bytes into the schedule, so area 4 of a three-key member is at
            // byte 512.
            EXPECT_EQ(0, std::memcmp(cipher->KeySchedule() + kDesScheduleBytes * i, expected,
                                     kDesScheduleBytes))
                << "area " << i;
        }
    }
}

// The worked example of "The DES Algorithm Illustrated" (key 133457799BBCDFF1) has the subkeys
// K1 = 000110 110000 001011 101111 111111 000111 000001 110010 and
// K16 = 110010 110011 110110 001011 000011 100001 011111 110101.
TEST(DesCore, SubkeysArePackedAsSixBitGroups) {
    const Bytes key = test::FromHex("133457799BBCDFF1");
    std::uint32_t enc[kDesScheduleWords], dec[kDesScheduleWords];
    DesMakeSchedule(key.data(), DesDirection::Encrypt, enc);
    DesMakeSchedule(key.data(), DesDirection::Decrypt, dec);
    // Groups 1, 3, 5, 7 in the first word, 2, 4, 6, 8 in the second, at bits 24, 16, 8, 0.
    EXPECT_EQ(enc[0], 0x060B3F01u);
    // Groups 2, 4, 6 and 8 of K1 are 110000, 101111, 000111 and 110010, in hex 30, 2F, 07 and 32,
    // one to a byte.
    EXPECT_EQ(enc[1], 0x302F0732u);
    // Each round takes two words, so K16 is at index 2 * 15 = 30. Its groups 1, 3, 5 and 7 are 32,
    // 36, 03 and 1F in hex.
    EXPECT_EQ(enc[30], 0x3236031Fu);
    EXPECT_EQ(enc[31], 0x330B2135u);
    // The decryption schedule holds the same subkeys in reverse round order.
    for (int round = 0; round < 16; ++round) {
        // Only the rounds are reversed. The two words of a round keep their order, so dec[0] and
        // dec[1] match enc[30] and enc[31].
        EXPECT_EQ(dec[2 * round], enc[2 * (15 - round)]) << "round " << round;
        EXPECT_EQ(dec[2 * round + 1], enc[2 * (15 - round) + 1]) << "round " << round;
    }
    // Only the six low bits of each byte carry subkey bits.
    for (const std::uint32_t word : enc) EXPECT_EQ(word & 0xC0C0C0C0u, 0u);
}

TEST(DesCore, TripleTransformEqualsThreeSingleOnes) {
    const Bytes key = test::SeededBytes(24, 8);
    std::uint32_t s[3][kDesScheduleWords];
    DesMakeSchedule(Part(key, 0).data(), DesDirection::Encrypt, s[0]);
    // DesTransform has no direction argument: the schedule alone decides between encryption and
    // decryption, so the middle step is chosen here.
    DesMakeSchedule(Part(key, 1).data(), DesDirection::Decrypt, s[1]);
    DesMakeSchedule(Part(key, 2).data(), DesDirection::Encrypt, s[2]);
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        Bytes once = test::SeededBytes(8, 40 + seed);
        Bytes thrice = once;
        DesTransformTriple(once.data(), s[0], s[1], s[2]);
        for (const auto& schedule : s) DesTransform(thrice.data(), schedule);
        EXPECT_EQ(once, thrice) << "seed " << 40 + seed;
    }
}

// The triple members on 8-byte blocks are single DES composed as E(K1) D(K2) E(K3).
TEST(DesFamily, TripleMembersComposeSingleDes) {
    for (std::uint32_t seed = 0; seed < 10; ++seed) {
        const Bytes key = test::SeededBytes(24, 200 + seed);
        const Bytes block = test::SeededBytes(8, 300 + seed);
        auto e1 = Loaded(TCipher_1DES::StaticClass(), Part(key, 0));
        auto e2 = Loaded(TCipher_1DES::StaticClass(), Part(key, 1));
        auto e3 = Loaded(TCipher_1DES::StaticClass(), Part(key, 2));
        Bytes ede3 = Encrypted(*e1, block);
        e2->DecryptBlock(ede3.data());
        e3->EncryptBlock(ede3.data());
        Bytes ede2 = Encrypted(*e1, block);
        e2->DecryptBlock(ede2.data());
        // The two-key form ends with the first key part again, giving E(K1) D(K2) E(K1), so 16 key
        // bytes are enough.
        e1->EncryptBlock(ede2.data());
        const Bytes twoKeys(key.begin(), key.begin() + 16);
        EXPECT_EQ(Encrypted(*Loaded(TCipher_3DES::StaticClass(), key), block), ede3);
        EXPECT_EQ(Encrypted(*Loaded(TCipher_2DES::StaticClass(), twoKeys), block), ede2);
    }
}

// The 24-byte member exchanges only words 1 and 2: its first 16 bytes behave as the 16-byte
// member and its last 8 bytes as plain triple DES.
TEST(DesFamily, TheThirdLaneOfTheWidestMemberIsPlainTripleDes) {
    for (std::uint32_t seed = 0; seed < 10; ++seed) {
        const Bytes key = test::SeededBytes(24, 400 + seed);
        const Bytes block = test::SeededBytes(24, 500 + seed);
        const Bytes wide = Encrypted(*Loaded(TCipher_3TDES::StaticClass(), key), block);
        const Bytes first(block.begin(), block.begin() + 16);
        const Bytes last(block.begin() + 16, block.end());
        // Both members get the same 24-byte key, so any difference comes from how the block is
        // split and mixed, not from the key schedule.
        EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 16),
                  Encrypted(*Loaded(TCipher_3DDES::StaticClass(), key), first));
        EXPECT_EQ(Bytes(wide.begin() + 16, wide.end()),
                  Encrypted(*Loaded(TCipher_3DES::StaticClass(), key), last));
    }
}

// The DESX whitening table: X[i] = 45^i mod 257, with 256 written as 0.
std::array<std::uint8_t, 256> DesxTableByItsRule() {
    std::array<std::uint8_t, 256> x{};
    unsigned power = 1;
    for (auto& entry : x) {
        // Stored before the multiplication, so entry 0 is 45^0 = 1. The one power that does not
        // fit a byte is 256, and the remainder turns it into 0.
        entry = static_cast<std::uint8_t>(power % 256);
        // The power stays between 1 and 256, so the product is at most 256 * 45 = 11520 and cannot
        // overflow.
        power = power * 45 % 257;
    }
    return x;
}

TEST(Desx, WhiteningTableRuleGivesAPermutation) {
    const auto x = DesxTableByItsRule();
    std::array<bool, 256> seen{};
    for (const std::uint8_t v : x) {
        // There are 256 entries and 256 byte values, so no repeats means that every value occurs.
        EXPECT_FALSE(seen[v]) << "value " << int(v) << " twice";
        seen[v] = true;
    }
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[1], 45);
    // 45^128 is 256 modulo 257, so this is the entry where 256 is written as 0.
    EXPECT_EQ(x[128], 0);
}

// Uses f as an 8-byte shift register that takes in one key byte per step. For the first key byte f
// is all zero, so t is 0 and the byte pushed is x[0] ^ c = 1 ^ c. After 16 steps the first eight
// pushed bytes have dropped out, and their key bytes act only through the table lookups.
Bytes PostWhiteningByTheRule(const Bytes& key16) {
    const auto x = DesxTableByItsRule();
    Bytes f(8, 0);
    for (const std::uint8_t c : key16) {
        // Must be read before the erase, which drops f[0] and moves f[1] to the front.
        const std::uint8_t t = f[0] ^ f[1];
        f.erase(f.begin());
        f.push_back(static_cast<std::uint8_t>(x[t] ^ c));
    }
    return f;
}

TEST(Desx, IsSingleDesBetweenTheTwoWhiteningValues) {
    for (std::uint32_t seed = 0; seed < 10; ++seed) {
        const Bytes key = test::SeededBytes(16, 600 + seed);
        const Bytes w1 = Part(key, 1);
        const Bytes w2 = PostWhiteningByTheRule(key);
        const auto desx = Loaded(TCipher_DESX::StaticClass(), key);
        // The whitening values follow the two 128-byte schedules: the one used before DES at byte
        // 256 and the one used after it at byte 264. The first is simply the second half of the
        // key.
        EXPECT_EQ(test::ToHex(desx->KeySchedule() + 256, 8), test::ToHex(w1));
        EXPECT_EQ(test::ToHex(desx->KeySchedule() + 264, 8), test::ToHex(w2));

        Bytes block = test::SeededBytes(8, 700 + seed);
        Bytes expected = block;
        for (int i = 0; i < 8; ++i) expected[i] ^= w1[i];
        expected = Encrypted(*Loaded(TCipher_1DES::StaticClass(), Part(key, 0)), expected);
        for (int i = 0; i < 8; ++i) expected[i] ^= w2[i];
        EXPECT_EQ(Encrypted(*desx, block), expected);
    }
}

TEST(Desx, EveryKeyByteReachesThePostWhitening) {
    const Bytes key = test::FromHex("0123456789ABCDEFFEDCBA9876543210");
    const std::string w2 =
        test::ToHex(Loaded(TCipher_DESX::StaticClass(), key)->KeySchedule() + 264, 8);
    for (std::size_t i = 0; i < key.size(); ++i) {
        Bytes changed = key;
        // Bit 0 is the parity bit, which DES ignores in its own key. The whitening must still
        // depend on it, in the DES half of the key too.
        changed[i] ^= 0x01;
        EXPECT_NE(test::ToHex(Loaded(TCipher_DESX::StaticClass(), changed)->KeySchedule() + 264, 8),
                  w2)
            << "key byte " << i;
    }
}

}  // namespace
}  // namespace lumvault

namespace lumvault {
namespace {

TEST(DesxKeyLength, LongKeysAreCutEvenWhenOtherCiphersRefuseThem) {
    const auto longKey = test::SeededBytes(24, 77);
    // Applies to every cipher, not just this test's objects. The checks up to the reset are EXPECT
    // ones, which do not leave the test, so a failure cannot skip the reset.
    SetStrictKeyLength(true);
    TCipher_DESX desx;
    EXPECT_NO_THROW(desx.LoadKey(longKey.data(), 24));
    TCipher_1DES des;
    EXPECT_THROW(des.LoadKey(longKey.data(), 24), ECipherException);
    SetStrictKeyLength(false);
    TCipher_DESX cut;
    cut.LoadKey(longKey.data(), 16);
    // The 272 bytes are two 128-byte schedules and two 8-byte whitening values, so the cut is
    // checked for all parts made from the key.
    EXPECT_EQ(test::ToHex(desx.KeySchedule(), 272), test::ToHex(cut.KeySchedule(), 272));
}

}  // namespace
}  // namespace lumvault
