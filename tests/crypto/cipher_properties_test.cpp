// SPDX-License-Identifier: GPL-2.0-or-later
// Properties every registered cipher must have, checked over the whole registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crypto/cipher_registry.h"
#include "crypto/processor_features.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

// Runs the same behavioural checks on each cipher in the registry. RegisteredClasses fills the
// catalogue and passes its class pointers to the suite instantiation at the bottom, so a newly
// registered cipher is tested without edits here. The fixture turns a class pointer into keyed
// objects, and the tests compare these with one another, with reloaded objects or with data the
// class carries. Chaining state lives in the cipher object, so a test restarts the chain or builds
// a new object before coding the other way. CodeChoice switches a setting shared by all ciphers
// and must therefore put it back.
std::vector<const CipherClass*> RegisteredClasses() {
    RegisterCatalogue();
    std::vector<const CipherClass*> classes;
    for (const auto& entry : CipherEntries()) classes.push_back(entry.Class);
    return classes;
}

// The MAC modes are left out because the tests looping over this list expect decryption to return
// the plaintext.
constexpr TCipherMode kFileModes[] = {TCipherMode::cmCTS, TCipherMode::cmCBC, TCipherMode::cmCFB,
                                      TCipherMode::cmOFB, TCipherMode::cmECB};

class EveryCipher : public ::testing::TestWithParam<const CipherClass*> {
  protected:
    const CipherClass& Cls() const { return *GetParam(); }
    std::size_t N() const { return static_cast<std::size_t>(Cls().Sizes.BlockBytes); }
    // Passes no IV and leaves ChainMode as the new object has it, so a test that needs a certain
    // mode sets it afterwards. When LoadKey throws, the object is freed and the exception reaches
    // the caller.
    std::unique_ptr<TCipher> WithKey(const std::vector<std::uint8_t>& key) const {
        auto c = Cls().Create();
        c->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        return c;
    }
};

TEST_P(EveryCipher, ReferenceVectorFollowsFromTheRecipe) {
    const auto computed = ComputeReferenceVector(Cls());
    // Both sides are compared as hex so that a failure prints the differing bytes.
    EXPECT_EQ(test::ToHex(computed.data(), 32), test::ToHex(Cls().ReferenceVector, 32));
}

// The other tests size their buffers, keys and schedule reads from Cls().Sizes, so a wrong entry
// there would make them read or write the wrong number of bytes.
TEST_P(EveryCipher, SizesMatchTheObject) {
    auto c = Cls().Create();
    EXPECT_EQ(c->BlockBytes(), Cls().Sizes.BlockBytes);
    EXPECT_EQ(c->MaxKeySize(), Cls().Sizes.MaxKeySize);
    EXPECT_EQ(c->ScheduleSize(), Cls().Sizes.ScheduleSize);
    EXPECT_GT(c->BlockBytes(), 0);
}

TEST_P(EveryCipher, RefusesToCodeWithoutAKey) {
    auto c = Cls().Create();
    EXPECT_FALSE(c->IsReady());
    std::vector<std::uint8_t> data(N(), 0x42);
    const auto before = data;
    try {
        // The length is zero on purpose: the missing key must be reported even when there is
        // nothing to code, so an early return for empty input may not come before the key check.
        c->EncryptBytes(data.data(), data.data(), 0);
        FAIL() << "no exception for a cipher without a key";
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.FailureCode(), 3);
        // The message is pinned word for word, class name first, so rewording it in the cipher
        // base means changing it here too.
        EXPECT_EQ(
            std::string(e.what()),
            std::string(Cls().ClassName) + " is not initialized call Init() or InitKey() before.");
    }
    EXPECT_THROW(c->DecryptBytes(data.data(), data.data(), N()), ECipherException);
    // The refused decryption was given a whole block in place, so this shows that the key check
    // comes before the first write to the buffer.
    EXPECT_EQ(data, before);

    auto keyed = WithKey(test::SeededBytes(Cls().Sizes.MaxKeySize, 7));
    EXPECT_TRUE(keyed->IsReady());
    // Wiping must bring a keyed object back to the state of one that never had a key, refusal
    // included.
    keyed->Wipe();
    EXPECT_FALSE(keyed->IsReady());
    EXPECT_THROW(keyed->EncryptBytes(data.data(), data.data(), N()), ECipherException);
}

