// SPDX-License-Identifier: GPL-2.0-or-later
// Sample pair analysis (Dumitrescu, Wu and Wang, "Detection of LSB steganography via sample pair
// analysis", 2003) on photo-like covers: it estimates the share of samples whose low bit was
// replaced. Sealed pictures at a tenth of their capacity, written by LSB matching, must look
// like the clean covers, while classic pictures of the same file are found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "container/hidden_file.h"
#include "container/sealed/sealed_container.h"
#include "crypto/cipher_registry.h"
#include "tests/container/memory_picture.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::MemoryPicture;

// A smooth scene of a few soft light sources over a gradient, channels that follow one another
// as in a photo, and sensor noise. The scene spans 20..235 before the noise: a photo's clipped
// highlights and shadows are a case of their own (a step from 255 can only go down).
MemoryPicture PhotoLikeCover(int width, int height, std::uint32_t seed) {
    MemoryPicture picture(width, height, seed, 0);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.6);
    struct Blob {
        double x, y, radius, strength[3];
    };
    std::vector<Blob> blobs(6);
    for (Blob& b : blobs) {
        b.x = unit(generator) * width;
        b.y = unit(generator) * height;
        b.radius = (0.1 + 0.4 * unit(generator)) * width;
        const double level = (unit(generator) < 0.3 ? -1 : 1) * (40 + 80 * unit(generator));
        for (double& s : b.strength) s = level * (0.7 + 0.6 * unit(generator));
    }
    const double gx = unit(generator) * 60, gy = unit(generator) * 60;
    // Each light falls off as a Gaussian, the product of one along x and one along y.
    std::vector<std::vector<double>> alongX(blobs.size()), alongY(blobs.size());
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        const double twoR2 = 2 * blobs[i].radius * blobs[i].radius;
        for (int x = 0; x < width; ++x) {
            alongX[i].push_back(std::exp(-(x - blobs[i].x) * (x - blobs[i].x) / twoR2));
        }
        for (int y = 0; y < height; ++y) {
            alongY[i].push_back(std::exp(-(y - blobs[i].y) * (y - blobs[i].y) / twoR2));
        }
    }
    std::vector<double> scene(3 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                double v = gx * x / width + gy * y / height;
                for (std::size_t i = 0; i < blobs.size(); ++i) {
                    v += blobs[i].strength[c] * alongX[i][static_cast<std::size_t>(x)] *
                         alongY[i][static_cast<std::size_t>(y)];
                }
                scene[3 * (static_cast<std::size_t>(y) * width + x) + c] = v;
            }
        }
    }
    const auto [low, high] = std::minmax_element(scene.begin(), scene.end());
    const double lowest = *low, scale = 215 / std::max(1.0, *high - *low);
    for (int k = 0; k < width * height; ++k) {
        std::uint32_t colour = 0;
        const double shared = noise(generator);  // luminance noise common to the channels
        for (int c = 0; c < 3; ++c) {
            const double v = 20 + (scene[3 * static_cast<std::size_t>(k) + c] - lowest) * scale +
                             shared + 0.6 * noise(generator);
            colour |= static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << (8 * c);
        }
        picture.SetColour(k, colour);
    }
    return picture;
}

// The estimated share of samples with a replaced low bit, over horizontally adjacent samples of
// the same channel.
double SamplePairEstimate(const MemoryPicture& picture, int firstRow, int rows) {
    double x = 0, y = 0, z = 0, w = 0, pairs = 0;
    for (int row = firstRow; row < firstRow + rows; ++row) {
        for (int col = 0; col + 1 < picture.Width(); ++col) {
            const std::uint32_t a = picture.Colour(row * picture.Width() + col);
            const std::uint32_t b = picture.Colour(row * picture.Width() + col + 1);
            for (int c = 0; c < 3; ++c) {
                const int u = (a >> (8 * c)) & 0xFF, v = (b >> (8 * c)) & 0xFF;
                ++pairs;
                if (u == v) {
                    ++z;
                    continue;
                }
                const bool vEven = (v & 1) == 0;
                if ((vEven && u < v) || (!vEven && u > v)) ++x;
                if ((vEven && u > v) || (!vEven && u < v)) {
                    ++y;
                    if (u >> 1 == v >> 1) ++w;  // differ in the low bit only
                }
            }
        }
    }
    // The smaller root of (w + z)/2 p^2 + (2x - pairs) p + (y - x) = 0.
    const double qa = (w + z) / 2, qb = 2 * x - pairs, qc = y - x;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa == 0 || disc < 0) return qc / -qb;
    const double r1 = (-qb + std::sqrt(disc)) / (2 * qa), r2 = (-qb - std::sqrt(disc)) / (2 * qa);
    return std::abs(r1) < std::abs(r2) ? r1 : r2;
}

