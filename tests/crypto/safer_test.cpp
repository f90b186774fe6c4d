// SPDX-License-Identifier: GPL-2.0-or-later
// SAFER family behaviour beyond the known answers: variant and round-count choice, key halves,
// the tables in the schedule, and the unregistered base class.
#include "crypto/ciphers/safer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<TCipher_SAFER> Safer(const CipherClass& cls, const Bytes& key,
                                     std::int32_t presetRounds = 0) {
    // The class must belong to the SAFER family, because the result of the cast is used without a
    // test. release() passes ownership on, so the object ends up with one owner under its SAFER
    // type.
    std::unique_ptr<TCipher> base = cls.Create();
    std::unique_ptr<TCipher_SAFER> cipher(dynamic_cast<TCipher_SAFER*>(base.release()));
    // Must be set before LoadKey, which reads the preset and writes back the count it settles on.
    // The default 0 lies outside the accepted range and so selects the member's own count.
    cipher->RoundCount = presetRounds;
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

const Bytes kBlock = test::FromHex("0011223344556677");

// The block is taken by value, so encrypting in place leaves kBlock and the caller's data
// unchanged and results from several ciphers start from the same plaintext.
std::string Encrypted(TCipher& cipher, Bytes block = kBlock) {
    cipher.EncryptBlock(block.data());
    return test::ToHex(block);
}

// The same length and seed give the same bytes, which lets tests call this twice and still compare
// two ciphers under one key.
Bytes Key(std::size_t length, std::uint32_t seed = 1) {
    return test::SeededBytes(length, seed);
}

struct Member {
    const CipherClass* Class;
    SaferVariantCode Variant;
    std::int32_t Rounds;
};

const Member kMembers[] = {
    {&TCipher_SAFER_K40::StaticClass(), SaferVariantCode::K40, 5},
    {&TCipher_SAFER_SK40::StaticClass(), SaferVariantCode::SK40, 5},
    {&TCipher_SAFER_K64::StaticClass(), SaferVariantCode::K64, 6},
    {&TCipher_SAFER_SK64::StaticClass(), SaferVariantCode::SK64, 6},
    {&TCipher_SAFER_K128::StaticClass(), SaferVariantCode::K128, 10},
    {&TCipher_SAFER_SK128::StaticClass(), SaferVariantCode::SK128, 10},
};

TEST(Safer, EachMemberSchedulesItsOwnVariantAndRoundCount) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.Class->ClassName);
        // An empty and a 16-byte key must give the same variant and count, since a named member
        // does not choose by key length as the base class does.
        for (std::size_t length : {std::size_t{0}, std::size_t{16}}) {
            const auto cipher = Safer(*m.Class, Key(length));
            EXPECT_EQ(cipher->SaferVariant(), m.Variant);
            EXPECT_EQ(cipher->RoundCount, m.Rounds);
        }
    }
}

