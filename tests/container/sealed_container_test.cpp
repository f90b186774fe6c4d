// SPDX-License-Identifier: GPL-2.0-or-later
// Hiding and revealing sealed files in memory pictures: exact round trips, one-step changes
// only, and nothing at all for changed bits, other keys and pictures without a file. Most cases
// use fixed keys, so the Argon2id time is spent only where the password path itself is tested.
#include "container/sealed/sealed_container.h"

#include <gtest/gtest.h>

#include <random>
#include <stop_token>
#include <string>

#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_samples.h"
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

// Samples the version 2 stream of `size` bytes may change: the salt's, the code width's and the
// code's, in that order.
std::vector<std::uint64_t> CarriedSamples(const MemoryPicture& picture, const SealedKeys& keys,
                                          std::uint64_t size) {
    const SealedSaltPositions salt(SampleCount(picture.Width(), picture.Height()));
    const SealedDataPositions data(keys.Position, salt);
    std::vector<std::uint64_t> samples;
    for (int j = 0; j < kSealedSaltBits; ++j) samples.push_back(salt[j]);
    const std::uint64_t bits = 8 * SealedStreamBytes(size);
    const std::uint64_t used = kRateFieldSamples + bits * CodeWidth(bits, data.Bits());
    for (std::uint64_t i = 0; i < used; ++i) samples.push_back(data(i));
    return samples;
}

std::uint8_t& Sample(MemoryPicture& picture, std::uint64_t sample) {
    return *SampleByte(picture.Rows(), sample);
}

std::size_t ChangedSamples(const MemoryPicture& a, const MemoryPicture& b) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.Bytes().size(); ++i) changed += a.Bytes()[i] != b.Bytes()[i];
    return changed;
}

// Both versions carry every size across the message boundaries; the second version is the one
// written, the first is still read.
TEST(SealedContainer, RoundTripsEveryMessageBoundaryInBothVersions) {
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
        MemoryPicture adaptive(900, 900, static_cast<std::uint32_t>(c.size));
        MemoryPicture scattered = adaptive;
        const MemoryPicture cover = adaptive;
        const auto bytes = SeededBytes(c.size, static_cast<std::uint32_t>(c.size) + 1);
        const SealedInput input = InputOf(c.name, bytes, c.seconds, c.nanoseconds);
        std::int64_t lastDone = 0, lastTotal = 0;
        SealFileWithKeys(adaptive.Rows(), input, kSalt, keys,
                         WorkControl([&](std::int64_t done, std::int64_t total) {
                             EXPECT_GT(done, lastDone);
                             lastDone = done;
                             lastTotal = total;
                         }));
        EXPECT_EQ(lastDone, lastTotal);
        SealScatteredFileWithKeys(scattered.Rows(), input, kSalt, keys);

        for (const MemoryPicture* picture : {&adaptive, &scattered}) {
            EXPECT_TRUE(picture->PaddingUntouched());
            EXPECT_EQ(ReadSealedSalt(picture->View()), kSalt);
            const auto found = OpenSealedFileWithKeys(picture->View(), keys);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->Bytes, bytes);
            EXPECT_EQ(found->Info.Name, c.name);
            EXPECT_EQ(found->Info.Size, c.size);
            EXPECT_EQ(found->Info.ModifiedSeconds, c.seconds);
            EXPECT_EQ(found->Info.ModifiedNanoseconds, c.nanoseconds);
        }
        EXPECT_FALSE(OpenSealedFileWithKeys(cover.View(), keys));
        // The syndrome code changes far fewer samples than one bit a sample does.
        EXPECT_LT(ChangedSamples(cover, adaptive), ChangedSamples(cover, scattered));
    }
}

TEST(SealedContainer, FillsThePictureToItsLargestRoomAndRefusesOneByteMore) {
    MemoryPicture picture(81, 67, 3);
    const SealedRooms rooms = SealedRoomsOf(picture.View());
    ASSERT_GT(rooms.Safe, 0);
    ASSERT_GT(rooms.Largest, rooms.Safe);
    const auto capacity = static_cast<std::size_t>(rooms.Largest);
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
// in the picture changed yet), or between segments and messages.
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

    MemoryPicture picture(1000, 800, 9);
    const MemoryPicture cover = picture;
    EXPECT_THROW(SealFile(picture.Rows(), InputOf("x", bytes), "password", stopAtOnce),
                 WorkStopped);
    EXPECT_EQ(picture.Bytes(), cover.Bytes()) << "stopped before the key derivation";
    EXPECT_THROW(
        SealFileWithKeys(picture.Rows(), InputOf("x", bytes), kSalt, keys, stopAtFirstReport),
        WorkStopped);

    picture = cover;
    SealFileWithKeys(picture.Rows(), InputOf("x", bytes), kSalt, keys);
    EXPECT_THROW(OpenSealedFile(picture.View(), "password", stopAtOnce), WorkStopped);
    std::stop_source openLater;
    const WorkControl stopOpenAtFirstReport(
        [&openLater](std::int64_t, std::int64_t) { openLater.request_stop(); },
        openLater.get_token());
    EXPECT_THROW(OpenSealedFileWithKeys(picture.View(), keys, stopOpenAtFirstReport), WorkStopped);
    EXPECT_TRUE(OpenSealedFileWithKeys(picture.View(), keys));
}

