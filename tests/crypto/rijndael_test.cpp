// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_Rijndael beyond the known answers: round counts, key padding, the FIPS-197 key
// expansion, and the agreement of the table and AES-instruction round code.
#include "crypto/ciphers/rijndael.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crypto/ciphers/rijndael_rounds.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

std::unique_ptr<TCipher_Rijndael> Keyed(const std::vector<std::uint8_t>& key) {
    auto cipher = std::make_unique<TCipher_Rijndael>();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

const std::uint32_t* Words(const TCipher& cipher) {
    return reinterpret_cast<const std::uint32_t*>(cipher.KeySchedule());
}

TEST(Rijndael, RoundCountFollowsKeyLength) {
    const struct {
        std::size_t keyLength;
        std::int32_t rounds;
    } cases[] = {{0, 10}, {1, 10}, {16, 10}, {17, 12}, {24, 12}, {25, 14}, {32, 14}, {40, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(Keyed(test::SeededBytes(c.keyLength, 1))->RoundCount(), c.rounds)
            << "key length " << c.keyLength;
    }
    TCipher_Rijndael fresh;
    EXPECT_EQ(fresh.RoundCount(), 0);
}

// FIPS-197 Appendix A.1 and A.2: selected round keys of the key expansion, in byte order.
TEST(Rijndael, ScheduleIsTheFips197ExpansionUpTo24Bytes) {
    const struct {
        const char* key;
        std::size_t round;
        const char* roundKey;
    } cases[] = {
        {"2B7E151628AED2A6ABF7158809CF4F3C", 1, "A0FAFE1788542CB123A339392A6C7605"},
        {"2B7E151628AED2A6ABF7158809CF4F3C", 10, "D014F9A8C9EE2589E13F0CC8B6630CA6"},
        {"8E73B0F7DA0E6452C810F32B809079E562F8EAD2522C6B7B", 12,
         "E98BA06F448C773C8ECC720401002202"},
    };
    for (const auto& c : cases) {
        auto cipher = Keyed(test::FromHex(c.key));
        EXPECT_EQ(test::ToHex(cipher->KeySchedule() + 16 * c.round, 16), c.roundKey)
            << c.key << " round " << c.round;
    }
}

// The decryption keys of the first and last round are plain copies, so they show the
// encryption keys they came from; the inner ones went through InvMixColumns.
TEST(Rijndael, DecryptionKeysShareTheOuterRoundKeys) {
    for (std::size_t length : {16u, 24u, 32u}) {
        auto cipher = Keyed(test::SeededBytes(length, 4));
        const auto rounds = static_cast<std::size_t>(cipher->RoundCount());
        const std::uint32_t* w = Words(*cipher);
        const std::uint32_t* d = w + rijndael::kDecryptionKeyOffset;
        EXPECT_EQ(0, std::memcmp(w, d, 16));
        EXPECT_EQ(0, std::memcmp(w + 4 * rounds, d + 4 * rounds, 16));
        EXPECT_NE(0, std::memcmp(w + 4, d + 4, 16));
    }
}

TEST(Rijndael, DecryptUndoesEncryptForEveryKeyLength) {
    const auto plain = test::SeededBytes(5 * 16, 5);
    for (std::size_t length = 0; length <= 32; ++length) {
        auto cipher = Keyed(test::SeededBytes(length, 600 + static_cast<std::uint32_t>(length)));
        std::vector<std::uint8_t> data = plain;
        for (std::size_t at = 0; at < data.size(); at += 16) cipher->EncryptBlock(data.data() + at);
        EXPECT_NE(data, plain);
        for (std::size_t at = 0; at < data.size(); at += 16) cipher->DecryptBlock(data.data() + at);
        EXPECT_EQ(data, plain) << "key length " << length;
    }
}

// The AES instructions run on the schedule our own expansion made, so they must agree with the
// tables for every key length, the 14-round form included. Nineteen blocks cover the
// eight-at-a-time loop twice and the single-block tail.
TEST(Rijndael, TablesAndAesInstructionsAgree) {
    if (!rijndael::HasAesInstructions()) GTEST_SKIP() << "no AES instructions on this processor";
    constexpr std::size_t kBlocks = 19;
    const auto plain = test::SeededBytes(kBlocks * 16, 6);
    for (std::size_t length = 0; length <= 32; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        auto cipher = Keyed(test::SeededBytes(length, 700 + static_cast<std::uint32_t>(length)));
        const std::uint32_t* w = Words(*cipher);
        const int rounds = cipher->RoundCount();
        std::vector<std::uint8_t> byTables = plain, byInstructions = plain;
        rijndael::EncryptWithTables(w, rounds, byTables.data(), kBlocks);
        rijndael::EncryptWithAesInstructions(w, rounds, byInstructions.data(), kBlocks);
        ASSERT_EQ(test::ToHex(byTables), test::ToHex(byInstructions));
        rijndael::DecryptWithTables(w, rounds, byTables.data(), kBlocks);
        rijndael::DecryptWithAesInstructions(w, rounds, byInstructions.data(), kBlocks);
        EXPECT_EQ(byTables, plain);
        EXPECT_EQ(byInstructions, plain);
    }
}

}  // namespace
}  // namespace lumvault