TEST(Safer, BaseClassRunsTheSkMemberChosenByKeyLength) {
    struct Case {
        std::size_t KeyLength;
        const CipherClass* Member;
        SaferVariantCode Variant;
        std::int32_t Rounds;
    };
    // The lengths sit on both sides of each limit: up to 5 bytes select SK40 with 5 rounds, 6 to 8
    // select SK64 with 6, and 9 to 16 select SK128 with 10.
    const Case cases[] = {
        {0, &TCipher_SAFER_SK40::StaticClass(), SaferVariantCode::SK40, 5},
        {5, &TCipher_SAFER_SK40::StaticClass(), SaferVariantCode::SK40, 5},
        {6, &TCipher_SAFER_SK64::StaticClass(), SaferVariantCode::SK64, 6},
        {8, &TCipher_SAFER_SK64::StaticClass(), SaferVariantCode::SK64, 6},
        {9, &TCipher_SAFER_SK128::StaticClass(), SaferVariantCode::SK128, 10},
        {16, &TCipher_SAFER_SK128::StaticClass(), SaferVariantCode::SK128, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key length " + std::to_string(c.KeyLength));
        const Bytes key = Key(c.KeyLength, 40 + static_cast<std::uint32_t>(c.KeyLength));
        const auto base = Safer(TCipher_SAFER::StaticClass(), key);
        EXPECT_EQ(base->SaferVariant(), c.Variant);
        EXPECT_EQ(base->RoundCount, c.Rounds);
        // Matching variant and count alone would not show that the key was expanded alike, so the
        // same key is also run through the named member and the encrypted blocks are compared.
        EXPECT_EQ(Encrypted(*base), Encrypted(*Safer(*c.Member, key)));
    }
}

TEST(Safer, BaseClassReferenceVectorFollowsFromTheRecipe) {
    const auto computed = ComputeReferenceVector(TCipher_SAFER::StaticClass());
    EXPECT_EQ(test::ToHex(computed.data(), computed.size()),
              test::ToHex(TCipher_SAFER::ReferenceVector, 32));
}

TEST(Safer, ShortKeysOf128BitMembersUseOneHalfTwiceLike64BitMembersWithTenRounds) {
    const std::pair<const CipherClass*, const CipherClass*> pairs[] = {
        {&TCipher_SAFER_K128::StaticClass(), &TCipher_SAFER_K64::StaticClass()},
        {&TCipher_SAFER_SK128::StaticClass(), &TCipher_SAFER_SK64::StaticClass()},
    };
    for (const auto& [wide, narrow] : pairs) {
        for (std::size_t length : {0, 3, 8}) {
            SCOPED_TRACE(std::string(wide->ClassName) + " key length " + std::to_string(length));
            const Bytes key = Key(length, 7);
            // The 64-bit member would settle on 6 rounds by itself. The preset of 10 gives it the
            // count of the 128-bit member, so what is left to compare is the use of the key
            // halves.
            EXPECT_EQ(Encrypted(*Safer(*wide, key)), Encrypted(*Safer(*narrow, key, 10)));
        }
    }
}

TEST(Safer, AllZeroKeyMakesKAndSkSchedulesAlike) {
    EXPECT_EQ(Encrypted(*Safer(TCipher_SAFER_K64::StaticClass(), Bytes(8, 0))),
              Encrypted(*Safer(TCipher_SAFER_SK64::StaticClass(), Bytes(8, 0))));
    EXPECT_EQ(Encrypted(*Safer(TCipher_SAFER_K128::StaticClass(), Bytes(16, 0))),
              Encrypted(*Safer(TCipher_SAFER_SK128::StaticClass(), Bytes(16, 0))));
}

// Missing key bytes read as zero within a key length's own range; a 128-bit member with at
// most 8 bytes repeats the first half instead of zero-filling the second.
TEST(Safer, ShortKeysAgainstZeroPaddedKeys) {
    struct Case {
        const CipherClass* Class;
        std::size_t ShortLength;
        bool SameAsPadded;
    };
    // For K128 with 12 bytes, the padded key just spells out the zeros for bytes 12 to 15, so the
    // results agree. With 8 bytes the short key repeats bytes 0 to 7 as its second half, while the
    // padded key has zeros there, so they differ.
    const Case cases[] = {
        {&TCipher_SAFER_K40::StaticClass(), 0, true},
        {&TCipher_SAFER_SK40::StaticClass(), 3, true},
        {&TCipher_SAFER_K64::StaticClass(), 0, true},
        {&TCipher_SAFER_SK64::StaticClass(), 5, true},
        {&TCipher_SAFER_K128::StaticClass(), 12, true},
        {&TCipher_SAFER_SK128::StaticClass(), 9, true},
        {&TCipher_SAFER_K128::StaticClass(), 8, false},
        {&TCipher_SAFER_SK128::StaticClass(), 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Class->ClassName) + " key length " +
                     std::to_string(c.ShortLength));
        const Bytes shortKey = Key(c.ShortLength, 3);
        Bytes padded = shortKey;
        padded.resize(static_cast<std::size_t>(c.Class->Sizes.MaxKeySize), 0);
        const bool same =
            Encrypted(*Safer(*c.Class, shortKey)) == Encrypted(*Safer(*c.Class, padded));
        EXPECT_EQ(same, c.SameAsPadded);
    }
}

