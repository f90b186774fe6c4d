// SPDX-License-Identifier: GPL-2.0-or-later
// The chaining modes, key loading and wiping of the cipher base, shown with GOST as the block.
#include <gtest/gtest.h>

#include <cstring>

#include "crypto/ciphers/gost.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::ToHex;

// Block size of the GOST cipher in bytes; buffers, offsets and hex dumps below are all counted in
// it.
constexpr std::size_t kN = 8;
const std::vector<std::uint8_t> kKey = test::SeededBytes(32, 42);

// Loads the shared key into a new cipher, so two calls with the same arguments start from the same
// chain state and can be compared or paired as encryptor and decryptor. With iv left null, the
// cipher derives its IV from the key.
std::unique_ptr<TCipher_Gost> Keyed(TCipherMode mode = TCipherMode::cmCTS,
                                    const std::uint8_t* iv = nullptr) {
    auto c = std::make_unique<TCipher_Gost>();
    c->LoadKey(kKey.data(), 32, iv);
    c->ChainMode = mode;
    return c;
}

// Works in place on its own copy with a newly keyed cipher, so every call starts the chain at the
// IV and the caller's data stays as it was.
std::vector<std::uint8_t> Encrypt(TCipherMode mode, std::vector<std::uint8_t> data) {
    auto c = Keyed(mode);
    c->EncryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
    return data;
}