double SamplePairEstimate(const MemoryPicture& picture) {
    return SamplePairEstimate(picture, 0, picture.Height());
}

// The highest estimate over horizontal bands of the picture: data packed into one region, as
// the classic format packs it from the top, stands out there.
double HighestBandEstimate(const MemoryPicture& picture, int bands) {
    double highest = -1;
    for (int b = 0; b < bands; ++b) {
        const int first = picture.Height() * b / bands, next = picture.Height() * (b + 1) / bands;
        highest = std::max(highest, SamplePairEstimate(picture, first, next - first));
    }
    return highest;
}

TEST(SealedSteganalysis, SamplePairAnalysisFindsClassicButNotSealedPictures) {
    RegisterCatalogue();
    test::TempDir dir;
    constexpr int kWidth = 800, kHeight = 600, kCovers = 10;
    // A tenth of one bit a sample, the same file for both formats.
    const auto size = static_cast<std::size_t>(SealedScatteredCapacity(kWidth, kHeight) / 10);
    const auto file = test::SeededBytes(size, 21);
    const auto path = dir / "file.bin";
    test::WriteFileBytes(path, file);
    TCipherManager manager;
    const PreparedContainer classicBytes = PrepareContainer(path.string(), "password", {}, manager);

    SealedKeys keys;
    keys.Encryption.fill(0x11);
    keys.Position.fill(0x22);
    const SealedSalt salt = RandomSealedSalt();
    constexpr int kBands = 20;
    struct Estimates {
        double Whole, HighestBand;
    };
    std::vector<Estimates> clean, sealed, classic;
    std::printf("SPA estimates (whole picture / highest of %d bands)\n", kBands);
    for (int n = 0; n < kCovers; ++n) {
        const MemoryPicture cover = PhotoLikeCover(kWidth, kHeight, 100 + static_cast<unsigned>(n));
        MemoryPicture withSealed = cover;
        SealFileWithKeys(withSealed.Rows(), SealedInput{"file.bin", 0, 0, file}, salt, keys);
        MemoryPicture withClassic = cover;
        EmbedContainer(withClassic.Rows(), classicBytes.Bytes.data(), classicBytes.Bytes.size(),
                       DefaultBitSeed);
        clean.push_back({SamplePairEstimate(cover), HighestBandEstimate(cover, kBands)});
        sealed.push_back({SamplePairEstimate(withSealed), HighestBandEstimate(withSealed, kBands)});
        classic.push_back(
            {SamplePairEstimate(withClassic), HighestBandEstimate(withClassic, kBands)});
        std::printf(
            "cover %d: clean %+.4f / %+.4f   sealed %+.4f / %+.4f   classic %+.4f / %+.4f\n", n,
            clean.back().Whole, clean.back().HighestBand, sealed.back().Whole,
            sealed.back().HighestBand, classic.back().Whole, classic.back().HighestBand);
    }

    // The clean photos' range of each estimate. The sealed pictures' estimates vary a little
    // from their covers' (the steps and the stream are random: about 0.003 over the whole picture,
    // up to 0.02 in a band of a twentieth of it), so a picture may stray past the range's edge by
    // that much, but on average they must not move at all; the classic pictures lie above the
    // range, and far above it (about 0.6) in their first band. The margins leave room for the
    // randomness of every run while staying far from what the classic pictures show.
    double cleanLow = 1, cleanHigh = -1, bandHigh = -1;
    double sealedShift = 0, classicShift = 0;
    for (int n = 0; n < kCovers; ++n) {
        cleanLow = std::min(cleanLow, clean[n].Whole);
        cleanHigh = std::max(cleanHigh, clean[n].Whole);
        bandHigh = std::max(bandHigh, clean[n].HighestBand);
        sealedShift += (sealed[n].Whole - clean[n].Whole) / kCovers;
        classicShift += (classic[n].Whole - clean[n].Whole) / kCovers;
    }
    constexpr double kScatter = 0.015;
    constexpr double kBandScatter = 0.1;
    for (int n = 0; n < kCovers; ++n) {
        SCOPED_TRACE(n);
        EXPECT_GE(sealed[n].Whole, cleanLow - kScatter);
        EXPECT_LE(sealed[n].Whole, cleanHigh + kScatter);
        EXPECT_LE(sealed[n].HighestBand, bandHigh + kBandScatter);
        EXPECT_GT(classic[n].Whole, cleanHigh);
        EXPECT_GT(classic[n].HighestBand, 5 * bandHigh);
    }
    EXPECT_LT(std::abs(sealedShift), 0.004);
    EXPECT_GT(classicShift, 0.015);
}

}  // namespace
}  // namespace lumvault