TEST_P(EveryCipher, EveryModeRoundTripsAtEveryLengthUpToThreeBlocks) {
    const std::uint32_t seed = 1234;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto key = test::SeededBytes(std::min(Cls().Sizes.MaxKeySize, 32), seed);
    auto enc = WithKey(key);
    auto dec = WithKey(key);
    // Three blocks and one byte, but no more than 100 bytes: an 8-byte block gives 25, a 16-byte
    // block 49, and blocks above 33 bytes stop at 100. Every length from zero is tried, so short
    // texts and partial last blocks are covered.
    const std::size_t maxLength = std::min<std::size_t>(3 * N() + 1, 100);
    for (TCipherMode mode : kFileModes) {
        enc->ChainMode = mode;
        dec->ChainMode = mode;
        for (std::size_t length = 0; length <= maxLength; ++length) {
            const auto plain = test::SeededBytes(length, seed + static_cast<std::uint32_t>(length));
            std::vector<std::uint8_t> data = plain;
            enc->EncryptBytes(data.data(), data.data(), static_cast<std::int64_t>(length));
            // One pair of objects serves all lengths, so both chains go back to their start after
            // each message and every length is a message of its own.
            enc->RestartChain();
            // Texts shorter than a block are not compared: an empty one always equals itself, and
            // a single byte has about one chance in 256 of coding to itself.
            if (length >= N() && mode != TCipherMode::cmECB) {
                EXPECT_NE(data, plain) << "mode " << int(mode) << " length " << length;
            }
            dec->DecryptBytes(data.data(), data.data(), static_cast<std::int64_t>(length));
            dec->RestartChain();
            ASSERT_EQ(data, plain) << "mode " << int(mode) << " length " << length;
        }
    }
}

TEST_P(EveryCipher, EveryKeyLengthRoundTrips) {
    const std::size_t n = N();
    // Two blocks and three bytes make the text end in a partial block when blocks are longer than
    // three bytes.
    const auto plain = test::SeededBytes(2 * n + 3, 99);
    // Takes every length up to 64 and then steps of 37, which keeps ciphers with long keys quick:
    // with a maximum of 256 the lengths after 64 are 101, 138, 175, 212 and 249.
    for (std::int32_t length = 1; length <= Cls().Sizes.MaxKeySize;
         length += length < 64 ? 1 : 37) {
        const auto key = test::SeededBytes(static_cast<std::size_t>(length), 500 + length);
        // A cipher may refuse key lengths it cannot take; it must then be left without a key.
        auto probe = Cls().Create();
        // The key is tried on a separate object first, because a refusal inside WithKey would
        // destroy the object before its IsReady could be checked.
        try {
            probe->LoadKey(key.data(), length);
        } catch (const ECipherException&) {
            EXPECT_FALSE(probe->IsReady()) << "key length " << length;
            continue;
        }
        auto enc = WithKey(key);
        auto dec = WithKey(key);
        std::vector<std::uint8_t> data = plain;
        enc->EncryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
        dec->DecryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
        ASSERT_EQ(data, plain) << "key length " << length;
    }
}

// Long calls go through the multi-block paths (batches of a kilobyte, several blocks side by
// side, vector rounds) and must give exactly what one call per block gives, in place or not,
// both ways; the lengths cross the batch size and leave every remainder of the wide paths.
TEST_P(EveryCipher, LongRunsAgreeWithOneCallPerBlock) {
    const auto key = test::SeededBytes(std::min(Cls().Sizes.MaxKeySize, 32), 3);
    const std::size_t n = N();
    // The last count depends on the block size so that the run always passes 1040 bytes: 16-byte
    // blocks give 65 + 61 = 126 blocks, 8-byte blocks 130 + 61 = 191.
    for (const std::size_t blocks :
         {std::size_t{4}, std::size_t{27}, std::size_t{129}, std::size_t{1040 / n + 61}}) {
        const auto plain =
            test::SeededBytes(blocks * n + 3, 4 + static_cast<std::uint32_t>(blocks));
        const auto size = static_cast<std::int64_t>(plain.size());
        for (TCipherMode mode : kFileModes) {
            SCOPED_TRACE("mode " + std::to_string(int(mode)) + ", " + std::to_string(blocks) +
                         " blocks");
            // Builds a new object for each call, so every run starts from the same chain state and
            // nothing carries over from the run before.
            const auto cipher = [&] {
                auto c = WithKey(key);
                c->ChainMode = mode;
                return c;
            };
            // Encrypting: whole in place, whole out of place, a block a call.
            std::vector<std::uint8_t> whole = plain, outOfPlace(plain.size()), split = plain;
            cipher()->EncryptBytes(whole.data(), whole.data(), size);
            cipher()->EncryptBytes(plain.data(), outOfPlace.data(), size);
            // One object is kept for all the pieces, since the chain has to carry from call to
            // call for the pieces to add up to the whole run. The last piece may be shorter than a
            // block.
            auto stepper = cipher();
            for (std::size_t at = 0; at < split.size(); at += n) {
                const auto part = static_cast<std::int64_t>(std::min(n, split.size() - at));
                stepper->EncryptBytes(split.data() + at, split.data() + at, part);
            }
            ASSERT_EQ(whole, split);
            ASSERT_EQ(whole, outOfPlace);

            // Decrypting the same three ways.
            const std::vector<std::uint8_t> encrypted = whole;
            std::vector<std::uint8_t> back(plain.size());
            cipher()->DecryptBytes(encrypted.data(), back.data(), size);
            cipher()->DecryptBytes(whole.data(), whole.data(), size);
            // The stepper has its chain at the end of the encrypted text, so decryption needs a
            // new one that starts where encryption started.
            stepper = cipher();
            for (std::size_t at = 0; at < split.size(); at += n) {
                const auto part = static_cast<std::int64_t>(std::min(n, split.size() - at));
                stepper->DecryptBytes(split.data() + at, split.data() + at, part);
            }
            ASSERT_EQ(whole, plain);
            ASSERT_EQ(back, plain);
            ASSERT_EQ(split, plain);
        }
    }
}

