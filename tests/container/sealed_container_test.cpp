// SPDX-License-Identifier: GPL-2.0-or-later
// Hiding and revealing sealed files in memory pictures: exact round trips, one-step changes
// only, and nothing at all for changed bits, other keys and pictures without a file. Most cases
// use fixed keys, so the Argon2id time is spent only where the password path itself is tested.
#include "container/sealed/sealed_container.h"

#include <gtest/gtest.h>

#include <random>
#include <stop_token>
#include <string>

#include "container/sealed/sealed_layout.h"
#include "tests/container/memory_picture.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::MemoryPicture;
using test::SeededBytes;

SealedKeys FixedKeys(std::uint8_t seed) {
    SealedKeys keys;
    for (std::size_t i = 0; i < 32; ++i) {
        keys.Encryption[i] = static_cast<std::uint8_t>(seed + i);
        keys.Position[i] = static_cast<std::uint8_t>(seed * 3 + 5 * i);
    }
    return keys;
}

constexpr SealedSalt kSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

SealedInput InputOf(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    std::int64_t seconds = 1700000000, std::uint32_t nanoseconds = 123456789) {
    return SealedInput{name, seconds, nanoseconds, bytes};
}

// Samples of every carried bit: the salt's and the stream's for a file of `size` bytes.
std::vector<std::uint64_t> CarriedSamples(const MemoryPicture& picture, const SealedKeys& keys,
                                          std::uint64_t size) {
    const SealedSaltPositions salt(SampleCount(picture.Width(), picture.Height()));
    const SealedDataPositions data(keys.Position, salt);
    std::vector<std::uint64_t> samples;
    for (int j = 0; j < kSealedSaltBits; ++j) samples.push_back(salt[j]);
    for (std::uint64_t i = 0; i < 8 * SealedStreamBytes(size); ++i) samples.push_back(data(i));
    return samples;
}

std::uint8_t& Sample(MemoryPicture& picture, std::uint64_t sample) {
    return *SampleByte(picture.Rows(), sample);
}

TEST(SealedContainer, RoundTripsEveryMessageBoundary) {
    const SealedKeys keys = FixedKeys(1);
    struct Case {
        std::size_t size;
        std::string name;
        std::int64_t seconds;
        std::uint32_t nanoseconds;
    };
    for (const Case& c : {Case{0, "empty", 0, 0}, Case{1, "ä", -1, 999999999},
                          Case{1000, "レポート 2024.pdf", 1700000000, 5},
                          Case{65536, "one whole message.bin", 253402300799, 0},
                          Case{65537, "a byte past.bin", 1, 1},
                          Case{2 * 65536 + 5, std::string(255, 'n'), 42, 42}}) {
        SCOPED_TRACE(c.size);
        MemoryPicture picture(600, 600, static_cast<std::uint32_t>(c.size));
        const MemoryPicture cover = picture;
        const auto bytes = SeededBytes(c.size, static_cast<std::uint32_t>(c.size) + 1);
        std::uint64_t lastDone = 0, lastTotal = 0;
        SealFileWithKeys(picture.Rows(), InputOf(c.name, bytes, c.seconds, c.nanoseconds), kSalt,
                         keys, WorkControl([&](std::int64_t done, std::int64_t total) {
                             EXPECT_GT(static_cast<std::uint64_t>(done), lastDone);
                             lastDone = static_cast<std::uint64_t>(done);
                             lastTotal = static_cast<std::uint64_t>(total);
                         }));
        EXPECT_EQ(lastDone, lastTotal);
        EXPECT_EQ(lastTotal, 128 + 8 * SealedStreamBytes(c.size));
        EXPECT_TRUE(picture.PaddingUntouched());
        EXPECT_EQ(ReadSealedSalt(picture.View()), kSalt);

        const auto found = OpenSealedFileWithKeys(picture.View(), keys);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Bytes, bytes);
        EXPECT_EQ(found->Info.Name, c.name);
        EXPECT_EQ(found->Info.Size, c.size);
        EXPECT_EQ(found->Info.ModifiedSeconds, c.seconds);
        EXPECT_EQ(found->Info.ModifiedNanoseconds, c.nanoseconds);
        EXPECT_FALSE(OpenSealedFileWithKeys(cover.View(), keys));
    }
}

