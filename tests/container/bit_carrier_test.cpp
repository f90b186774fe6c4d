// SPDX-License-Identifier: GPL-2.0-or-later
// The pixel bit carrier: the bit mapping of one pixel, the walks over a padded picture in memory,
// round trips under every permutation seed, the capacity rule and the packed seed.
#include "container/bit_carrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "tests/container/memory_picture.h"

namespace lumvault {
namespace {

using test::kKeptBits;
using test::MemoryPicture;
using test::SpreadBits;

constexpr BitSeed kIdentity = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr BitSeed kReversed = {7, 6, 5, 4, 3, 2, 1, 0};

struct PixelCase {
    BitSeed Seed;
    std::uint8_t Byte;
    std::uint32_t Before;
    std::uint32_t After;
};

// Red takes the places 0..2, green 3..5, blue 6..7.
const PixelCase kPixelCases[] = {
    {kIdentity, 0xA5, 0x00000000, 0x00020405}, {kIdentity, 0xA5, 0x00FFFFFF, 0x00FEFCFD},
    {kIdentity, 0xFF, 0x00123456, 0x00133757}, {kIdentity, 0x00, 0x00FFFFFF, 0x00FCF8F8},
    {kReversed, 0x01, 0x00000000, 0x00020000}, {kReversed, 0x80, 0x00000000, 0x00000001},
    {kReversed, 0xC0, 0x00000000, 0x00000003},
};

TEST(BitCarrier, MergeBitsIntoPixelKnownAnswers) {
    for (const auto& c : kPixelCases) {
        const auto bits = SpreadBits(c.Byte, c.Seed);
        EXPECT_EQ(MergeBitsIntoPixel(c.Before, bits.data()), c.After)
            << "byte " << int{c.Byte} << " into " << std::hex << c.Before;
    }
}

TEST(BitCarrier, MergeUsesOnlyTheLowestBitOfEachEntryAndKeepsTheTopByte) {
    const std::uint8_t bits[8] = {0xFF, 0xFE, 0x03, 0x02, 0x81, 0x80, 0x11, 0x10};
    // Places 0, 2, 4, 6 set; 1, 3, 5, 7 clear.
    EXPECT_EQ(MergeBitsIntoPixel(0xAB000000u, bits), 0xAB010205u);
    EXPECT_EQ(MergeBitsIntoPixel(0xFFFFFFFFu, bits), 0xFFFDFAFDu);
}

TEST(BitCarrier, EmbedContainerGivesTheKnownColours) {
    for (const auto& c : kPixelCases) {
        MemoryPicture picture(3, 2, 1);
        picture.Fill(c.Before);
        EXPECT_EQ(EmbedContainer(picture.Rows(), &c.Byte, 1, c.Seed), 1);
        EXPECT_EQ(picture.Colour(0), c.After);
        EXPECT_EQ(picture.Colour(1), c.Before);
        const auto extracted = ExtractContainer(picture.View(), c.Seed);
        ASSERT_EQ(extracted.size(), 6u);
        EXPECT_EQ(extracted[0], c.Byte);
    }
}

TEST(BitCarrier, RepeatedSeedEntryLosesTheBitsItLeavesOut) {
    // Bit 7 travels nowhere and comes back 0; bit 0 travels twice.
    const BitSeed seed = {0, 0, 1, 2, 3, 4, 5, 6};
    const struct {
        std::uint8_t In, Out;
    } cases[] = {{0xFF, 0x7F}, {0x80, 0x00}, {0x01, 0x01}, {0x7E, 0x7E}, {0xAA, 0x2A}};
    for (const auto& c : cases) {
        MemoryPicture picture(2, 2, 2);
        EmbedContainer(picture.Rows(), &c.In, 1, seed);
        EXPECT_EQ(ExtractContainer(picture.View(), seed)[0], c.Out) << "byte " << int{c.In};
    }
}

// A foreign picture may hold different bits in two places that name the same bit: they are read
// in place order, so the later place decides.
TEST(BitCarrier, WhenPlacesNameOneBitTheLaterPlaceDecides) {
    const BitSeed seed = {0, 0, 1, 2, 3, 4, 5, 6};
    MemoryPicture picture(2, 1, 4);
    picture.SetColour(0, 0x00000001);  // place 0 set, place 1 clear
    picture.SetColour(1, 0x00000002);  // place 0 clear, place 1 set
    const auto extracted = ExtractContainer(picture.View(), seed);
    EXPECT_EQ(extracted[0], 0x00);
    EXPECT_EQ(extracted[1], 0x01);
}

TEST(BitCarrier, SeedEntriesFromEightUpCarryZeroAndAreIgnoredWhenReading) {
    const BitSeed seed = {0, 1, 2, 3, 4, 5, 6, 200};
    MemoryPicture picture(4, 4, 3);
    const std::uint8_t bytes[2] = {0xFF, 0x80};
    EmbedContainer(picture.Rows(), bytes, 2, seed);
    EXPECT_EQ(picture.Colour(0) & 0x00020000u, 0u);  // place 7 carries 0
    const auto extracted = ExtractContainer(picture.View(), seed);
    ASSERT_EQ(extracted.size(), 16u);
    EXPECT_EQ(extracted[0], 0x7F);
    EXPECT_EQ(extracted[1], 0x00);
}

// Every written pixel must equal the one-pixel merge of its own byte (which pins the walk order
// rows first, then columns), every later pixel and every padding byte must stay as it was.
TEST(BitCarrier, EmbedWalksRowsThenColumnsAndStopsAfterTheLastByte) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7},
                                     std::size_t{13}, std::size_t{14}, std::size_t{34}}) {
        SCOPED_TRACE(length);
        MemoryPicture picture(7, 5, 11);
        const MemoryPicture original = picture;
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
        EXPECT_EQ(EmbedContainer(picture.Rows(), bytes.data(), length, DefaultBitSeed),
                  static_cast<std::int64_t>(length));
        for (int k = 0; k < 35; ++k) {
            if (static_cast<std::size_t>(k) < length) {
                const auto bits = SpreadBits(bytes[k], DefaultBitSeed);
                EXPECT_EQ(picture.Colour(k), MergeBitsIntoPixel(original.Colour(k), bits.data()))
                    << "pixel " << k;
            } else {
                EXPECT_EQ(picture.Colour(k), original.Colour(k)) << "pixel " << k;
            }
        }
        EXPECT_TRUE(picture.PaddingUntouched());
        const auto extracted = ExtractContainer(picture.View(), DefaultBitSeed);
        ASSERT_EQ(extracted.size(), 35u);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), extracted.begin()));
    }
}

