// SPDX-License-Identifier: GPL-2.0-or-later
// The content check computed on a second thread beside a cipher run over the same buffer: it
// must see the plain bytes, never the encrypted ones, whatever the sizes and the timing.
#include "container/content_check.h"

#include <gtest/gtest.h>

#include "container/work_beside.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"
#include "crypto/errors.h"
#include "crypto/key_setup.h"
#include "platform/byte_stream.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Side = CheckBesideCipher::Side;

class ContentCheckBeside : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RegisterCatalogue(); }
    void SetUp() override {
        manager_.SetAlgorithm("Gost");
        manager_.SetMode(TCipherMode::cmCTS);
        manager_.SetPassword("beside");
    }

    std::vector<std::uint8_t> Encrypted(std::vector<std::uint8_t> bytes) {
        MemoryStream stream(std::move(bytes));
        manager_.EncryptStream(stream, stream);
        return std::move(stream.Bytes());
    }

    const std::array<std::uint8_t, 32> key_ = StretchedPasswordDigest("beside");
    TCipherManager manager_;
};

// Sizes around the check's 64 KiB hand-over step and the cipher's 4 KiB chunks.
constexpr std::size_t kSizes[] = {0, 1, 4095, 65535, 65536, 65537, 200000, 1 << 20};

TEST_F(ContentCheckBeside, HidingChecksThePlainBytesBeforeTheyAreEncrypted) {
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const auto plain = test::SeededBytes(size, static_cast<std::uint32_t>(size) + 3);
        std::vector<std::uint8_t> buffer = plain;
        std::uint32_t check = 0;
        {
            CheckBesideCipher beside(key_, buffer.data(), size, size, Side::PlainBeforeCipher);
            manager_.EncryptStream(beside.CipherStream(), beside.CipherStream());
            check = beside.Result();
        }
        EXPECT_EQ(check, ContentCheck(key_, plain.data(), plain.size()));
        EXPECT_EQ(buffer, Encrypted(plain));
    }
}

TEST_F(ContentCheckBeside, RevealingChecksThePlainBytesOnceDecrypted) {
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const auto plain = test::SeededBytes(size, static_cast<std::uint32_t>(size) + 4);
        std::vector<std::uint8_t> buffer = Encrypted(plain);
        std::uint32_t check = 0;
        {
            CheckBesideCipher beside(key_, buffer.data(), size, size, Side::PlainAfterCipher);
            manager_.DecryptStream(beside.CipherStream(), beside.CipherStream());
            check = beside.Result();
        }
        EXPECT_EQ(check, ContentCheck(key_, plain.data(), plain.size()));
        EXPECT_EQ(buffer, plain);
    }
}

// cmECB writes its padded last chunk past the file's bytes: room up to the capacity, no further;
// revealing, only the file's bytes at the front of the padded run are checked.
TEST_F(ContentCheckBeside, PaddedTailStaysWithinTheCapacity) {
    const auto plain = test::SeededBytes(5000, 5);
    std::vector<std::uint8_t> buffer(8192);
    std::copy(plain.begin(), plain.end(), buffer.begin());
    manager_.SetMode(TCipherMode::cmECB);
    {
        CheckBesideCipher beside(key_, buffer.data(), plain.size(), buffer.size(),
                                 Side::PlainBeforeCipher);
        EXPECT_EQ(beside.CipherStream().Size(), 5000);
        manager_.EncryptStream(beside.CipherStream(), beside.CipherStream());
        EXPECT_EQ(beside.CipherStream().Size(), 8192);
        EXPECT_EQ(beside.Result(), ContentCheck(key_, plain.data(), plain.size()));
    }
    {
        CheckBesideCipher beside(key_, buffer.data(), plain.size(), buffer.size(),
                                 Side::PlainAfterCipher);
        manager_.DecryptStream(beside.CipherStream(), beside.CipherStream());
        EXPECT_EQ(beside.Result(), ContentCheck(key_, plain.data(), plain.size()));
    }
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));

    std::vector<std::uint8_t> small(100);
    CheckBesideCipher beside(key_, small.data(), 90, 100, Side::PlainBeforeCipher);
    const std::vector<std::uint8_t> tooMuch(101);
    EXPECT_THROW(beside.CipherStream().Write(tooMuch.data(), 101), EFileError);
}

// A reveal whose cipher run fails part way (or never starts) must not leave the check waiting.
TEST_F(ContentCheckBeside, AnUnfinishedRevealReleasesTheCheck) {
    std::vector<std::uint8_t> buffer(300000);
    {
        CheckBesideCipher untouched(key_, buffer.data(), buffer.size(), buffer.size(),
                                    Side::PlainAfterCipher);
    }
    CheckBesideCipher partly(key_, buffer.data(), buffer.size(), buffer.size(),
                             Side::PlainAfterCipher);
    partly.CipherStream().Write(buffer.data(), 70000);
}

}  // namespace
}  // namespace lumvault