// Sets which code the ciphers run for the life of the object, then restores the setting.
class CodeChoice {
  public:
    // The old setting is read in the initializer list, before the body changes it. The other way
    // round, the destructor would restore the new value.
    explicit CodeChoice(bool plain) : before_(PlainCryptoCode()) { SetPlainCryptoCode(plain); }
    ~CodeChoice() { SetPlainCryptoCode(before_); }
    // A copy would restore the setting a second time, possibly after someone else had changed it.
    CodeChoice(const CodeChoice&) = delete;
    CodeChoice& operator=(const CodeChoice&) = delete;

  private:
    bool before_;
};

// The vector and AES-instruction paths must give the plain code's bytes, in every mode and
// for counts of blocks around the widths they work in (8, 16 and 32 blocks at a time).
TEST_P(EveryCipher, PlainCodeAndProcessorFeaturesAgree) {
    const auto key = test::SeededBytes(std::min(Cls().Sizes.MaxKeySize, 32), 13);
    const std::size_t n = N();
    for (const std::size_t blocks : {std::size_t{1}, std::size_t{15}, std::size_t{16},
                                     std::size_t{33}, std::size_t{71}, std::size_t{200}}) {
        const auto plain =
            test::SeededBytes(blocks * n + 5, 14 + static_cast<std::uint32_t>(blocks));
        const auto size = static_cast<std::int64_t>(plain.size());
        for (TCipherMode mode : kFileModes) {
            SCOPED_TRACE("mode " + std::to_string(int(mode)) + ", " + std::to_string(blocks) +
                         " blocks");
            std::vector<std::uint8_t> encrypted[2], decrypted[2];
            // False comes first because both passes decrypt encrypted[0], which that pass fills.
            // Index 0 holds the results with processor features allowed, index 1 those of the
            // plain code.
            for (const bool plainCode : {false, true}) {
                // Made before WithKey, so the key load as well as the coding runs under the chosen
                // code. It ends with each pass and restores the setting even when something
                // throws.
                const CodeChoice choice(plainCode);
                auto c = WithKey(key);
                c->ChainMode = mode;
                auto& e = encrypted[plainCode ? 1 : 0];
                e.resize(plain.size());
                c->EncryptBytes(plain.data(), e.data(), size);
                c->RestartChain();
                auto& d = decrypted[plainCode ? 1 : 0];
                // Decrypting the first pass's output in both passes checks each decryption path
                // against the same input, even if the plain code encrypted differently.
                d = encrypted[0];
                c->DecryptBytes(d.data(), d.data(), size);
            }
            ASSERT_EQ(test::ToHex(encrypted[0]), test::ToHex(encrypted[1]));
            ASSERT_EQ(decrypted[0], plain);
            ASSERT_EQ(decrypted[1], plain);
        }
    }
}

TEST_P(EveryCipher, TheSameKeyGivesTheSameIvAndCiphertext) {
    const auto key = test::SeededBytes(std::min(Cls().Sizes.MaxKeySize, 32), 11);
    auto a = WithKey(key);
    auto b = WithKey(key);
    EXPECT_EQ(test::ToHex(a->ChainIV(), N()), test::ToHex(b->ChainIV(), N()));
    // Right after a key load the feedback must equal the IV, because no block has been chained
    // yet.
    EXPECT_EQ(0, std::memcmp(a->ChainIV(), a->ChainFeedback(), N()));
    // Loading a key again on a used object starts over.
    std::vector<std::uint8_t> x(3 * N(), 1), y(3 * N(), 1);
    a->EncryptBytes(x.data(), x.data(), static_cast<std::int64_t>(x.size()));
    // The object has already coded a message, so its feedback has moved on. If the load left that
    // state alone, z would differ from x.
    a->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
    std::vector<std::uint8_t> z(3 * N(), 1);
    a->EncryptBytes(z.data(), z.data(), static_cast<std::int64_t>(z.size()));
    b->EncryptBytes(y.data(), y.data(), static_cast<std::int64_t>(y.size()));
    EXPECT_EQ(x, y);
    EXPECT_EQ(x, z);
}

