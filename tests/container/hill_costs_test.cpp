// SPDX-License-Identifier: GPL-2.0-or-later
// HILL costs: against a direct evaluation of the three filters on pictures of many shapes, flat
// and clipped areas, the wet rule at the picture's edges, texture against smooth areas, and one
// channel of interleaved rows against the same samples as a plane of their own.
#include "container/adaptive/hill_costs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace lumvault {
namespace {

struct Plane {
    int Width, Height;
    std::vector<std::uint8_t> Samples;
    std::uint8_t At(int x, int y) const { return Samples[static_cast<std::size_t>(y) * Width + x]; }
};

std::vector<float> Costs(const Plane& plane) {
    std::vector<float> costs(plane.Samples.size(), -1.0f);
    HillCosts(plane.Samples.data(), plane.Width, 1, plane.Width, plane.Height, costs.data());
    return costs;
}

Plane Noise(int width, int height, int low, int high, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(low, high);
    Plane plane{width, height, {}};
    for (int i = 0; i < width * height; ++i) plane.Samples.push_back(value(rng));
    return plane;
}

// Symmetric padding as the paper's filters have it: ..., b, a | a, b, ..., repeated as often as
// a short picture needs.
int Mirror(int i, int n) {
    i %= 2 * n;
    if (i < 0) i += 2 * n;
    return i < n ? i : 2 * n - 1 - i;
}

// One filter of radius r on a width x height array of doubles, padded by mirroring.
template <typename Kernel>
std::vector<double> Filter(const std::vector<double>& in, int width, int height, int r,
                           Kernel kernel) {
    std::vector<double> out(in.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    sum += kernel(dx, dy) *
                           in[Mirror(y + dy, height) * static_cast<std::size_t>(width) +
                              Mirror(x + dx, width)];
                }
            }
            out[static_cast<std::size_t>(y) * width + x] = sum;
        }
    }
    return out;
}

// The costs straight from the definition, without the wet rule.
std::vector<double> DirectCosts(const Plane& plane) {
    const int w = plane.Width, h = plane.Height;
    const std::vector<double> samples(plane.Samples.begin(), plane.Samples.end());
    // [-1 2 -1; 2 -4 2; -1 2 -1]
    const auto highPass = [](int dx, int dy) {
        const int weight[3] = {1, -2, 1};
        return -1.0 * weight[dx + 1] * weight[dy + 1];
    };
    std::vector<double> residual = Filter(samples, w, h, 1, highPass);
    for (double& r : residual) r = std::fabs(r);
    std::vector<double> xi = Filter(residual, w, h, 1, [](int, int) { return 1.0 / 9; });
    for (double& v : xi) v = 1.0 / (v + 1e-10);
    return Filter(xi, w, h, 7, [](int, int) { return 1.0 / 225; });
}

TEST(HillCosts, MatchDirectFiltersOnEveryShape) {
    const struct {
        int Width, Height;
    } shapes[] = {{1, 1},   {2, 3},   {3, 2},  {1, 20}, {20, 1},  {4, 4},  {9, 9},
                  {16, 17}, {31, 24}, {3, 70}, {70, 3}, {40, 33}, {15, 15}};
    for (const auto& s : shapes) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            // Some samples equal to their neighbours, so that some residuals are zero.
            Plane plane = Noise(s.Width, s.Height, 100, 103, seed);
            if (seed == 2) {
                for (int x = 0; x < s.Width / 2; ++x) plane.Samples[x] = 1;
            }
            const auto costs = Costs(plane);
            const auto direct = DirectCosts(plane);
            for (std::size_t i = 0; i < costs.size(); ++i) {
                ASSERT_NEAR(costs[i], direct[i], 1e-5 * direct[i])
                    << s.Width << " x " << s.Height << ", seed " << seed << ", sample " << i;
            }
        }
    }
}

TEST(HillCosts, FlatAreasCostTheReciprocalOfTheEpsilon) {
    for (int value : {1, 128, 254}) {
        const Plane plane{7, 5, std::vector<std::uint8_t>(35, static_cast<std::uint8_t>(value))};
        for (float cost : Costs(plane)) EXPECT_FLOAT_EQ(cost, 1e10f) << value;
    }
}

