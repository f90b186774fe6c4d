// SPDX-License-Identifier: GPL-2.0-or-later
// Key material in the framework's own buffers: Wipe leaves nothing that depends on the key,
// releasing a cipher leaves nothing more than Wipe does, the key hash is zeroed when released,
// and no exception message repeats a key byte. Checked for every registered cipher class.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/cipher.h"
#include "crypto/cipher_registry.h"
#include "crypto/hash.h"
#include "crypto/key_setup.h"
#include "freed_memory.h"
#include "tests/support/hex.h"

namespace lumvault::faults {
namespace {

// Two passwords of one length, so length-dependent fields (round counts) agree.
constexpr std::string_view kPassword = "Tr0ub4dor&3-first";
constexpr std::string_view kOtherPassword = "Tr0ub4dor&3-other";

std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// The bytes of the most derived object, from its class's own size as the allocator knows it.
std::vector<std::uint8_t> ObjectBytes(const TCipher& cipher, std::size_t size) {
    const auto* start = static_cast<const std::uint8_t*>(dynamic_cast<const void*>(&cipher));
    return {start, start + size};
}

// The object's size: the one block freed at its own address when it is destroyed.
std::size_t ObjectSize(const CipherClass& cls) {
    auto probe = cls.Create();
    const void* address = dynamic_cast<const void*>(probe.get());
    const FreedMemoryWatch watch;
    probe.reset();
    for (const FreedBlock& block : watch.Blocks()) {
        if (block.Address == address) return block.Bytes.size();
    }
    return 0;
}

// Every byte string a password's key is made of: the password, its digest and the stretched
// digest whose first MaxKeySize bytes are the key.
std::vector<std::vector<std::uint8_t>> KeyMaterial(std::string_view password) {
    const auto digest =
        RipeMD256(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    const auto stretched = StretchedPasswordDigest(password);
    return {
        BytesOf(password), {digest.begin(), digest.end()}, {stretched.begin(), stretched.end()}};
}

// The first window of `width` bytes of any secret found in the haystack, as hex; empty if none.
std::string FindSecret(const std::vector<std::uint8_t>& haystack,
                       const std::vector<std::vector<std::uint8_t>>& secrets, std::size_t width) {
    for (const auto& secret : secrets) {
        for (std::size_t at = 0; at + width <= secret.size(); ++at) {
            const auto begin = secret.begin() + static_cast<std::ptrdiff_t>(at);
            const auto end = begin + static_cast<std::ptrdiff_t>(width);
            if (std::search(haystack.begin(), haystack.end(), begin, end) != haystack.end()) {
                return test::ToHex(&secret[at], width);
            }
        }
    }
    return {};
}

std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            std::size_t from = 0) {
    if (a.size() != b.size()) return "sizes differ";
    for (std::size_t i = from; i < a.size(); ++i) {
        if (a[i] != b[i]) return "byte " + std::to_string(i) + " of " + std::to_string(a.size());
    }
    return {};
}

// Runs a cipher the way the program does: key from a password, a few hundred bytes both ways.
void Use(TCipher& cipher, std::string_view password) {
    cipher.KeyFromPassword(password);
    std::vector<std::uint8_t> data = test::SeededBytes(333, 5);
    for (const TCipherMode mode : {TCipherMode::cmCBC, TCipherMode::cmCFB, TCipherMode::cmCTS}) {
        cipher.ChainMode = mode;
        cipher.EncryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
        cipher.DecryptBytes(data.data(), data.data(), static_cast<std::int64_t>(data.size()));
    }
}

bool AllEqual(const std::uint8_t* p, std::size_t n, std::uint8_t value) {
    return std::all_of(p, p + n, [value](std::uint8_t b) { return b == value; });
}

class SecretWipe : public ::testing::Test {
  protected:
    SecretWipe() { RegisterCatalogue(); }
};

TEST_F(SecretWipe, WipeLeavesNothingThatDependsOnTheKey) {
    for (const CipherEntry& entry : CipherEntries()) {
        SCOPED_TRACE(entry.Name);
        const CipherClass& cls = *entry.Class;
        const std::size_t objectSize = ObjectSize(cls);
        ASSERT_GT(objectSize, 0u);
        auto cipher = cls.Create();
        std::vector<std::uint8_t> wiped[2];
        int i = 0;
        for (const std::string_view password : {kPassword, kOtherPassword}) {
            Use(*cipher, password);
            cipher->Wipe();
            const auto n = static_cast<std::size_t>(cls.Sizes.BlockBytes);
            EXPECT_TRUE(AllEqual(cipher->ChainIV(), n, 0xFF));
            EXPECT_TRUE(AllEqual(cipher->ChainFeedback(), n, 0xFF));
            EXPECT_TRUE(AllEqual(cipher->ChainScratch(), n, 0x00));
            if (cls.Sizes.ScheduleSize > 0) {
                EXPECT_TRUE(AllEqual(cipher->KeySchedule(),
                                     static_cast<std::size_t>(cls.Sizes.ScheduleSize), 0x00));
            }
            EXPECT_FALSE(cipher->IsReady());
            wiped[i++] = ObjectBytes(*cipher, objectSize);
        }
        EXPECT_EQ(FirstDifference(wiped[0], wiped[1]), "")
            << "the wiped object still depends on the key";
    }
}

TEST_F(SecretWipe, ReleasingACipherLeavesNoMoreThanWipe) {
    const auto secrets = KeyMaterial(kPassword);
    for (const CipherEntry& entry : CipherEntries()) {
        SCOPED_TRACE(entry.Name);
        const CipherClass& cls = *entry.Class;
        const std::size_t objectSize = ObjectSize(cls);
        auto cipher = cls.Create();
        Use(*cipher, kPassword);
        cipher->Wipe();
        const std::vector<std::uint8_t> wiped = ObjectBytes(*cipher, objectSize);
        Use(*cipher, kPassword);

        const void* object = dynamic_cast<const void*>(cipher.get());
        const void* keyHash = dynamic_cast<const void*>(&cipher->KeyHash());
        const FreedMemoryWatch watch;
        cipher.reset();
        const std::vector<FreedBlock> freed = watch.Blocks();

        bool sawObject = false;
        for (const FreedBlock& block : freed) {
            ASSERT_NE(block.Address, nullptr) << "too many blocks to record";
            EXPECT_EQ(FindSecret(block.Bytes, secrets, 8), "")
                << "a released block of " << block.Bytes.size() << " bytes holds key material";
            if (block.Address == object) {
                sawObject = true;
                // The first word is the vtable pointer, which destruction rewrites.
                EXPECT_EQ(FirstDifference(block.Bytes, wiped, sizeof(void*)), "")
                    << "the released object differs from a wiped one";
            } else if (block.Address != keyHash) {
                // Buffers the object owned: key schedule, chaining blocks, boxes.
                EXPECT_TRUE(AllEqual(block.Bytes.data(), block.Bytes.size(), 0))
                    << "a released buffer of " << block.Bytes.size() << " bytes is not zeroed";
            }
        }
        EXPECT_TRUE(sawObject);
    }
}

TEST_F(SecretWipe, ReleasingAKeyHashLeavesNoDigestAndNoPassword) {
    const auto secrets = KeyMaterial(kPassword);
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "after Finish" : "before Finish");
        THash* hash = THash_RipeMD256::StaticClass().Create();
        hash->AddRef();
        hash->Start();
        hash->Absorb(reinterpret_cast<const std::uint8_t*>(kPassword.data()),
                     static_cast<std::int64_t>(kPassword.size()));
        if (finished) hash->Finish();
        const FreedMemoryWatch watch;
        hash->Release();
        const std::vector<FreedBlock> freed = watch.Blocks();
        ASSERT_FALSE(freed.empty());
        for (const FreedBlock& block : freed) EXPECT_EQ(FindSecret(block.Bytes, secrets, 8), "");
    }
}