TEST(SealedContainer, FillsThePictureToItsCapacityAndRefusesOneByteMore) {
    MemoryPicture picture(61, 47, 3);
    const auto capacity = static_cast<std::size_t>(SealedCapacity(61, 47));
    ASSERT_GT(capacity, 0u);
    const SealedKeys keys = FixedKeys(2);
    const auto bytes = SeededBytes(capacity, 4);
    const auto tooMany = SeededBytes(capacity + 1, 4);
    const MemoryPicture cover = picture;
    EXPECT_THROW(SealFileWithKeys(picture.Rows(), InputOf("x", tooMany), kSalt, keys),
                 std::invalid_argument);
    EXPECT_EQ(picture.Bytes(), cover.Bytes()) << "a refused file changes nothing";
    SealFileWithKeys(picture.Rows(), InputOf("x", bytes), kSalt, keys);
    const auto found = OpenSealedFileWithKeys(picture.View(), keys);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Bytes, bytes);
}

// A stop asked for ends a seal or an open with WorkStopped: before the key derivation (nothing
// in the picture changed yet), or between messages.
TEST(SealedContainer, AStopEndsASealOrAnOpenWithWorkStopped) {
    const SealedKeys keys = FixedKeys(4);
    const auto bytes = SeededBytes(kSealedChunkBytes + 100, 8);  // two messages
    std::stop_source stopped;
    stopped.request_stop();
    const WorkControl stopAtOnce({}, stopped.get_token());
    std::stop_source stopLater;
    const WorkControl stopAtFirstReport(
        [&stopLater](std::int64_t, std::int64_t) { stopLater.request_stop(); },
        stopLater.get_token());

    MemoryPicture picture(600, 500, 9);
    const MemoryPicture cover = picture;
    EXPECT_THROW(SealFile(picture.Rows(), InputOf("x", bytes), "password", stopAtOnce),
                 WorkStopped);
    EXPECT_EQ(picture.Bytes(), cover.Bytes()) << "stopped before the key derivation";
    EXPECT_THROW(
        SealFileWithKeys(picture.Rows(), InputOf("x", bytes), kSalt, keys, stopAtFirstReport),
        WorkStopped);

    SealFileWithKeys(picture.Rows(), InputOf("x", bytes), kSalt, keys);
    EXPECT_THROW(OpenSealedFile(picture.View(), "password", stopAtOnce), WorkStopped);
    std::stop_source openLater;
    const WorkControl stopOpenAtFirstReport(
        [&openLater](std::int64_t, std::int64_t) { openLater.request_stop(); },
        openLater.get_token());
    EXPECT_THROW(OpenSealedFileWithKeys(picture.View(), keys, stopOpenAtFirstReport), WorkStopped);
    EXPECT_TRUE(OpenSealedFileWithKeys(picture.View(), keys));
}

TEST(SealedContainer, ChangesOnlyCarriedSamplesAndEachByOneStepEitherWay) {
    // A cover with many samples at 0 and 255, where a step must go inward.
    MemoryPicture picture(200, 150, 5);
    std::mt19937 generator(6);
    for (int k = 0; k < 200 * 150; ++k) {
        const std::uint32_t pick = generator() % 4;
        if (pick == 0) picture.SetColour(k, 0x000000);
        if (pick == 1) picture.SetColour(k, 0xFFFFFF);
    }
    const MemoryPicture cover = picture;
    const SealedKeys keys = FixedKeys(3);
    const auto bytes = SeededBytes(5000, 7);
    SealFileWithKeys(picture.Rows(), InputOf("steps", bytes), kSalt, keys);

    std::vector<bool> carried(SampleCount(200, 150), false);
    for (const std::uint64_t s : CarriedSamples(picture, keys, bytes.size())) carried[s] = true;
    // Replacement would take every even value up and every odd one down; matching goes either
    // way from both.
    int alongParity = 0, againstParity = 0;
    for (std::uint64_t s = 0; s < carried.size(); ++s) {
        const int before = *SampleByte(const_cast<MemoryPicture&>(cover).Rows(), s);
        const int after = Sample(picture, s);
        if (!carried[s]) {
            ASSERT_EQ(before, after) << "sample " << s << " carries nothing";
            continue;
        }
        ASSERT_LE(std::abs(after - before), 1) << "sample " << s;
        if (before == 0 || before == 255 || before == after) continue;
        const bool replacementWay = (before % 2 == 0) == (after > before);
        alongParity += replacementWay;
        againstParity += !replacementWay;
    }
    const int moved = alongParity + againstParity;
    ASSERT_GT(moved, 5000);
    EXPECT_GT(alongParity, moved * 45 / 100);
    EXPECT_GT(againstParity, moved * 45 / 100);
}