// Wiped does not mean zero everywhere: IV and feedback end as all ones, while scratch and key
// schedule end as zeros. The two lowest state bits must be clear as well.
TEST(CipherBase, WipeLeavesTheDocumentedPattern) {
    auto c = Keyed();
    c->Wipe();
    EXPECT_EQ(c->StateBits() & 3u, 0u);
    EXPECT_EQ(ToHex(c->ChainIV(), kN), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(ToHex(c->ChainFeedback(), kN), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(ToHex(c->ChainScratch(), kN), "0000000000000000");
    EXPECT_EQ(ToHex(c->KeySchedule(), 32), std::string(64, '0'));
}

TEST(CipherBase, IvIsTheEncryptedAllOnesBlockOrTheGivenOne) {
    auto c = Keyed();
    std::uint8_t ones[kN];
    std::memset(ones, 0xFF, kN);
    // Encrypts in place, so from here on the buffer holds the expected IV. The call leaves the
    // chain alone: the feedback compared afterwards still equals the IV.
    c->EncryptBlock(ones);
    EXPECT_EQ(ToHex(c->ChainIV(), kN), ToHex(ones, kN));
    EXPECT_EQ(ToHex(c->ChainFeedback(), kN), ToHex(ones, kN));

    const std::uint8_t iv[kN] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto withIv = Keyed(TCipherMode::cmCTS, iv);
    EXPECT_EQ(ToHex(withIv->ChainIV(), kN), "0102030405060708");
    EXPECT_EQ(ToHex(withIv->ChainFeedback(), kN), "0102030405060708");
}

// Both modes encrypt P0 xor IV first. For the second block CBC feeds back C0 but CTS feeds back IV
// xor C0, so the cipher inputs differ by the IV, and a block cipher under one key maps different
// inputs to different outputs.
TEST(CipherBase, CtsAndCbcShareOnlyTheFirstBlock) {
    const auto plain = test::SeededBytes(3 * kN, 1);
    const auto cts = Encrypt(TCipherMode::cmCTS, plain);
    const auto cbc = Encrypt(TCipherMode::cmCBC, plain);
    EXPECT_TRUE(std::equal(cts.begin(), cts.begin() + kN, cbc.begin()));
    EXPECT_FALSE(std::equal(cts.begin() + kN, cts.begin() + 2 * kN, cbc.begin() + kN));
}

TEST(CipherBase, BlockModesFollowTheirChainingRules) {
    const auto plain = test::SeededBytes(2 * kN, 2);
    auto c = Keyed();
    std::uint8_t f[kN], block[kN];
    std::memcpy(f, c->ChainIV(), kN);
    // cmCTS by hand: C = E(P xor F), F = F xor C.
    std::vector<std::uint8_t> expected;
    // Whole blocks only, so no tail handling enters. The second block is the one that proves the
    // feedback rule, since the first depends on the IV alone.
    for (std::size_t at = 0; at < plain.size(); at += kN) {
        for (std::size_t i = 0; i < kN; ++i) block[i] = plain[at + i] ^ f[i];
        c->EncryptBlock(block);
        for (std::size_t i = 0; i < kN; ++i) f[i] ^= block[i];
        expected.insert(expected.end(), block, block + kN);
    }
    EXPECT_EQ(Encrypt(TCipherMode::cmCTS, plain), expected);
    // cmECB is the block transform alone.
    auto ecb = Encrypt(TCipherMode::cmECB, plain);
    // The CTS cipher can be reused here because EncryptBlock applies the bare transform, whatever
    // the chaining mode or feedback.
    std::memcpy(block, plain.data(), kN);
    c->EncryptBlock(block);
    EXPECT_EQ(ToHex(ecb.data(), kN), ToHex(block, kN));
}

TEST(CipherBase, TailCostsOneBlockAndKeepsTheLength) {
    // 19 bytes: two whole blocks and a tail of 3. Decryption needs its own cipher, as encrypting
    // has already moved the first one's chain on.
    const auto plain = test::SeededBytes(2 * kN + 3, 3);
    for (TCipherMode mode : {TCipherMode::cmCTS, TCipherMode::cmCBC, TCipherMode::cmECB}) {
        auto enc = Keyed(mode);
        auto data = plain;
        enc->EncryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(data.size(), plain.size());
        auto dec = Keyed(mode);
        dec->DecryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(data, plain) << "mode " << int(mode);
    }
}

// OFB xors the data with a keystream made from key and IV alone, so the same input gives the same
// output in both directions. 21 bytes end in a partial block of 5.
TEST(CipherBase, OfbEncryptionAndDecryptionAreTheSameOperation) {
    const auto plain = test::SeededBytes(21, 4);
    auto a = Keyed(TCipherMode::cmOFB), b = Keyed(TCipherMode::cmOFB);
    auto x = plain, y = plain;
    a->EncryptBytes(x.data(), x.data(), 21);
    b->DecryptBytes(y.data(), y.data(), 21);
    EXPECT_EQ(x, y);
}

TEST(CipherBase, MacModesWriteNothingAndAgreeBothWays) {
    for (TCipherMode mode : {TCipherMode::cmCTSMAC, TCipherMode::cmCBCMAC, TCipherMode::cmCFBMAC}) {
        const auto plain = test::SeededBytes(3 * kN + 5, 5);
        auto enc = Keyed(mode), dec = Keyed(mode);
        // The 0xEE fill makes a stray write by either direction visible. Both directions read the
        // plain data, and the MAC is what remains in the feedback; it must also have moved away
        // from the IV.
        std::vector<std::uint8_t> dest(plain.size(), 0xEE);
        enc->EncryptBytes(plain.data(), dest.data(), static_cast<std::int64_t>(plain.size()));
        dec->DecryptBytes(plain.data(), dest.data(), static_cast<std::int64_t>(plain.size()));
        EXPECT_EQ(dest, std::vector<std::uint8_t>(plain.size(), 0xEE));
        EXPECT_EQ(ToHex(enc->ChainFeedback(), kN), ToHex(dec->ChainFeedback(), kN));
        EXPECT_NE(ToHex(enc->ChainFeedback(), kN), ToHex(enc->ChainIV(), kN));
    }
    // The block MACs ignore the bytes of a trailing partial block.
    for (TCipherMode mode : {TCipherMode::cmCTSMAC, TCipherMode::cmCBCMAC}) {
        auto a = Keyed(mode), b = Keyed(mode);
        auto x = test::SeededBytes(2 * kN + 3, 6), y = x;
        // Byte 18 is changed, past the 16 bytes of the two whole blocks, so the feedback must come
        // out equal.
        y.back() ^= 0xFF;
        a->EncryptBytes(x.data(), x.data(), static_cast<std::int64_t>(x.size()));
        b->EncryptBytes(y.data(), y.data(), static_cast<std::int64_t>(y.size()));
        EXPECT_EQ(ToHex(a->ChainFeedback(), kN), ToHex(b->ChainFeedback(), kN));
    }
}

TEST(CipherBase, EcbOutOfPlaceLeavesTheSourceAlone) {
    const auto plain = test::SeededBytes(3 * kN, 7);
    auto source = plain;
    std::vector<std::uint8_t> dest(plain.size());
    Keyed(TCipherMode::cmECB)
        ->EncryptBytes(source.data(), dest.data(), static_cast<std::int64_t>(dest.size()));
    EXPECT_EQ(source, plain);
    // The expected value comes from an in-place run, so this also ties the two ways of calling
    // together.
    EXPECT_EQ(dest, Encrypt(TCipherMode::cmECB, plain));
}

TEST(CipherBase, RestartChainRightAfterLoadingChangesNothing) {
    auto c = Keyed();
    const std::string scratch = ToHex(c->ChainScratch(), kN);
    c->RestartChain();
    EXPECT_EQ(ToHex(c->ChainScratch(), kN), scratch);
    EXPECT_EQ(ToHex(c->ChainFeedback(), kN), ToHex(c->ChainIV(), kN));
}

TEST(CipherBase, ZeroSizeAndUnknownModes) {
    auto fresh = std::make_unique<TCipher_Gost>();
    std::uint8_t byte = 0;
    // A cipher without a key throws even for zero bytes, so the size does not excuse a missing
    // key. With a key, zero bytes leave the feedback unchanged.
    EXPECT_THROW(fresh->EncryptBytes(&byte, &byte, 0), ECipherException);
    auto c = Keyed();
    const std::string feedback = ToHex(c->ChainFeedback(), kN);
    c->EncryptBytes(&byte, &byte, 0);
    EXPECT_EQ(ToHex(c->ChainFeedback(), kN), feedback);
    // 9 stands for a mode the cipher does not know: the call returns without an exception and the
    // data stays as it was.
    c->ChainMode = static_cast<TCipherMode>(9);
    std::vector<std::uint8_t> data(16, 3);
    c->EncryptBytes(data.data(), data.data(), 16);
    EXPECT_EQ(data, std::vector<std::uint8_t>(16, 3));
}

TEST(CipherBase, StrictKeyLengthRefusesLongKeysAndWipes) {
    // The setting is shared by all ciphers, not held by one object, so it has to be switched back
    // before the test ends. The 32-byte key from Keyed still loads under it; 33 is the first
    // length refused.
    SetStrictKeyLength(true);
    auto c = Keyed();
    const std::vector<std::uint8_t> tooLong(33, 1);
    try {
        c->LoadKey(tooLong.data(), 33);
        // ADD_FAILURE records the failure and carries on, where FAIL would return and leave strict
        // mode on for later tests.
        ADD_FAILURE() << "no exception";
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.FailureCode(), 2);
        EXPECT_STREQ(e.what(),
                     "Length from Encryptionkey is invalid.\r\nKeysize for TCipher_Gost must be to "
                     "0-32 bytes");
    }
    SetStrictKeyLength(false);
    // The refused load also destroys the valid key loaded before it, so the cipher must be keyed
    // again before use.
    EXPECT_FALSE(c->IsReady());
    EXPECT_EQ(ToHex(c->KeySchedule(), 32), std::string(64, '0'));
}

TEST(CipherBase, KeyHashClassCanBeChangedAndDefaultsToRipeMD256) {
    TCipher_Gost c;
    EXPECT_STREQ(c.KeyHash().Class().ClassName, "THash_RipeMD256");
    // Asking twice must give the same object, hence the comparison of addresses. Setting a null
    // class brings back the default.
    THash* first = &c.KeyHash();
    EXPECT_EQ(&c.KeyHash(), first);
    c.SetKeyHashClass(nullptr);
    EXPECT_STREQ(c.KeyHash().Class().ClassName, "THash_RipeMD256");
}

}  // namespace
}  // namespace lumvault
