// SPDX-License-Identifier: GPL-2.0-or-later
// The sealed container in JPEG coefficients held in memory: exact round trips over grey and
// subsampled colour components, changes of one step in AC coefficients only, wet coefficients
// left alone, and nothing at all for other keys, a plain photo and a picture's stream.
#include "container/sealed/sealed_jpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "container/sealed/sealed_carrier.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::SeededBytes;

SealedKeys FixedKeys(std::uint8_t seed) {
    SealedKeys keys;
    for (std::size_t i = 0; i < 32; ++i) {
        keys.Encryption[i] = static_cast<std::uint8_t>(seed + i);
        keys.Position[i] = static_cast<std::uint8_t>(seed * 7 + 3 * i);
    }
    return keys;
}

constexpr SealedSalt kSalt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// A photo's coefficients in small: component sizes in blocks, AC values falling off with
// frequency like a camera's, the top left quarter of the first component flat (no AC at all,
// so wet where a block's neighbours are flat too), and a few coefficients at the largest magnitude
// a JPEG codes.
class MemoryJpeg {
  public:
    MemoryJpeg(std::initializer_list<std::pair<int, int>> blocks, unsigned seed) {
        std::mt19937 random(seed);
        for (const auto& [w, h] : blocks) {
            std::vector<std::int16_t> coefficients(static_cast<std::size_t>(w) * h * 64);
            for (std::size_t j = 0; j < coefficients.size(); ++j) {
                const int k = static_cast<int>(j % 64);
                const double scale = k == 0 ? 60.0 : 6.0 / (1 + (k / 8) + (k % 8));
                std::exponential_distribution<double> size(1.0 / scale);
                const int value =
                    static_cast<int>(std::lround(size(random))) * ((random() & 1) != 0 ? 1 : -1);
                coefficients[j] = static_cast<std::int16_t>(value);
            }
            values_.push_back(std::move(coefficients));
            sizes_.emplace_back(w, h);
        }
        auto& first = values_[0];
        const auto [w, h] = sizes_[0];
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                std::fill_n(first.begin() + (static_cast<std::ptrdiff_t>(y) * w + x) * 64 + 1, 63,
                            0);
            }
        }
        if (w * h >= 2) {
            first[static_cast<std::size_t>(w * h - 1) * 64 + 1] = kLargestAc;
            first[static_cast<std::size_t>(w * h - 2) * 64 + 2] = -kLargestAc;
        }
        Bind();
    }
    MemoryJpeg(const MemoryJpeg& other) : values_(other.values_), sizes_(other.sizes_) { Bind(); }
    MemoryJpeg& operator=(const MemoryJpeg&) = delete;

    std::span<const CoefficientPlane> Planes() const { return planes_; }
    const std::vector<std::int16_t>& Values(std::size_t plane) const { return values_[plane]; }
    std::size_t PlaneCount() const { return values_.size(); }

  private:
    void Bind() {
        planes_.clear();
        for (std::size_t c = 0; c < values_.size(); ++c) {
            CoefficientPlane plane;
            plane.Coefficients = values_[c];
            plane.WidthInBlocks = sizes_[c].first;
            plane.HeightInBlocks = sizes_[c].second;
            for (int k = 0; k < 64; ++k) {
                plane.Quant[static_cast<std::size_t>(k)] =
                    static_cast<std::uint16_t>(2 + k / 4 + 3 * static_cast<int>(c));
            }
            planes_.push_back(plane);
        }
    }

    std::vector<std::vector<std::int16_t>> values_;
    std::vector<std::pair<int, int>> sizes_;
    std::vector<CoefficientPlane> planes_;
};

MemoryJpeg Colour420() {
    return MemoryJpeg({{40, 30}, {20, 15}, {20, 15}}, 7);
}

SealedInput InputOf(const std::vector<std::uint8_t>& bytes) {
    return SealedInput{"report.pdf", 1700000000, 5, bytes};
}

struct Changes {
    std::size_t Ac = 0;
    std::size_t Dc = 0;
    std::size_t Flat = 0;      // in blocks whose whole neighbourhood is flat
    int Largest = 0;           // the largest change of a single coefficient
    int LargestMagnitude = 0;  // the largest magnitude after
};