TEST(BitCarrier, ExtractReadsEveryPixelAndLeavesThePictureAlone) {
    MemoryPicture picture(9, 4, 12);
    const auto before = picture.Bytes();
    const auto extracted = ExtractContainer(picture.View(), DefaultBitSeed);
    EXPECT_EQ(extracted.size(), 36u);
    EXPECT_EQ(picture.Bytes(), before);
    // A pixel's byte depends only on its own low bits.
    for (int k = 0; k < 36; ++k) {
        MemoryPicture single(1, 1, 0);
        single.SetColour(0, picture.Colour(k));
        EXPECT_EQ(ExtractContainer(single.View(), DefaultBitSeed)[0], extracted[k]) << k;
    }
}

TEST(BitCarrier, ProgressIsReportedOncePerRow) {
    MemoryPicture picture(4, 3, 13);
    std::vector<std::pair<int, int>> calls;
    const WorkControl progress([&](std::int64_t done, std::int64_t total) {
        calls.emplace_back(static_cast<int>(done), static_cast<int>(total));
    });
    const std::uint8_t bytes[12] = {};
    EmbedContainer(picture.Rows(), bytes, 12, DefaultBitSeed, progress);
    ExtractContainer(picture.View(), DefaultBitSeed, progress);
    const std::vector<std::pair<int, int>> expected = {{1, 3}, {2, 3}, {3, 3},
                                                       {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(calls, expected);
}

// A run of pixels from anywhere in the picture reads the same bytes as the whole walk, within
// a row, across row ends, and up to the last pixel; progress counts the rows the run touches.
TEST(BitCarrier, ExtractingARunMatchesTheWholeWalk) {
    MemoryPicture picture(37, 9, 14);
    const BitSeed seed = {3, 0, 6, 1, 7, 2, 5, 4};
    const auto whole = ExtractContainer(picture.View(), seed);
    struct Run {
        std::size_t First, Count;
        int Rows;
    };
    const Run runs[] = {{0, 24, 1},  {24, 13, 1}, {5, 32, 1},   {30, 10, 2}, {36, 1, 1},
                        {37, 74, 2}, {0, 333, 9}, {24, 309, 9}, {332, 1, 1}, {7, 0, 0}};
    for (const Run& run : runs) {
        SCOPED_TRACE(std::to_string(run.First) + "+" + std::to_string(run.Count));
        std::vector<std::uint8_t> out(run.Count + 1, 0xA5);
        int rows = 0;
        ExtractContainerBytes(picture.View(), seed, run.First, run.Count, out.data(),
                              WorkControl([&](std::int64_t done, std::int64_t total) {
                                  EXPECT_EQ(done, ++rows);
                                  EXPECT_EQ(total, run.Rows);
                              }));
        EXPECT_EQ(rows, run.Rows);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(run.Count),
                               whole.begin() + static_cast<std::ptrdiff_t>(run.First)));
        EXPECT_EQ(out.back(), 0xA5) << "wrote past the run";
    }
}

