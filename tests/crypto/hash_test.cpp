// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "crypto/skein.h"
#include "tests/support/hex.h"
#include "tests/support/kat_file.h"

namespace lumvault {
namespace {

using test::FromHex;
using test::ToHex;

// Hashes the string in one call and returns the digest as hex text. The length comes from size(),
// so a zero byte would not end the message. Comparison is by text, so expected digests must use
// the same letter case as ToHex.
std::string Digest(const std::string& message) {
    const auto d = RipeMD256(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
    return ToHex(d.data(), d.size());
}

TEST(RipeMD256, PublishedValues) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "02BA4C4E5F8ECD1877FC52D64D30E37A2D9774FB1E5D026380AE0168E3C5522D"},
        {"a", "F9333E45D857F5D90A91BAB70A1EBA0CFB1BE4B0783C9ACFCD883A9134692925"},
        {"abc", "AFBD6E228B9D8CBBCEF5CA2D03E6DBA10AC0BC7DCBE4680E1E42D2E975459B65"},
        {"message digest", "87E971759A1CE47A514D5C914C392C9018C7C46BC14465554AFCDF54A5070C0E"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(c.message), c.digest) << '"' << c.message << '"';
}

// Checks the computed digest against both the vector stored in the class and a literal, so
// changing the shared data and its stored vector together still fails here.
TEST(RipeMD256, ReferenceVectorIsTheDigestOfSharedTestData) {
    const auto d = RipeMD256(SharedTestData.data(), SharedTestData.size());
    EXPECT_EQ(ToHex(d.data(), 32), ToHex(THash_RipeMD256::StaticClass().ReferenceVector, 32));
    EXPECT_EQ(ToHex(d.data(), 32),
              "C3B1D7ACA89A477A38D36D39EF00FB45FC4EC31A7121DB9E1C76C5DE998818C2");
    EXPECT_EQ(THash_RipeMD256::StaticClass().DigestLength, 32);
}

TEST(RipeMD256, SplittingTheInputDoesNotMatterAroundBlockEdges) {
    // RIPEMD padding adds one marker byte and an 8-byte length to a 64-byte block. A message of 55
    // bytes just fits (55 + 1 + 8 = 64), while 56 forces a second block; 63 to 65 and 127 to 128
    // straddle the block edges themselves.
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 127u, 128u, 1000u}) {
        const auto message = test::SeededBytes(length, static_cast<std::uint32_t>(length));
        const auto whole = RipeMD256(message.data(), message.size());
        THash_RipeMD256 hash;
        hash.Start();
        for (std::uint8_t byte : message) hash.Absorb(&byte, 1);
        // Zero and negative sizes must add nothing. They come after the whole message, so a single
        // byte taken in here would change the digest.
        hash.Absorb(message.data(), 0);
        hash.Absorb(message.data(), -5);
        hash.Finish();
        EXPECT_EQ(ToHex(hash.DigestBytes(), 32), ToHex(whole.data(), 32)) << "length " << length;
    }
}

// A second Finish works on the state the first one left behind, so its digest is not that of the
// empty message. Start must come before each new message and has to reset everything by itself.
TEST(RipeMD256, FinishWithoutStartDoesNotRepeatAndStartDoes) {
    THash_RipeMD256 hash;
    hash.Start();
    hash.Finish();
    const std::string first = ToHex(hash.DigestBytes(), 32);
    hash.Finish();
    EXPECT_NE(ToHex(hash.DigestBytes(), 32), first);
    hash.Start();
    hash.Finish();
    EXPECT_EQ(ToHex(hash.DigestBytes(), 32), first);
}

TEST(RipeMD256, DestructionZerosTheDigest) {
    // Raw storage with placement new keeps the memory readable after the explicit destructor call,
    // which a normal heap or stack object would not allow.
    alignas(THash_RipeMD256) unsigned char storage[sizeof(THash_RipeMD256)];
    auto* hash = new (storage) THash_RipeMD256();
    hash->Start();
    hash->Absorb(reinterpret_cast<const std::uint8_t*>("secret"), 6);
    hash->Finish();
    // Taken while the object is alive, because DigestBytes must not be called once the destructor
    // has run.
    const std::ptrdiff_t offset = hash->DigestBytes() - storage;
    hash->~THash_RipeMD256();
    std::uint8_t after[32];
    std::memcpy(after, storage + offset, 32);
    EXPECT_EQ(ToHex(after, 32), std::string(64, '0'));
}

TEST(Skein512, KnownAnswers) {
    const auto records = test::ReadKatFile(test::TestDataDir() / "kat" / "skein_kat.txt");
    // Without this check an empty file would skip the loop and pass.
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        const auto message = FromHex(r.at("Msg"));
        std::uint8_t out[32];
        ASSERT_EQ(hashnowadv(256, message.data(), out, static_cast<std::int32_t>(message.size())),
                  0);
        EXPECT_EQ(ToHex(out, 32), r.at("MD")) << "Len " << r.at("Len");
    }
}

TEST(Skein512, RefusesBitCountsItCannotWrite) {
    std::uint8_t in[4] = {}, out[32] = {};
    EXPECT_NE(hashnowadv(0, in, out, 4), 0);
    EXPECT_NE(hashnowadv(255, in, out, 4), 0);
    EXPECT_NE(hashnowadv(256, in, out, -1), 0);
    // The buffer started as zeros and is shared by the three refused calls, so this one check
    // shows that none of them wrote to it.
    EXPECT_EQ(ToHex(out, 32), std::string(64, '0'));
}

}  // namespace
}  // namespace lumvault