// Only the samples the format may use change, each by one step, up or down at random (inward at
// 0 and 255); a clipped white or black area keeps every sample.
TEST(SealedContainer, ChangesOnlyUsableSamplesByOneStepAndNeverAClippedArea) {
    MemoryPicture picture(200, 150, 5);
    std::mt19937 generator(6);
    for (int k = 0; k < 200 * 150; ++k) {
        const std::uint32_t pick = generator() % 8;
        if (pick == 0) picture.SetColour(k, 0x000000);
        if (pick == 1) picture.SetColour(k, 0xFFFFFF);
    }
    // A clipped sky across the top rows and a black shadow in a corner.
    for (int k = 0; k < 200 * 30; ++k) picture.SetColour(k, 0xFFFFFF);
    for (int y = 120; y < 150; ++y) {
        for (int x = 0; x < 40; ++x) picture.SetColour(y * 200 + x, 0x000000);
    }
    const MemoryPicture cover = picture;
    const SealedKeys keys = FixedKeys(3);
    const auto bytes = SeededBytes(3000, 7);
    SealFileWithKeys(picture.Rows(), InputOf("steps", bytes), kSalt, keys);
    ASSERT_TRUE(OpenSealedFileWithKeys(picture.View(), keys));

    // The salt given here is not fitted to the picture, so its samples may have to move.
    std::vector<bool> usable(SampleCount(200, 150), false), salt(usable.size(), false);
    const auto carried = CarriedSamples(picture, keys, bytes.size());
    for (std::size_t i = 0; i < carried.size(); ++i) {
        usable[carried[i]] = true;
        salt[carried[i]] = i < kSealedSaltBits;
    }
    const auto inClippedArea = [](std::uint64_t s) {
        const auto k = static_cast<int>(s / 3), x = k % 200, y = k / 200;
        return (y > 0 && y < 29) || (y > 120 && x > 0 && x < 39);
    };
    int alongParity = 0, againstParity = 0;
    for (std::uint64_t s = 0; s < usable.size(); ++s) {
        const int before = *SampleByte(const_cast<MemoryPicture&>(cover).Rows(), s);
        const int after = Sample(picture, s);
        if (!usable[s] || (inClippedArea(s) && !salt[s])) {
            ASSERT_EQ(before, after) << "sample " << s;
            continue;
        }
        ASSERT_LE(std::abs(after - before), 1) << "sample " << s;
        if (before == 0 || before == 255 || before == after) continue;
        // Replacement would take every even value up and every odd one down.
        const bool replacementWay = (before % 2 == 0) == (after > before);
        alongParity += replacementWay;
        againstParity += !replacementWay;
    }
    const int moved = alongParity + againstParity;
    ASSERT_GT(moved, 1000);
    EXPECT_GT(alongParity, moved * 40 / 100);
    EXPECT_GT(againstParity, moved * 40 / 100);
}

// A grey picture is carried one sample a pixel and stays grey; a colour picture with a single
// coloured pixel stays a colour picture, so the reader counts its samples as the hider did.
TEST(SealedContainer, GreyStaysGreyAndColourStaysColour) {
    MemoryPicture grey(300, 200, 12);
    for (int k = 0; k < 300 * 200; ++k) {
        const std::uint32_t level = grey.Colour(k) & 0xFF;
        grey.SetColour(k, level * 0x010101u);
    }
    MemoryPicture nearlyGrey = grey;
    nearlyGrey.SetColour(777, (grey.Colour(777) & 0xFF) * 0x010101u ^ 0x000100u);
    const SealedKeys keys = FixedKeys(7);
    const auto bytes = SeededBytes(2000, 13);
    for (MemoryPicture* picture : {&grey, &nearlyGrey}) {
        const bool wasGrey = IsAllGrey(picture->View());
        SealFileWithKeys(picture->Rows(), InputOf("grey.txt", bytes), kSalt, keys);
        EXPECT_EQ(IsAllGrey(picture->View()), wasGrey);
        const auto found = OpenSealedFileWithKeys(picture->View(), keys);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Bytes, bytes);
    }
    // One sample a pixel: a grey picture has a third of the colour picture's room.
    EXPECT_LT(SealedRoomsOf(grey.View()).Largest, SealedRoomsOf(nearlyGrey.View()).Largest / 2);
}

