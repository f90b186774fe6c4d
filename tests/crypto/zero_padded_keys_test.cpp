// SPDX-License-Identifier: GPL-2.0-or-later
// Ciphers whose key schedule reads a key of fixed sizes: a shorter key (the empty key included)
// must act as that key padded with zero bytes to the next size, and must still decrypt what it
// encrypts.
#include <gtest/gtest.h>

#include <vector>

#include "crypto/ciphers/cast256.h"
#include "crypto/ciphers/des.h"
#include "crypto/ciphers/gost.h"
#include "crypto/ciphers/misty1.h"
#include "crypto/ciphers/newdes.h"
#include "crypto/ciphers/q128.h"
#include "crypto/ciphers/rijndael.h"
#include "crypto/ciphers/shark.h"
#include "crypto/ciphers/skipjack.h"
#include "crypto/ciphers/square.h"
#include "crypto/ciphers/tea.h"
#include "crypto/ciphers/threeway.h"
#include "crypto/ciphers/twofish.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Loads each cipher class with a short key and with the same key padded by hand, and expects equal
// schedules, equal ciphertext and a working way back. The parameter list at the end names the
// classes; PaddedLength works out from each entry how long the padded key has to be, and Loaded
// creates the ciphers. Lengths run from the empty key to MaxKeySize, so the sizes that need no
// padding are covered too.
std::unique_ptr<TCipher> Loaded(const CipherClass& cls, const Bytes& key) {
    auto cipher = cls.Create();
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    return cipher;
}

// KeySizes must be in ascending order, because PaddedLength takes the first size that is large
// enough.
struct PaddedCipher {
    const CipherClass* Class;
    std::vector<std::size_t>
        KeySizes;  // the sizes a shorter key is padded to; MaxKeySize when empty
};

// With sizes 16, 24 and 32, length 0 gives 16, 16 stays 16, and 17 gives 24. An empty list skips
// the loop and gives MaxKeySize.
std::size_t PaddedLength(const PaddedCipher& c, std::size_t length) {
    for (std::size_t size : c.KeySizes) {
        if (length <= size) return size;
    }
    return static_cast<std::size_t>(c.Class->Sizes.MaxKeySize);
}

class ZeroPaddedKeys : public ::testing::TestWithParam<PaddedCipher> {};

TEST_P(ZeroPaddedKeys, ShortKeysActAsPaddedAndRoundTrip) {
    const CipherClass& cls = *GetParam().Class;
    const auto full = static_cast<std::size_t>(cls.Sizes.MaxKeySize);
    const auto n = static_cast<std::size_t>(cls.Sizes.BlockBytes);
    const std::uint32_t seed = 77;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes plain = test::SeededBytes(n, seed);
    for (std::size_t length = 0; length <= full; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        // The seed moves with the length, 77 for the empty key and 87 for ten bytes, so each
        // length has its own key material.
        Bytes key = test::SeededBytes(length, seed + static_cast<std::uint32_t>(length));
        auto shortKey = Loaded(cls, key);
        // The short key is already loaded, so the same buffer can now grow. resize keeps the key
        // bytes and appends zeros.
        key.resize(PaddedLength(GetParam(), length), 0);
        auto padded = Loaded(cls, key);
        // Comparing the full schedule also finds a difference that the single block below might
        // not show.
        EXPECT_EQ(test::ToHex(shortKey->KeySchedule(), cls.Sizes.ScheduleSize),
                  test::ToHex(padded->KeySchedule(), cls.Sizes.ScheduleSize));

        Bytes a = plain, b = plain;
        shortKey->EncryptBlock(a.data());
        padded->EncryptBlock(b.data());
        EXPECT_EQ(a, b);
        // Rules out a cipher that does nothing, which would pass both the comparison and the round
        // trip.
        EXPECT_NE(a, plain);
        shortKey->DecryptBlock(a.data());
        EXPECT_EQ(a, plain);
    }
}

// The last argument turns ClassName into the test name. GoogleTest needs these names to be unique
// and free of spaces and punctuation, so each class may be listed once.
INSTANTIATE_TEST_SUITE_P(
    Ciphers, ZeroPaddedKeys,
    ::testing::Values(PaddedCipher{&TCipher_3Way::StaticClass(), {}},
                      PaddedCipher{&TCipher_Cast256::StaticClass(), {}},
                      PaddedCipher{&TCipher_1DES::StaticClass(), {}},
                      PaddedCipher{&TCipher_2DES::StaticClass(), {}},
                      PaddedCipher{&TCipher_2DDES::StaticClass(), {}},
                      PaddedCipher{&TCipher_3DES::StaticClass(), {}},
                      PaddedCipher{&TCipher_3DDES::StaticClass(), {}},
                      PaddedCipher{&TCipher_3TDES::StaticClass(), {}},
                      PaddedCipher{&TCipher_DESX::StaticClass(), {}},
                      PaddedCipher{&TCipher_Gost::StaticClass(), {}},
                      PaddedCipher{&TCipher_Misty::StaticClass(), {}},
                      PaddedCipher{&TCipher_NewDES::StaticClass(), {}},
                      PaddedCipher{&TCipher_Q128::StaticClass(), {}},
                      PaddedCipher{&TCipher_Rijndael::StaticClass(), {16, 24, 32}},
                      PaddedCipher{&TCipher_Shark::StaticClass(), {}},
                      PaddedCipher{&TCipher_Skipjack::StaticClass(), {}},
                      PaddedCipher{&TCipher_Square::StaticClass(), {}},
                      PaddedCipher{&TCipher_TEA::StaticClass(), {}},
                      PaddedCipher{&TCipher_TEAN::StaticClass(), {}},
                      PaddedCipher{&TCipher_Twofish::StaticClass(), {16, 24, 32}}),
    [](const auto& info) { return std::string(info.param.Class->ClassName); });

}  // namespace
}  // namespace lumvault