Changes ChangesBetween(const MemoryJpeg& cover, const MemoryJpeg& stego) {
    Changes changes;
    for (std::size_t c = 0; c < cover.PlaneCount(); ++c) {
        const CoefficientPlane& plane = cover.Planes()[c];
        for (std::size_t j = 0; j < cover.Values(c).size(); ++j) {
            const int before = cover.Values(c)[j];
            const int after = stego.Values(c)[j];
            changes.LargestMagnitude = std::max(changes.LargestMagnitude, std::abs(after));
            if (before == after) continue;
            changes.Largest = std::max(changes.Largest, std::abs(after - before));
            (j % 64 == 0 ? changes.Dc : changes.Ac) += 1;
            const std::size_t block = j / 64;
            const int x = static_cast<int>(block % static_cast<std::size_t>(plane.WidthInBlocks));
            const int y = static_cast<int>(block / static_cast<std::size_t>(plane.WidthInBlocks));
            if (c == 0 && x < plane.WidthInBlocks / 2 - 1 && y < plane.HeightInBlocks / 2 - 1) {
                ++changes.Flat;
            }
        }
    }
    return changes;
}

TEST(SealedJpeg, RoundTripsInGreyAndSubsampledColour) {
    const SealedKeys keys = FixedKeys(2);
    struct Case {
        const char* name;
        MemoryJpeg cover;
        std::size_t size;
    };
    const Case cases[] = {
        {"grey", MemoryJpeg({{48, 36}}, 3), 300},
        {"colour 4:2:0", Colour420(), 400},
        {"colour 4:4:4", MemoryJpeg({{24, 18}, {24, 18}, {24, 18}}, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = SeededBytes(c.size, 11);
        const SealedRooms rooms = SealedJpegRoomsOf(c.cover.Planes());
        ASSERT_LE(c.size, static_cast<std::size_t>(rooms.Largest));
        MemoryJpeg stego(c.cover);
        // The salt the photo holds already, so that every change is the stream's (a fresh salt
        // keeps the held bits where coefficients are wet).
        const SealedSalt salt = ReadSealedJpegSalt(c.cover.Planes());
        SealJpegFileWithKeys(stego.Planes(), InputOf(bytes), salt, keys);
        EXPECT_EQ(ReadSealedJpegSalt(stego.Planes()), salt);
        const auto opened = OpenSealedJpegFileWithKeys(stego.Planes(), keys);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->Bytes, bytes);
        EXPECT_EQ(opened->Info.Name, "report.pdf");
        EXPECT_EQ(opened->Info.ModifiedNanoseconds, 5u);

        const Changes changes = ChangesBetween(c.cover, stego);
        EXPECT_GT(changes.Ac, 0u);
        EXPECT_EQ(changes.Dc, 0u);
        EXPECT_EQ(changes.Flat, 0u);
        EXPECT_EQ(changes.Largest, 1);
        EXPECT_LE(changes.LargestMagnitude, kLargestAc);
    }
}

// The password path itself, once: a fresh salt, Argon2id, the same file back.
TEST(SealedJpeg, SealsAndOpensUnderAPassword) {
    MemoryJpeg stego = Colour420();
    const std::vector<std::uint8_t> bytes = SeededBytes(200, 4);
    SealJpegFile(stego.Planes(), InputOf(bytes), "correct horse");
    const auto opened = OpenSealedJpegFile(stego.Planes(), "correct horse");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Bytes, bytes);
    EXPECT_FALSE(OpenSealedJpegFile(stego.Planes(), "correct horse "));
}

TEST(SealedJpeg, OtherKeysAPlainPhotoAndAChangedCoefficientOpenNothing) {
    const SealedKeys keys = FixedKeys(3);
    const MemoryJpeg plain = Colour420();
    MemoryJpeg stego(plain);
    SealJpegFileWithKeys(stego.Planes(), InputOf(SeededBytes(300, 1)), kSalt, keys);
    EXPECT_FALSE(OpenSealedJpegFileWithKeys(plain.Planes(), keys));
    EXPECT_FALSE(OpenSealedJpegFileWithKeys(stego.Planes(), FixedKeys(4)));
    // Every carried coefficient matters: change them one by one at a few places.
    const SealedSaltPositions salt(JpegSamples(stego.Planes()).Count());
    const SealedDataPositions data(keys.Position, salt);
    for (const std::uint64_t bit : {std::uint64_t{0}, std::uint64_t{600}, std::uint64_t{5000}}) {
        MemoryJpeg changed(stego);
        std::ptrdiff_t where = 0;
        std::uint8_t held = 0;
        const std::uint64_t sample = data(bit);
        const JpegSamples samples(changed.Planes());
        samples.Locate(&sample, 1, &where, &held);
        Coins coins;
        samples.Step(where, coins);
        EXPECT_FALSE(OpenSealedJpegFileWithKeys(changed.Planes(), keys)) << bit;
    }
}

