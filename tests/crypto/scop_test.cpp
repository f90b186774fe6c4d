// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_SCOP is a key stream in block form: each block moves the stream on, RestartChain
// rewinds it, and the key preparation has rules of its own.
#include "crypto/ciphers/scop.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kBlock = 128;

std::unique_ptr<TCipher> Loaded(const Bytes& key) {
    auto cipher = TCipher_SCOP::StaticClass().Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

Bytes CountingKey(std::size_t size, std::uint8_t first) {
    Bytes key(size);
    std::iota(key.begin(), key.end(), first);
    return key;
}

std::string EncryptedPrefix(TCipher& cipher, Bytes block) {
    cipher.EncryptBlock(block.data());
    return test::ToHex(block.data(), 16);
}

TEST(ScopKeyStream, RunsOnFromBlockToBlockAndRestartsAtTheSavedState) {
    auto cipher = Loaded(CountingKey(32, 0));
    const Bytes zeros(kBlock, 0);
    EXPECT_EQ(EncryptedPrefix(*cipher, zeros), "B9C757D05696EC8B00FE2AD4D6D85C30");
    EXPECT_EQ(EncryptedPrefix(*cipher, zeros), "5EF20FCF6908D90EF6F740C236B547C2");
    cipher->RestartChain();
    EXPECT_EQ(EncryptedPrefix(*cipher, zeros), "B9C757D05696EC8B00FE2AD4D6D85C30");
}

TEST(ScopKeyStream, DecryptsOnlyInTheOrderOfEncryption) {
    auto cipher = Loaded(CountingKey(32, 7));
    const std::vector<Bytes> plain = {test::SeededBytes(kBlock, 1), test::SeededBytes(kBlock, 2),
                                      test::SeededBytes(kBlock, 3)};
    std::vector<Bytes> sealed = plain;
    for (Bytes& b : sealed) cipher->EncryptBlock(b.data());

    cipher->RestartChain();
    std::vector<Bytes> opened = sealed;
    for (Bytes& b : opened) cipher->DecryptBlock(b.data());
    EXPECT_EQ(opened, plain);

    // The key stream does not depend on the data, so a block fails exactly when it is not
    // decrypted in its own place; this order moves all three.
    cipher->RestartChain();
    for (const std::size_t i : {2u, 0u, 1u}) {
        Bytes b = sealed[i];
        cipher->DecryptBlock(b.data());
        EXPECT_NE(b, plain[i]) << "block " << i;
    }
}

TEST(ScopKeyStream, RestartRightAfterTheKeyLoadChangesNothing) {
    auto fresh = Loaded(CountingKey(20, 3));
    auto restarted = Loaded(CountingKey(20, 3));
    restarted->RestartChain();
    const Bytes zeros(kBlock, 0);
    EXPECT_EQ(EncryptedPrefix(*fresh, zeros), EncryptedPrefix(*restarted, zeros));
}

// The first 32 prepared key bytes are polynomial coefficients; each zero among them becomes
// the next of 1, 2, 3 ..., so a key with zeros there equals the key with those numbers in
// place. Bytes 32..47 are generator state and keep their zeros.
struct PreparationCase {
    const char* name;
    Bytes key;
    Bytes equivalent;
    bool same;
};

Bytes WithBytes(Bytes key, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    for (const auto& [at, value] : bytes) key[at] = value;
    return key;
}

std::vector<PreparationCase> PreparationCases() {
    const Bytes noZeros = CountingKey(48, 0x40);
    Bytes zeroStart(48, 0);
    std::copy(noZeros.begin() + 32, noZeros.end(), zeroStart.begin() + 32);
    Bytes numberedStart = zeroStart;
    std::iota(numberedStart.begin(), numberedStart.begin() + 32, std::uint8_t{1});
    Bytes oneByteExtended(48, 0);  // 00 extends to 48 zeros, then the first 32 are numbered
    std::iota(oneByteExtended.begin(), oneByteExtended.begin() + 32, std::uint8_t{1});
    return {
        {"scattered zeros are numbered in order", WithBytes(noZeros, {{3, 0}, {10, 0}, {31, 0}}),
         WithBytes(noZeros, {{3, 1}, {10, 2}, {31, 3}}), true},
        {"an all-zero start is numbered 1 to 32", zeroStart, numberedStart, true},
        {"the numbering follows position, not value", WithBytes(noZeros, {{3, 0}, {10, 0}}),
         WithBytes(noZeros, {{3, 2}, {10, 1}}), false},
        {"a zero in the generator state stays zero", WithBytes(noZeros, {{40, 0}}),
         WithBytes(noZeros, {{40, 1}}), false},
        {"a one-byte zero key is extended, then numbered", Bytes{0x00}, oneByteExtended, true},
    };
}

TEST(ScopKeyPreparation, ZeroCoefficientsAreNumbered) {
    const Bytes zeros(kBlock, 0);
    for (const PreparationCase& c : PreparationCases()) {
        SCOPED_TRACE(c.name);
        auto a = Loaded(c.key);
        auto b = Loaded(c.equivalent);
        EXPECT_EQ(test::ToHex(a->ChainIV(), kBlock) == test::ToHex(b->ChainIV(), kBlock), c.same);
        EXPECT_EQ(EncryptedPrefix(*a, zeros) == EncryptedPrefix(*b, zeros), c.same);
    }
}

}  // namespace
}  // namespace lumvault