// Needs the strict key length setting to be off, since with it on a cipher may throw for a long
// key instead of cutting it. With a maximum of 8 bytes, a 17-byte key must act like its first 8
// bytes.
TEST_P(EveryCipher, LongerKeysAreCut) {
    const auto longKey =
        test::SeededBytes(static_cast<std::size_t>(Cls().Sizes.MaxKeySize) + 9, 21);
    const std::vector<std::uint8_t> cut(longKey.begin(), longKey.begin() + Cls().Sizes.MaxKeySize);
    auto a = WithKey(longKey);
    auto b = WithKey(cut);
    std::vector<std::uint8_t> x(2 * N(), 5), y(2 * N(), 5);
    a->EncryptBytes(x.data(), x.data(), static_cast<std::int64_t>(x.size()));
    b->EncryptBytes(y.data(), y.data(), static_cast<std::int64_t>(y.size()));
    EXPECT_EQ(x, y);
}

// Short key lengths each cipher refuses; every other registered cipher takes all short keys,
// the empty key included.
const std::map<std::string, std::set<std::size_t>> kRefusedShortKeys = {
    {"TCipher_Blowfish", {0}}, {"TCipher_Diamond2", {0}},      {"TCipher_Diamond2Lite", {0}},
    {"TCipher_FROG", {0}},     {"TCipher_Mars", {0, 1, 2, 3}}, {"TCipher_RC2", {0}},
    {"TCipher_RC4", {0}},      {"TCipher_RC5", {0}},           {"TCipher_RC6", {0}},
    {"TCipher_SCOP", {0}},
};

// A refusal raises FailureCode 1 naming the class and leaves the object without a key, its
// schedule wiped, even when it held a key before.
TEST_P(EveryCipher, RefusesExactlyTheListedShortKeysAndARefusalLeavesNoKey) {
    const auto listed = kRefusedShortKeys.find(Cls().ClassName);
    const auto longest = std::min<std::size_t>(8, static_cast<std::size_t>(Cls().Sizes.MaxKeySize));
    const auto scheduleSize = static_cast<std::size_t>(Cls().Sizes.ScheduleSize);
    for (std::size_t length = 0; length <= longest; ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        const bool refuse = listed != kRefusedShortKeys.end() && listed->second.count(length) > 0;
        // The object starts with a full-length key, so a refusal has an old schedule to clear and
        // cannot pass merely because the object was new.
        auto c = WithKey(test::SeededBytes(static_cast<std::size_t>(Cls().Sizes.MaxKeySize), 11));
        const auto key = test::SeededBytes(length, 12 + static_cast<std::uint32_t>(length));
        try {
            // At length 0 the vector's data pointer may be null, so a cipher that takes the empty
            // key must cope with a null pointer and size zero.
            c->LoadKey(key.data(), static_cast<std::int32_t>(length));
            EXPECT_FALSE(refuse) << "the key was taken";
            EXPECT_TRUE(c->IsReady());
            // Everything after the catch block applies to refused keys only.
            continue;
        } catch (const ECipherException& e) {
            ASSERT_TRUE(refuse) << "refused: " << e.what();
            EXPECT_EQ(e.FailureCode(), 1);
            EXPECT_NE(std::string(e.what()).find(Cls().ClassName), std::string::npos) << e.what();
        }
        EXPECT_FALSE(c->IsReady());
        // The schedule pointer must still be readable for ScheduleSize bytes after a refusal, and
        // each of those bytes must be zero.
        EXPECT_EQ(std::vector<std::uint8_t>(c->KeySchedule(), c->KeySchedule() + scheduleSize),
                  std::vector<std::uint8_t>(scheduleSize, 0));
        std::vector<std::uint8_t> data(N(), 0);
        try {
            c->EncryptBytes(data.data(), data.data(), static_cast<std::int64_t>(N()));
            ADD_FAILURE() << "coded after a refused key";
        } catch (const ECipherException& e) {
            // The refusal itself gave code 1. A later attempt to code gives 3, as for an object
            // that never had a key.
            EXPECT_EQ(e.FailureCode(), 3);
        }
    }
}

// GoogleTest adds this to the test name, so class names must be unique and consist of letters,
// digits and underscores.
std::string ClassNameOf(const ::testing::TestParamInfo<const CipherClass*>& info) {
    return info.param->ClassName;
}

// The values are needed while GoogleTest builds its list of tests, before any test body runs,
// which is why RegisteredClasses registers the catalogue itself.
INSTANTIATE_TEST_SUITE_P(Registry, EveryCipher, ::testing::ValuesIn(RegisteredClasses()),
                         ClassNameOf);

}  // namespace
}  // namespace lumvault