// The JPEG's stream names its own version: the same samples read as a picture's stream, or a
// picture's read as a JPEG's, give nothing.
TEST(SealedJpeg, VersionsDoNotOpenEachOther) {
    const SealedKeys keys = FixedKeys(5);
    MemoryJpeg stego = Colour420();
    SealJpegFileWithKeys(stego.Planes(), InputOf(SeededBytes(100, 2)), kSalt, keys);
    const JpegSamples samples(stego.Planes());
    const SealedSaltPositions salt(samples.Count());
    const SealedDataPositions positions(keys.Position, salt);
    EXPECT_FALSE(OpenAdaptiveCarrier(samples, positions, keys, kSealedAdaptiveVersion, {}));
    EXPECT_TRUE(OpenAdaptiveCarrier(samples, positions, keys, kSealedJpegVersion, {}));
}

TEST(SealedJpeg, SamplesCountAcCoefficientsInComponentOrder) {
    const MemoryJpeg cover = Colour420();
    const JpegSamples samples(cover.Planes());
    EXPECT_EQ(samples.Count(), (40u * 30 + 2 * 20 * 15) * 63);
    // Sample 63 is block 1's first AC; the second component's first sample its block 0's.
    const std::uint64_t picks[] = {0, 62, 63, 40 * 30 * 63, 40 * 30 * 63 + 64};
    const std::int16_t expected[] = {cover.Values(0)[1], cover.Values(0)[63], cover.Values(0)[65],
                                     cover.Values(1)[1], cover.Values(1)[66]};
    for (std::size_t k = 0; k < std::size(picks); ++k) {
        std::ptrdiff_t where = 0;
        std::uint8_t bit = 0;
        samples.Locate(&picks[k], 1, &where, &bit);
        EXPECT_EQ(bit, static_cast<std::uint8_t>(expected[k] & 1)) << k;
    }
}

TEST(SealedJpeg, StepsStayInsideTheCodedRange) {
    MemoryJpeg cover({{2, 2}}, 1);
    const JpegSamples samples(cover.Planes());
    // Block 3 holds +1023 at its first AC; block 2 -1023 at its second.
    const std::uint64_t top = 3 * 63, bottom = 2 * 63 + 1;
    Coins coins;
    for (int round = 0; round < 20; ++round) {
        for (const std::uint64_t sample : {top, bottom}) {
            std::ptrdiff_t where = 0;
            std::uint8_t bit = 0;
            samples.Locate(&sample, 1, &where, &bit);
            samples.Step(where, coins);
            samples.Step(where, coins);
        }
        EXPECT_LE(std::abs(cover.Values(0)[3 * 64 + 1]), kLargestAc);
        EXPECT_LE(std::abs(cover.Values(0)[2 * 64 + 2]), kLargestAc);
    }
}

TEST(SealedJpeg, RoomsFollowTheNonZeroAcCoefficients) {
    const MemoryJpeg cover = Colour420();
    const SealedRooms rooms = SealedJpegRoomsOf(cover.Planes());
    const auto nonZero = static_cast<double>(CountNonZeroAc(cover.Planes()));
    ASSERT_GT(rooms.Safe, 0);
    EXPECT_LT(rooms.Safe, rooms.Largest);
    EXPECT_LE(8.0 * static_cast<double>(SealedStreamBytes(rooms.Safe)), nonZero * kJpegSafeRate);
    EXPECT_GT(8.0 * static_cast<double>(SealedStreamBytes(rooms.Safe + 1)),
              nonZero * kJpegSafeRate - 8);
    MemoryJpeg stego(cover);
    const auto tooBig = SeededBytes(static_cast<std::size_t>(rooms.Largest) + 1, 3);
    EXPECT_THROW(SealJpegFileWithKeys(stego.Planes(), InputOf(tooBig), kSalt, FixedKeys(1)),
                 std::invalid_argument);
    // The largest file still goes in and comes out.
    const auto largest = SeededBytes(static_cast<std::size_t>(rooms.Largest), 3);
    SealJpegFileWithKeys(stego.Planes(), InputOf(largest), kSalt, FixedKeys(1));
    const auto opened = OpenSealedJpegFileWithKeys(stego.Planes(), FixedKeys(1));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Bytes, largest);
    // Too few coefficients for a salt and a width: no room, and nothing to open.
    const MemoryJpeg tiny({{1, 1}}, 2);
    EXPECT_EQ(SealedJpegRoomsOf(tiny.Planes()).Largest, -1);
    EXPECT_FALSE(SealedJpegMayHold(tiny.Planes()));
    EXPECT_FALSE(OpenSealedJpegFile(tiny.Planes(), "any"));
}

}  // namespace
}  // namespace lumvault