class StrictKeys final {
  public:
    StrictKeys() { SetStrictKeyLength(true); }
    ~StrictKeys() { SetStrictKeyLength(false); }
};

TEST_F(SecretWipe, RefusedKeysAreNotRepeatedInMessages) {
    const StrictKeys strict;
    for (const CipherEntry& entry : CipherEntries()) {
        SCOPED_TRACE(entry.Name);
        const CipherClass& cls = *entry.Class;
        auto cipher = cls.Create();
        const auto longest = static_cast<std::size_t>(cls.Sizes.MaxKeySize);
        for (const std::size_t size :
             {std::size_t{0}, std::size_t{1}, std::size_t{5}, longest / 2, longest + 7}) {
            // Letters, so that a key copied into a message would show as text or as hex.
            std::vector<std::uint8_t> key(size);
            for (std::size_t i = 0; i < size; ++i)
                key[i] = static_cast<std::uint8_t>('a' + i * 7 % 26);
            try {
                cipher->LoadKey(key.data(), static_cast<std::int32_t>(size));
            } catch (const std::exception& e) {
                const std::string message = e.what();
                const std::vector<std::uint8_t> text(message.begin(), message.end());
                const std::string hex = test::ToHex(key.data(), key.size());
                std::string lowerHex = hex;
                for (char& c : lowerHex) c = static_cast<char>(std::tolower(c));
                EXPECT_EQ(FindSecret(text, {key}, 4), "") << message;
                EXPECT_EQ(FindSecret(text, {BytesOf(hex), BytesOf(lowerHex)}, 8), "") << message;
            }
        }
    }
}

}  // namespace
}  // namespace lumvault::faults
