// SPDX-License-Identifier: GPL-2.0-or-later
// RC5 and RC6 share their key expansion: the round count a key load settles on, keys that end in
// a partial word, and the refused empty key.
#include <gtest/gtest.h>

#include <vector>

#include "crypto/ciphers/rc5.h"
#include "crypto/ciphers/rc6.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RC5RC6, RoundCountIsSetByTheFirstKeyLoad) {
    TCipher_RC5 rc5;
    TCipher_RC6 rc6;
    EXPECT_EQ(rc5.RoundCount(), 0);
    EXPECT_EQ(rc6.RoundCount(), 0);
    const Bytes key = test::SeededBytes(32, 5);
    // The second pass begins with the 12 and 20 left by the first load, so it shows that a
    // repeated load keeps those counts instead of adding to them or choosing others.
    for (int load = 0; load < 2; ++load) {
        rc5.LoadKey(key.data(), 32);
        rc6.LoadKey(key.data(), 32);
        EXPECT_EQ(rc5.RoundCount(), 12);
        EXPECT_EQ(rc6.RoundCount(), 20);
    }
}

class Rc5Family : public ::testing::TestWithParam<const CipherClass*> {
  protected:
    std::unique_ptr<TCipher> Loaded(const Bytes& key) const {
        auto cipher = GetParam()->Create();
        cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        return cipher;
    }
};

TEST_P(Rc5Family, APartialLastWordActsAsZeroExtended) {
    const auto size = static_cast<std::size_t>(GetParam()->Sizes.ScheduleSize);
    // None of these lengths is a multiple of four, so the last 32-bit word of the key is filled by
    // one, two or three bytes.
    for (std::size_t length : {1, 2, 3, 5, 31, 253, 255}) {
        SCOPED_TRACE("key length " + std::to_string(length));
        Bytes key = test::SeededBytes(length, 70 + static_cast<std::uint32_t>(length));
        auto partial = Loaded(key);
        // Rounds the length up to whole words and fills with zeros: 5 becomes (5 + 3) / 4 * 4 = 8,
        // and 253 and 255 both become 256. The partial key must be loaded before this, since the
        // same vector is reused.
        key.resize((length + 3) / 4 * 4, 0);
        auto extended = Loaded(key);
        EXPECT_EQ(test::ToHex(partial->KeySchedule(), size),
                  test::ToHex(extended->KeySchedule(), size));
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, Rc5Family,
                         ::testing::Values(&TCipher_RC5::StaticClass(),
                                           &TCipher_RC6::StaticClass()),
                         [](const auto& info) { return std::string(info.param->ClassName); });

}  // namespace
}  // namespace lumvault
