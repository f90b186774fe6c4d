// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_Sapphire is a key stream in block form: each block moves the stream on, the key load
// saves the state it ends in (after the IV step), and RestartChain returns to it.
#include "crypto/ciphers/sapphire.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kBlock = 32;
// Five single bytes followed by a table of 256 cards. The schedule holds two such states in a row,
// the running one at offset 0 and the saved one at offset 261.
constexpr std::size_t kStateBytes = 261;

Bytes CountingKey(std::size_t size) {
    Bytes key(size);
    std::iota(key.begin(), key.end(), 0);
    return key;
}

std::unique_ptr<TCipher> Loaded(const Bytes& key, const std::uint8_t* iv = nullptr) {
    auto cipher = TCipher_Sapphire::StaticClass().Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()), iv);
    return cipher;
}

std::string RunningState(const TCipher& cipher) {
    return test::ToHex(cipher.KeySchedule(), kStateBytes);
}

std::string SavedState(const TCipher& cipher) {
    return test::ToHex(cipher.KeySchedule() + kStateBytes, kStateBytes);
}

std::string Encrypted(TCipher& cipher, Bytes block) {
    cipher.EncryptBlock(block.data());
    return test::ToHex(block);
}

TEST(SapphireKeyStream, RunsOnFromBlockToBlockAndRestartsAtTheSavedState) {
    const Bytes iv(kBlock, 0);
    auto cipher = Loaded(CountingKey(16), iv.data());
    // With an IV supplied, loading ends without encrypting a block, so both copies are still
    // equal.
    EXPECT_EQ(RunningState(*cipher), SavedState(*cipher));
    const Bytes zeros(kBlock, 0);
    const std::string first = Encrypted(*cipher, zeros);
    EXPECT_EQ(first, "6E049835A8F72DA74E8E1EFB6CD98AA3DD947790187163B30789002A21D6227F");
    // The same zeros encrypt differently because the first block has moved the running state on.
    // The saved copy must not move with it, or the restart below could not bring the first result
    // back.
    EXPECT_NE(Encrypted(*cipher, zeros), first);
    cipher->RestartChain();
    EXPECT_EQ(RunningState(*cipher), SavedState(*cipher));
    EXPECT_EQ(Encrypted(*cipher, zeros), first);
}

// Without an IV the key load encrypts the IV buffer (32 bytes of FF), and that step belongs to
// the saved state.
TEST(SapphireKeyStream, TheSavedStateIncludesTheIvStep) {
    const Bytes key = CountingKey(16);
    const Bytes iv(kBlock, 0);
    auto withIv = Loaded(key, iv.data());
    auto withoutIv = Loaded(key);
    EXPECT_NE(RunningState(*withIv), RunningState(*withoutIv));
    Bytes ivBlock(kBlock, 0xFF);
    // Performs by hand the step that the other load did itself. Afterwards the running states
    // meet, and the encrypted block equals the chain IV that the load without an IV produced.
    withIv->EncryptBlock(ivBlock.data());
    EXPECT_EQ(test::ToHex(withoutIv->ChainIV(), kBlock), test::ToHex(ivBlock));
    EXPECT_EQ(RunningState(*withIv), RunningState(*withoutIv));
    EXPECT_EQ(SavedState(*withoutIv), RunningState(*withoutIv));
}

TEST(SapphireKeyStream, DecryptsOnlyInTheOrderOfEncryption) {
    for (const std::size_t keyLength : {0u, 1u, 16u, 1024u}) {
        SCOPED_TRACE("key length " + std::to_string(keyLength));
        auto cipher = Loaded(test::SeededBytes(keyLength, 9));
        const std::vector<Bytes> plain = {test::SeededBytes(kBlock, 1),
                                          test::SeededBytes(kBlock, 2),
                                          test::SeededBytes(kBlock, 3)};
        std::vector<Bytes> sealed = plain;
        for (Bytes& b : sealed) cipher->EncryptBlock(b.data());

        // Sealing three blocks has moved the state on by three, so decryption has to go back to
        // the starting point first.
        cipher->RestartChain();
        std::vector<Bytes> opened = sealed;
        for (Bytes& b : opened) cipher->DecryptBlock(b.data());
        EXPECT_EQ(opened, plain);

        cipher->RestartChain();
        // The second block is opened at the position of the first. The state does not match the
        // one it was sealed with, so the plaintext does not come back.
        Bytes outOfOrder = sealed[1];
        cipher->DecryptBlock(outOfOrder.data());
        EXPECT_NE(outOfOrder, plain[1]);
    }
}

TEST(SapphireKeyStream, TheEmptyKeyStartsFromTheFixedState) {
    // Supplying an IV avoids the extra encryption during loading, which would already have changed
    // the fixed state checked below.
    const Bytes iv(kBlock, 0);
    auto cipher = Loaded({}, iv.data());
    ASSERT_TRUE(cipher->IsReady());
    const std::uint8_t* state = cipher->KeySchedule();
    EXPECT_EQ(test::ToHex(state, 5), "010305070B");
    // The cards follow the five single bytes in falling order: card 0 is 255 and card 255 is 0.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(state[5 + i], 255 - i) << "card " << i;
}

}  // namespace
}  // namespace lumvault