TEST(SealedContainer, AnyChangedCarriedBitAndAnyOtherKeyFindNothing) {
    MemoryPicture picture(500, 400, 8);
    const SealedKeys keys = FixedKeys(4);
    const auto bytes = SeededBytes(70000, 9);  // two file messages
    SealFileWithKeys(picture.Rows(), InputOf("tamper.bin", bytes), kSalt, keys);
    const auto carried = CarriedSamples(picture, keys, bytes.size());
    // Stream header, first message, first file message, second message, the very last bit.
    const std::uint64_t streamBit0 = 128;
    for (const std::uint64_t index :
         {streamBit0, streamBit0 + 8 * 24 + 3, streamBit0 + 8 * 318 + 100,
          streamBit0 + 8 * (318 + 65553) + 9, static_cast<std::uint64_t>(carried.size() - 1)}) {
        SCOPED_TRACE(index);
        MemoryPicture changed = picture;
        Sample(changed, carried[index]) ^= 1;
        EXPECT_FALSE(OpenSealedFileWithKeys(changed.View(), keys));
    }
    SealedKeys otherEncryption = keys;
    otherEncryption.Encryption[31] ^= 0x80;
    EXPECT_FALSE(OpenSealedFileWithKeys(picture.View(), otherEncryption));
    SealedKeys otherPosition = keys;
    otherPosition.Position[0] ^= 1;
    EXPECT_FALSE(OpenSealedFileWithKeys(picture.View(), otherPosition));
    EXPECT_TRUE(OpenSealedFileWithKeys(picture.View(), keys));
}

TEST(SealedContainer, APictureTooSmallForAnEmptyFileHoldsNone) {
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 1}, {10, 4}, {30, 30}}) {
        MemoryPicture picture(width, height, 10);
        EXPECT_LT(SealedCapacity(width, height), 0);
        EXPECT_FALSE(OpenSealedFileWithKeys(picture.View(), FixedKeys(5)));
        EXPECT_FALSE(OpenSealedFile(picture.View(), "password"));  // no key derivation needed
        const std::vector<std::uint8_t> none;
        EXPECT_THROW(SealFileWithKeys(picture.Rows(), InputOf("", none), kSalt, FixedKeys(5)),
                     std::invalid_argument);
    }
}

// The password path, with the real Argon2id parameters: one hide and three opens.
TEST(SealedContainer, OnlyTheRightPasswordOpensAndASaltIsNeverReused) {
    MemoryPicture first(120, 100, 11);
    MemoryPicture second = first;
    const MemoryPicture cover = first;
    const auto bytes = SeededBytes(3000, 12);
    const std::string password = "pässwörd";
    SealFile(first.Rows(), InputOf("secret.txt", bytes), password);
    // A fresh salt per hide: no two sealed pictures of the same file and password agree.
    const SealedKeys keys = FixedKeys(6);
    SealFileWithKeys(second.Rows(), InputOf("secret.txt", bytes), RandomSealedSalt(), keys);
    EXPECT_NE(ReadSealedSalt(first.View()), ReadSealedSalt(second.View()));

    const auto found = OpenSealedFile(first.View(), password);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Bytes, bytes);
    EXPECT_EQ(found->Info.Name, "secret.txt");
    EXPECT_FALSE(OpenSealedFile(first.View(), "passwörd"));
    EXPECT_FALSE(OpenSealedFile(cover.View(), password));
}

}  // namespace
}  // namespace lumvault