TEST(SealedContainer, AnyChangedCodedBitAndAnyOtherKeyFindNothing) {
    MemoryPicture picture(1000, 700, 8);
    const SealedKeys keys = FixedKeys(4);
    const auto bytes = SeededBytes(70000, 9);  // two file messages
    SealFileWithKeys(picture.Rows(), InputOf("tamper.bin", bytes), kSalt, keys);
    const SealedSaltPositions salt(SampleCount(1000, 700));
    const SealedDataPositions data(keys.Position, salt);
    const std::uint64_t bits = 8 * SealedStreamBytes(bytes.size());
    const std::uint64_t width = CodeWidth(bits, data.Bits());
    // The code's width, the stream header, the first message, the second file message, the
    // very last coded sample.
    for (const std::uint64_t index :
         {std::uint64_t{5}, kRateFieldSamples, kRateFieldSamples + width * (8 * 24 + 3),
          kRateFieldSamples + width * 8 * (318 + 65553 + 9),
          kRateFieldSamples + width * bits - 1}) {
        SCOPED_TRACE(index);
        MemoryPicture changed = picture;
        Sample(changed, data(index)) ^= 1;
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
        EXPECT_LT(SealedRoomsOf(picture.View()).Largest, 0);
        EXPECT_FALSE(SealedMayHold(picture.View()));
        EXPECT_FALSE(OpenSealedFileWithKeys(picture.View(), FixedKeys(5)));
        EXPECT_FALSE(OpenSealedFile(picture.View(), "password"));  // no key derivation needed
        const std::vector<std::uint8_t> none;
        EXPECT_THROW(SealFileWithKeys(picture.Rows(), InputOf("", none), kSalt, FixedKeys(5)),
                     std::invalid_argument);
    }
}

// The password path, with the real Argon2id parameters: two hides and four opens.
TEST(SealedContainer, OnlyTheRightPasswordOpensEitherVersionAndASaltIsNeverReused) {
    MemoryPicture first(200, 150, 11);
    MemoryPicture second = first;
    MemoryPicture scattered = first;
    const MemoryPicture cover = first;
    const auto bytes = SeededBytes(3000, 12);
    const std::string password = "pässwörd";
    SealFile(first.Rows(), InputOf("secret.txt", bytes), password);
    SealFile(second.Rows(), InputOf("secret.txt", bytes), password);
    // A fresh salt per hide: no two sealed pictures of the same file and password agree.
    EXPECT_NE(ReadSealedSalt(first.View()), ReadSealedSalt(second.View()));
    // A picture of the first version opens from its password as well.
    const SealedSalt salt = ReadSealedSalt(first.View());
    SealScatteredFileWithKeys(scattered.Rows(), InputOf("secret.txt", bytes), salt,
                              DeriveSealedKeys(password, salt));

    for (const MemoryPicture* picture : {&first, &scattered}) {
        const auto found = OpenSealedFile(picture->View(), password);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Bytes, bytes);
        EXPECT_EQ(found->Info.Name, "secret.txt");
    }
    EXPECT_FALSE(OpenSealedFile(first.View(), "passwörd"));
    EXPECT_FALSE(OpenSealedFile(cover.View(), password));
}

// The salt keeps the cover's bit where its sample must not change: a picture that is mostly a
// clipped white sky comes out of a real hide with the sky untouched.
TEST(SealedContainer, AClippedSkyKeepsEverySampleThroughARealHide) {
    MemoryPicture picture(160, 120, 14);
    for (int k = 0; k < 160 * 90; ++k) picture.SetColour(k, 0xFFFFFF);
    const MemoryPicture cover = picture;
    const auto bytes = SeededBytes(300, 15);
    SealFile(picture.Rows(), InputOf("sky.txt", bytes), "password");
    for (int y = 1; y < 89; ++y) {
        for (int x = 1; x < 159; ++x)
            ASSERT_EQ(picture.Colour(y * 160 + x), 0xFFFFFFu) << x << "," << y;
    }
    const auto found = OpenSealedFile(picture.View(), "password");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Bytes, bytes);
}

// Up to its largest room a mostly clipped picture still takes a file: where the code finds no
// answer around the clipped samples, it changes the fewest of them it must.
TEST(SealedContainer, AMostlyClippedPictureTakesItsLargestFileChangingFewClippedSamples) {
    MemoryPicture picture(200, 160, 16);
    for (int k = 0; k < 200 * 110; ++k) picture.SetColour(k, 0xFFFFFF);
    const MemoryPicture cover = picture;
    const SealedRooms rooms = SealedRoomsOf(picture.View());
    ASSERT_GT(rooms.Largest, 0);
    const auto bytes = SeededBytes(static_cast<std::size_t>(rooms.Largest), 17);
    const SealedKeys keys = FixedKeys(8);
    SealFileWithKeys(picture.Rows(), InputOf("full.bin", bytes), kSalt, keys);
    const auto found = OpenSealedFileWithKeys(picture.View(), keys);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Bytes, bytes);
    std::size_t inSky = 0, elsewhere = 0;
    for (int k = 0; k < 200 * 160; ++k) {
        const bool changed = picture.Colour(k) != cover.Colour(k);
        (k < 200 * 109 ? inSky : elsewhere) += changed ? 1 : 0;
    }
    EXPECT_LT(inSky * 20, elsewhere) << inSky << " in the sky, " << elsewhere << " elsewhere";
}

}  // namespace
}  // namespace lumvault