// Every permutation seed, every byte value, colours from a seeded generator: the byte comes back
// and the bits outside the carrier places keep their values.
TEST(BitCarrier, EveryPermutationSeedCarriesEveryByteValue) {
    const MemoryPicture cover(16, 16, 20240501, 3);
    std::vector<std::uint8_t> bytes(256);
    BitSeed seed = kIdentity;
    int seedIndex = 0;
    do {
        std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(seedIndex));
        MemoryPicture picture = cover;
        EmbedContainer(picture.Rows(), bytes.data(), bytes.size(), seed);
        const auto extracted = ExtractContainer(picture.View(), seed);
        if (extracted != bytes) {
            ADD_FAILURE() << "seed " << int{seed[0]} << int{seed[1]} << int{seed[2]} << int{seed[3]}
                          << int{seed[4]} << int{seed[5]} << int{seed[6]} << int{seed[7]};
            return;
        }
        for (int k = 0; k < 256; ++k) {
            if ((picture.Colour(k) & kKeptBits) != (cover.Colour(k) & kKeptBits)) {
                ADD_FAILURE() << "seed #" << seedIndex << " pixel " << k << " changed a kept bit";
                return;
            }
        }
        ++seedIndex;
    } while (std::next_permutation(seed.begin(), seed.end()));
    EXPECT_EQ(seedIndex, 40320);
}

// A picture description with no pixels (or a width below zero, from a damaged source) is walked
// as empty: nothing written, nothing read, no memory touched.
TEST(BitCarrier, PicturesWithoutPixelsAreWalkedAsEmpty) {
    std::uint8_t untouchable[4] = {1, 2, 3, 4};
    const std::uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    for (const auto& [width, height] :
         {std::pair{-3, 5}, std::pair{0, 5}, std::pair{5, 0}, std::pair{4, -2}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        EXPECT_EQ(EmbedContainer({untouchable, 12, width, height}, bytes, 0, DefaultBitSeed), 0);
        EXPECT_THROW(EmbedContainer({untouchable, 12, width, height}, bytes, 8, DefaultBitSeed),
                     std::invalid_argument);
        EXPECT_TRUE(ExtractContainer({untouchable, 12, width, height}, DefaultBitSeed).empty());
        EXPECT_EQ(untouchable[0], 1);
    }
}

TEST(BitCarrier, CapacityCountsTheHeaderOnBothSides) {
    EXPECT_EQ(HideCapacity(100, 100), 9976);
    EXPECT_TRUE(FileFits(9952, 100, 100));
    EXPECT_FALSE(FileFits(9953, 100, 100));
    EXPECT_FALSE(FileFits(9960, 100, 100));  // L = 9984 > 9976
    for (const auto& [w, h] :
         {std::pair{7, 7}, std::pair{48, 1}, std::pair{640, 480}, std::pair{1, 10000}}) {
        const std::int64_t largest = static_cast<std::int64_t>(w) * h - 48;
        EXPECT_TRUE(FileFits(largest, w, h)) << w << "x" << h;
        EXPECT_FALSE(FileFits(largest + 1, w, h)) << w << "x" << h;
    }
    // An empty file needs 48 pixels; 4 x 5 holds no header at all.
    EXPECT_TRUE(FileFits(0, 6, 8));
    EXPECT_FALSE(FileFits(0, 47, 1));
    EXPECT_FALSE(FileFits(0, 4, 5));
    // Large pictures and files are counted at full width.
    EXPECT_EQ(HideCapacity(70000, 70000), 4899999976);
    EXPECT_FALSE(FileFits(std::int64_t{1} << 40, 70000, 70000));
}

TEST(BitCarrier, AnEmptyFileWritesExactlyTheHeaderPixels) {
    MemoryPicture picture(7, 7, 21);
    const MemoryPicture original = picture;
    const std::vector<std::uint8_t> header(24, 0x5A);
    EXPECT_EQ(EmbedContainer(picture.Rows(), header.data(), header.size(), DefaultBitSeed), 24);
    for (int k = 24; k < 49; ++k) EXPECT_EQ(picture.Colour(k), original.Colour(k)) << k;
}

TEST(BitCarrier, SeedPacksLittleEndianEntryZeroLowest) {
    EXPECT_EQ(PackBitSeed(kIdentity), 0x0706050403020100);
    EXPECT_EQ(PackBitSeed(kReversed), 0x0001020304050607);
    EXPECT_EQ(UnpackBitSeed(0x0706050403020100), kIdentity);
    EXPECT_EQ(UnpackBitSeed(-1), (BitSeed{255, 255, 255, 255, 255, 255, 255, 255}));
    const BitSeed high = {1, 2, 3, 4, 5, 6, 7, 0x80};
    EXPECT_LT(PackBitSeed(high), 0);
    EXPECT_EQ(UnpackBitSeed(PackBitSeed(high)), high);
    EXPECT_EQ(UnpackBitSeed(PackBitSeed(DefaultBitSeed)), DefaultBitSeed);
}

TEST(BitCarrier, PermutationCheck) {
    EXPECT_TRUE(IsPermutation(kIdentity));
    EXPECT_TRUE(IsPermutation(kReversed));
    EXPECT_TRUE(IsPermutation(DefaultBitSeed));
    EXPECT_FALSE(IsPermutation({0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(IsPermutation({0, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_FALSE(IsPermutation({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(IsPermutation({}));
}

}  // namespace
}  // namespace lumvault