TEST(Safer, PresetRoundCountFromFourToThirteenIsKept) {
    // Pairs of preset and resulting count for a member whose own count is 6. The values 3 and 14
    // lie just outside the accepted range and fall back to 6, while 4 and 13 are its ends and are
    // kept.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 6}, {-1, 6},  {3, 6}, {4, 4},
                                                           {9, 9}, {13, 13}, {14, 6}};
    for (const auto& [preset, expected] : cases) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        const auto cipher = Safer(TCipher_SAFER_K64::StaticClass(), Key(8), preset);
        EXPECT_EQ(cipher->RoundCount, expected);
        EXPECT_EQ(Encrypted(*cipher),
                  Encrypted(*Safer(TCipher_SAFER_K64::StaticClass(), Key(8), expected)));
    }
    // Shows that the count really changes the result. Without this, the equalities above would
    // also hold for a cipher that ignored its round count.
    EXPECT_NE(Encrypted(*Safer(TCipher_SAFER_K64::StaticClass(), Key(8), 7)),
              Encrypted(*Safer(TCipher_SAFER_K64::StaticClass(), Key(8), 6)));
}

TEST(Safer, RoundCountChangedAfterLoadingWaitsForTheNextKey) {
    const Bytes key = Key(16);
    const auto cipher = Safer(TCipher_SAFER_SK128::StaticClass(), key);
    const std::string tenRounds = Encrypted(*cipher);
    // The field is a request for the next key load. The loaded schedule goes on with ten rounds,
    // so the output stays the same until LoadKey builds a new schedule, and 13 is then kept
    // because it is in range.
    cipher->RoundCount = 13;
    EXPECT_EQ(Encrypted(*cipher), tenRounds);
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    EXPECT_EQ(cipher->RoundCount, 13);
    EXPECT_NE(Encrypted(*cipher), tenRounds);
}

TEST(Safer, ScheduleHoldsTheExponentAndLogarithmTables) {
    const auto cipher = Safer(TCipher_SAFER_K64::StaticClass(), Key(8));
    const std::uint8_t* exp = cipher->KeySchedule();
    // The schedule begins with two tables of 256 bytes, the powers of 45 modulo 257 followed by
    // their inverse.
    const std::uint8_t* log = exp + 256;
    EXPECT_EQ(exp[0], 1);
    EXPECT_EQ(exp[1], 45);
    // 45 * 45 = 2025, and 2025 modulo 257 is 226.
    EXPECT_EQ(exp[2], 45 * 45 % 257);
    EXPECT_EQ(exp[128], 0);  // 45^128 = 256
    // The power 256 does not fit in a byte and is stored as 0, so the logarithm of 0 has to be
    // 128.
    EXPECT_EQ(log[0], 128);
    // Passing for each i also proves that the 256 powers are distinct, because two equal entries
    // in exp could not lead back to two different indexes.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(log[exp[i]], i) << "i = " << i;
}

TEST(Safer, DecryptUndoesEncryptForEveryKeyLengthAndRoundCount) {
    std::vector<const CipherClass*> classes = {&TCipher_SAFER::StaticClass()};
    for (const Member& m : kMembers) classes.push_back(m.Class);
    for (const CipherClass* cls : classes) {
        // Starts at 0 so that presets below the accepted range, which fall back to a default
        // count, are covered along with those that are kept.
        for (std::int32_t rounds = 0; rounds <= TCipher_SAFER::MaxRounds; ++rounds) {
            for (std::int32_t length = 0; length <= cls->Sizes.MaxKeySize; ++length) {
                SCOPED_TRACE(std::string(cls->ClassName) + " rounds " + std::to_string(rounds) +
                             " key length " + std::to_string(length));
                const auto cipher =
                    Safer(*cls, Key(static_cast<std::size_t>(length), 60 + length), rounds);
                Bytes block = test::SeededBytes(8, 70 + length);
                const Bytes plain = block;
                cipher->EncryptBlock(block.data());
                // Encryption must change the block, or a cipher that does nothing in either
                // direction would pass the round trip.
                EXPECT_NE(block, plain);
                cipher->DecryptBlock(block.data());
                ASSERT_EQ(block, plain);
            }
        }
    }
}

}  // namespace
}  // namespace lumvault
