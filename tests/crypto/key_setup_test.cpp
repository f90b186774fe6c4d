// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/key_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "crypto/ciphers/gost.h"
#include "crypto/hash.h"
#include "crypto/skein.h"
#include "tests/support/hex.h"
#include "tests/support/kat_file.h"

namespace lumvault {
namespace {

using test::FromHex;
using test::ToHex;

std::vector<test::KatRecord> Passwords() {
    return test::ReadKatFile(test::TestDataDir() / "kat" / "keysetup_kat.txt");
}

// The file holds the password as hex, so bytes outside ASCII reach the string unchanged.
std::string PasswordText(const test::KatRecord& r) {
    const auto bytes = FromHex(r.at("PasswordBytes"));
    return std::string(bytes.begin(), bytes.end());
}

// Follows the chain stage by stage: RIPEMD-256 of the password, one 256-bit hashnowadv pass over
// that digest, then the full stretching. The first stage that fails shows where the chain broke.
TEST(KeySetup, DigestFirstRoundAndStretchingMatchTheKnownAnswers) {
    int checked = 0;
    for (const auto& r : Passwords()) {
        // Records without a stretched digest are skipped; the final count of 3 keeps this from
        // hiding a file that has lost its fields.
        if (!r.count("Stretched")) continue;
        const std::string password = PasswordText(r);
        auto digest =
            RipeMD256(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
        EXPECT_EQ(ToHex(digest.data(), 32), r.at("RIPEMD256"));
        auto once = digest;
        std::uint8_t round1[32];
        hashnowadv(256, once.data(), round1, 32);
        EXPECT_EQ(ToHex(round1, 32), r.at("Round1"));
        EXPECT_EQ(ToHex(StretchedPasswordDigest(password).data(), 32), r.at("Stretched"));
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// Loading the known stretched digest directly must give the same schedule and IV as the password
// does. Gost takes a 32-byte key, so here the cut keeps the whole digest.
TEST(KeySetup, PasswordKeyIsTheStretchedDigestCutToTheKeySize) {
    for (const auto& r : Passwords()) {
        if (!r.count("Stretched")) continue;
        const std::string password = PasswordText(r);
        const auto stretched = FromHex(r.at("Stretched"));
        TCipher_Gost fromPassword;
        fromPassword.KeyFromPassword(password);
        TCipher_Gost fromKey;
        fromKey.LoadKey(stretched.data(), 32);
        EXPECT_EQ(ToHex(fromPassword.ChainIV(), 8), ToHex(fromKey.ChainIV(), 8));
        EXPECT_EQ(ToHex(fromPassword.KeySchedule(), 32), ToHex(fromKey.KeySchedule(), 32));
        // These bits tell the two ways of keying apart: KeyFromPassword sets both, whereas LoadKey
        // leaves bit 0 clear.
        EXPECT_TRUE(fromPassword.HasStateBit(0));
        EXPECT_TRUE(fromPassword.HasStateBit(1));
        EXPECT_FALSE(fromKey.HasStateBit(0));
        // After keying, the feedback register starts out equal to the IV.
        EXPECT_EQ(0, std::memcmp(fromPassword.ChainIV(), fromPassword.ChainFeedback(), 8));
        // The digest left in the key hash is encrypted with the new key...
        EXPECT_NE(ToHex(fromPassword.KeyHash().DigestBytes(), 32), r.at("Stretched"));
        // ...except in a MAC mode, which writes nothing.
        TCipher_Gost mac;
        // The mode must be set before KeyFromPassword, since the digest is encrypted inside that
        // call.
        mac.ChainMode = TCipherMode::cmCBCMAC;
        mac.KeyFromPassword(password);
        EXPECT_EQ(ToHex(mac.KeyHash().DigestBytes(), 32), r.at("Stretched"));
    }
}

TEST(KeySetup, SamePasswordSameCiphertextAndEightBitCharacters) {
    TCipher_Gost a, b;
    // The hex escape ends at the s, which is no hex digit, so this is the single byte E4.
    // Passwords are hashed as raw bytes with no character set conversion, which is why the UTF-8
    // spelling C3 A4 below gives another key.
    a.KeyFromPassword("p\xE4sswort");
    b.KeyFromPassword("p\xE4sswort");
    // Forty equal bytes make five 8-byte Gost blocks. Coding in place with two separately keyed
    // objects shows that nothing random enters the key or the IV.
    std::vector<std::uint8_t> x(40, 7), y(40, 7);
    a.EncryptBytes(x.data(), x.data(), 40);
    b.EncryptBytes(y.data(), y.data(), 40);
    EXPECT_EQ(x, y);
    TCipher_Gost c;
    c.KeyFromPassword("p\xC3\xA4sswort");  // the same word in UTF-8 is another password
    std::vector<std::uint8_t> z(40, 7);
    c.EncryptBytes(z.data(), z.data(), 40);
    EXPECT_NE(x, z);
}

}  // namespace
}  // namespace lumvault
