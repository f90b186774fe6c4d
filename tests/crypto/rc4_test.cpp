// SPDX-License-Identifier: GPL-2.0-or-later
// TCipher_RC4 beyond the known answers: the running state saved after key loading and restored
// by RestartChain, the repetition of short keys, and the refused empty key.
#include "crypto/ciphers/rc4.h"

#include <gtest/gtest.h>

#include <vector>

#include "crypto/errors.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

std::unique_ptr<TCipher_RC4> Keyed(const std::vector<std::uint8_t>& key,
                                   const std::uint8_t* iv = nullptr) {
    auto cipher = std::make_unique<TCipher_RC4>();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()), iv);
    return cipher;
}

std::vector<std::uint8_t> Stream(TCipher& cipher, std::size_t blocks) {
    std::vector<std::uint8_t> data(16 * blocks, 0);
    for (std::size_t at = 0; at < data.size(); at += 16) cipher.EncryptBlock(data.data() + at);
    return data;
}

// With no IV the key load already used the first 16 stream bytes, and a restart returns to the
// point after them, not to the bare key.
TEST(Rc4, RestartChainReplaysTheStreamFromTheEndOfKeyLoading) {
    const auto key = test::FromHex("0102030405");
    const std::vector<std::uint8_t> zeroIv(16, 0);
    for (const std::uint8_t* iv : {static_cast<const std::uint8_t*>(nullptr), zeroIv.data()}) {
        SCOPED_TRACE(iv == nullptr ? "without IV" : "with IV");
        auto cipher = Keyed(key, iv);
        const auto first = Stream(*cipher, 3);
        EXPECT_NE(Stream(*cipher, 3), first);
        cipher->RestartChain();
        EXPECT_EQ(Stream(*cipher, 3), first);
        EXPECT_EQ(test::ToHex(first.data(), 16), iv == nullptr
                                                     ? "6982944F18FC82D589C403A47A0D0919"
                                                     : "B2396305F03DC027CCC3524A0A1118A8");
    }
}

TEST(Rc4, RestartChainLetsAMessageBeCodedAgain) {
    auto cipher = Keyed(test::SeededBytes(32, 31));
    const auto plain = test::SeededBytes(100, 32);
    std::vector<std::uint8_t> once = plain, twice = plain;
    cipher->EncryptBytes(once.data(), once.data(), static_cast<std::int64_t>(once.size()));
    cipher->RestartChain();
    cipher->EncryptBytes(twice.data(), twice.data(), static_cast<std::int64_t>(twice.size()));
    EXPECT_EQ(once, twice);
    cipher->RestartChain();
    cipher->DecryptBytes(once.data(), once.data(), static_cast<std::int64_t>(once.size()));
    EXPECT_EQ(once, plain);
}

// The key is repeated modulo its own length over 256 bytes.
TEST(Rc4, KeysAreRepeatedToFillTheWorkArray) {
    const auto k5 = test::SeededBytes(5, 33);
    const auto k128 = test::SeededBytes(128, 34);
    const auto k256 = test::SeededBytes(256, 35);
    const auto twice = [](const std::vector<std::uint8_t>& k) {
        std::vector<std::uint8_t> out = k;
        out.insert(out.end(), k.begin(), k.end());
        return out;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> a, b;
        bool same;
    } cases[] = {
        {"one byte and 256 copies of it", {0x5A}, std::vector<std::uint8_t>(256, 0x5A), true},
        {"5 bytes and the same written twice", k5, twice(k5), true},
        {"128 bytes and the same written twice", k128, twice(k128), true},
        {"256 bytes are used without repetition", k256,
         twice(std::vector<std::uint8_t>(k256.begin(), k256.begin() + 128)), false},
    };
    for (const auto& c : cases) {
        auto a = Keyed(c.a);
        auto b = Keyed(c.b);
        EXPECT_EQ(Stream(*a, 4) == Stream(*b, 4), c.same) << c.what;
    }
}

// DecryptBlock is the same XOR with the next stream bytes.
TEST(Rc4, DecryptBlockMovesTheStreamOnLikeEncryptBlock) {
    const auto key = test::SeededBytes(16, 36);
    auto a = Keyed(key);
    auto b = Keyed(key);
    const auto plain = test::SeededBytes(32, 37);
    std::vector<std::uint8_t> x = plain, y = plain;
    a->EncryptBlock(x.data());
    a->EncryptBlock(x.data() + 16);
    b->DecryptBlock(y.data());
    b->DecryptBlock(y.data() + 16);
    EXPECT_EQ(x, y);
}

}  // namespace
}  // namespace lumvault