struct WetCase {
    const char* Name;
    Plane Picture;
    std::vector<int> Wet;  // one flag a sample
};

const WetCase kWetCases[] = {
    {"a lone black sample", {1, 1, {0}}, {1}},
    {"a lone white sample", {1, 1, {255}}, {1}},
    {"a lone grey sample", {1, 1, {128}}, {0}},
    {"black and white neighbours", {2, 1, {0, 255}}, {0, 0}},
    {"a black column beside grey", {2, 3, {0, 9, 0, 9, 0, 9}}, {0, 0, 0, 0, 0, 0}},
    {"black 2 x 3", {2, 3, {0, 0, 0, 0, 0, 0}}, {1, 1, 1, 1, 1, 1}},
    {"white 2 x 3 with a 254 below", {2, 3, {255, 255, 255, 255, 254, 255}}, {1, 1, 0, 0, 0, 0}},
    {"white 3 x 2 with a 254 in a corner",
     {3, 2, {255, 255, 255, 255, 255, 254}},
     {1, 0, 0, 1, 0, 0}},
    {"black 4 x 4 with one grey corner",
     {4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0}},
    {"a black sample in a white plateau",
     {3, 3, {255, 255, 255, 255, 0, 255, 255, 255, 255}},
     {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"a 254 plateau", {3, 3, std::vector<std::uint8_t>(9, 254)}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(HillCosts, ClippedPlateausAreWetUpToThePictureEdges) {
    for (const WetCase& c : kWetCases) {
        const auto costs = Costs(c.Picture);
        ASSERT_EQ(costs.size(), c.Wet.size()) << c.Name;
        for (std::size_t i = 0; i < costs.size(); ++i) {
            EXPECT_EQ(std::isinf(costs[i]), c.Wet[i] != 0) << c.Name << ", sample " << i;
            EXPECT_GT(costs[i], 0.0f) << c.Name << ", sample " << i;
        }
    }
}

TEST(HillCosts, TextureIsCheaperThanSmoothAreas) {
    // Left: strong noise. Right: faint noise (the filter sees no difference in one direction
    // alone, so a ramp would be flat to it), with a step up at x = 80.
    const int width = 96, height = 48;
    Plane plane = Noise(width, height, 40, 215, 5);
    std::mt19937 rng(6);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x) {
            plane.Samples[y * width + x] =
                static_cast<std::uint8_t>(100 + rng() % 2 + (x >= 80) * 50);
        }
    }
    const auto costs = Costs(plane);
    const auto at = [&](int x, int y) { return costs[static_cast<std::size_t>(y) * width + x]; };
    const int row = height / 2;
    EXPECT_LT(at(20, row) * 50, at(64, row)) << "strong noise against faint noise";
    EXPECT_LT(at(80, row), at(64, row)) << "the step against faint noise far from it";
    EXPECT_LT(at(20, row), at(80, row)) << "strong noise against the step";
    EXPECT_LT(at(64, row), 1e9f) << "faint noise is not flat";
}

TEST(HillCosts, OneChannelOfInterleavedRowsCostsAsItsOwnPlane) {
    const int width = 37, height = 23;
    const std::ptrdiff_t stride = width * 3 + 5;
    std::mt19937 rng(3);
    std::vector<std::uint8_t> rgb(stride * height);
    for (auto& b : rgb) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng());
    for (int channel = 0; channel < 3; ++channel) {
        Plane plane{width, height, {}};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                plane.Samples.push_back(rgb[y * stride + 3 * x + channel]);
        }
        std::vector<float> costs(static_cast<std::size_t>(width) * height);
        HillCosts(rgb.data() + channel, stride, 3, width, height, costs.data());
        EXPECT_EQ(costs, Costs(plane)) << "channel " << channel;
    }
}

TEST(HillCosts, RefusesAStepBelowOneAndWritesNothingForNoSamples) {
    const std::uint8_t sample = 5;
    float cost = -1;
    EXPECT_THROW(HillCosts(&sample, 1, 0, 1, 1, &cost), std::invalid_argument);
    HillCosts(&sample, 1, 1, 0, 1, &cost);
    HillCosts(&sample, 1, 1, 1, 0, &cost);
    EXPECT_EQ(cost, -1);
}

}  // namespace
}  // namespace lumvault
