// SPDX-License-Identifier: GPL-2.0-or-later
// UERD costs: against a direct evaluation of the formula on components of many shapes and
// against costs worked by hand on the smallest ones, texture against flat areas, the wet
// coefficients, the same costs on every run, and wrong arguments.
#include "container/adaptive/uerd_costs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace lumvault {
namespace {

using Quant = std::array<std::uint16_t, 64>;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Component {
    int Width, Height;
    std::vector<std::int16_t> Coefficients;
    std::int16_t& At(int x, int y, int mode) {
        return Coefficients[(static_cast<std::size_t>(y) * Width + x) * 64 + mode];
    }
    std::int16_t At(int x, int y, int mode) const {
        return Coefficients[(static_cast<std::size_t>(y) * Width + x) * 64 + mode];
    }
};

Component Zeros(int width, int height) {
    return {width, height,
            std::vector<std::int16_t>(static_cast<std::size_t>(width) * height * 64)};
}

// Steps growing with the frequency, as real tables do.
Quant RisingQuant() {
    Quant q{};
    for (int i = 0; i < 64; ++i) q[i] = static_cast<std::uint16_t>(3 + 2 * (i / 8 + i % 8));
    return q;
}

std::vector<float> Costs(const Component& c, const Quant& quant) {
    std::vector<float> costs(c.Coefficients.size(), -1.0f);
    UerdCosts(c.Coefficients, c.Width, c.Height, quant, costs);
    return costs;
}

// Coefficients as a photograph's are: mostly zero, larger at low frequencies.
Component Random(int width, int height, double scale, unsigned seed) {
    std::mt19937 rng(seed);
    Component c = Zeros(width, height);
    for (std::size_t i = 0; i < c.Coefficients.size(); ++i) {
        const int mode = static_cast<int>(i % 64);
        std::exponential_distribution<double> size(1.0 / (scale / (1 + mode / 8 + mode % 8)));
        const int v = static_cast<int>(size(rng));
        c.Coefficients[i] = static_cast<std::int16_t>(rng() & 1 ? v : -v);
    }
    return c;
}

int Mirror(int i, int n) {
    i %= 2 * n;
    if (i < 0) i += 2 * n;
    return i < n ? i : 2 * n - 1 - i;
}

double Energy(const Component& c, const Quant& q, int x, int y) {
    double sum = 0;
    for (int mode = 1; mode < 64; ++mode)
        sum += std::abs(c.At(x, y, mode)) * static_cast<double>(q[mode]);
    return sum;
}

// The formula as the paper writes it, evaluated directly.
float Direct(const Component& c, const Quant& q, int x, int y, int mode) {
    if (mode == 0 || std::abs(c.At(x, y, mode)) >= 1023) return kInf;
    double neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                neighbours += Energy(c, q, Mirror(x + dx, c.Width), Mirror(y + dy, c.Height));
            }
        }
    }
    const double denominator = Energy(c, q, x, y) + 0.25 * neighbours;
    return denominator == 0 ? kInf : static_cast<float>(q[mode] / denominator);
}

TEST(UerdCosts, MatchTheFormulaOnComponentsOfManyShapes) {
    const Quant q = RisingQuant();
    const int shapes[][2] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 4}, {9, 7}, {16, 2}};
    for (const auto& shape : shapes) {
        for (const double scale : {0.3, 4.0}) {  // sparse, where whole areas have no energy
            SCOPED_TRACE(testing::Message() << shape[0] << " x " << shape[1] << ", " << scale);
            const Component c = Random(shape[0], shape[1], scale, 7u * shape[0] + shape[1]);
            const std::vector<float> costs = Costs(c, q);
            for (int y = 0; y < c.Height; ++y) {
                for (int x = 0; x < c.Width; ++x) {
                    for (int mode = 0; mode < 64; ++mode) {
                        const float want = Direct(c, q, x, y, mode);
                        const float got = costs[(static_cast<std::size_t>(y) * c.Width + x) * 64 +
                                                static_cast<std::size_t>(mode)];
                        if (std::isinf(want)) {
                            ASSERT_EQ(got, kInf) << x << ", " << y << ", mode " << mode;
                        } else {
                            ASSERT_NEAR(got, want, want * 1e-6) << x << ", " << y << ", " << mode;
                        }
                    }
                }
            }
        }
    }
}

// Energies D set through mode 1 alone (q_01 = 1); the cost of mode 2 (q_02 = 7) of one block.
// 1 x 1: all eight neighbours are the block itself, 7 / (D + 2 D). A row of three: mirrored
// rows are the row itself, so the middle block has its sides three times and itself twice,
// 7 / (D1 + (3 D0 + 3 D2 + 2 D1) / 4); the first block is its own left side too.
TEST(UerdCosts, MatchCostsWorkedByHandAtTheEdges) {
    Quant q{};
    q.fill(4);
    q[1] = 1;
    q[2] = 7;
    const struct {
        int Width, Height;
        std::vector<int> Energies;  // block by block
        int Block;
        double Cost;
    } cases[] = {
        {1, 1, {11}, 0, 7.0 / 33},
        {3, 1, {4, 8, 12}, 1, 7.0 / (8 + (12 + 36 + 16) / 4.0)},
        {3, 1, {4, 8, 12}, 0, 7.0 / (4 + (5 * 4 + 3 * 8) / 4.0)},
        {1, 3, {4, 8, 12}, 2, 7.0 / (12 + (5 * 12 + 3 * 8) / 4.0)},
        {2, 2, {4, 8, 12, 20}, 3, 7.0 / (20 + (3 * 20 + 2 * 8 + 2 * 12 + 4) / 4.0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Width << " x " << k.Height << ", block " << k.Block);
        Component c = Zeros(k.Width, k.Height);
        for (std::size_t b = 0; b < k.Energies.size(); ++b) {
            c.Coefficients[b * 64 + 1] = static_cast<std::int16_t>(k.Energies[b]);
        }
        EXPECT_FLOAT_EQ(Costs(c, q)[static_cast<std::size_t>(k.Block) * 64 + 2], k.Cost);
    }
}

TEST(UerdCosts, TexturedBlocksCostLessThanFlatOnes) {
    const Quant q = RisingQuant();
    Component c = Random(12, 6, 0.2, 3);  // nearly flat
    const Component busy = Random(12, 6, 8.0, 4);
    for (int y = 0; y < c.Height; ++y) {
        for (int x = 0; x < c.Width / 2; ++x) {  // the left half textured
            for (int mode = 0; mode < 64; ++mode) c.At(x, y, mode) = busy.At(x, y, mode);
        }
    }
    c.At(9, 3, 9) = 1;  // some energy in the flat block compared
    const std::vector<float> costs = Costs(c, q);
    const auto cost = [&](int x, int y, int mode) {
        return costs[(static_cast<std::size_t>(y) * c.Width + x) * 64 + mode];
    };
    for (int mode = 1; mode < 64; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_LT(cost(2, 3, mode) * 10, cost(9, 3, mode));
    }
}

TEST(UerdCosts, WetCoefficients) {
    Quant q{};
    q.fill(2);
    Component c = Zeros(5, 3);
    // Blocks (0..1, 0..2) hold energy; (4, *) and its neighbours (3, *) none.
    const int values[] = {1022, -1022, 1023, -1023, 1024, -1024, 32767, -32768};
    for (int i = 0; i < 8; ++i) c.At(0, 1, 1 + i) = static_cast<std::int16_t>(values[i]);
    c.At(1, 0, 5) = 1;
    const std::vector<float> costs = Costs(c, q);
    const auto cost = [&](int x, int y, int mode) {
        return costs[(static_cast<std::size_t>(y) * c.Width + x) * 64 + mode];
    };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(cost(x, y, 0), kInf) << "DC of " << x << ", " << y;
    }
    EXPECT_TRUE(std::isfinite(cost(0, 1, 1)));
    EXPECT_TRUE(std::isfinite(cost(0, 1, 2)));
    for (int mode = 3; mode <= 8; ++mode) EXPECT_EQ(cost(0, 1, mode), kInf) << mode;
    // A flat block beside texture borrows its neighbours' energy; one in a flat area has none.
    EXPECT_TRUE(std::isfinite(cost(2, 1, 20)));
    for (int mode = 1; mode < 64; ++mode) {
        EXPECT_EQ(cost(3, 1, mode), kInf);
        EXPECT_EQ(cost(4, 2, mode), kInf);
    }
}

TEST(UerdCosts, SameCostsOnEveryRun) {
    const Quant q = RisingQuant();
    Component c = Random(23, 17, 3.0, 11);
    c.At(5, 5, 7) = -32768;
    c.At(22, 16, 63) = 32767;
    const std::vector<float> first = Costs(c, q);
    const std::vector<float> second = Costs(c, q);
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    for (const float cost : first) EXPECT_GT(cost, 0.0f);  // no NaN, no zero, no negative
}

TEST(UerdCosts, RefusesWrongArguments) {
    const Quant q = RisingQuant();
    Quant zeroStep = q;
    zeroStep[17] = 0;
    const std::vector<std::int16_t> coefficients(6 * 64);
    std::vector<float> costs(6 * 64);
    EXPECT_THROW(UerdCosts(coefficients, 3, 3, q, costs), std::invalid_argument);
    EXPECT_THROW(UerdCosts(coefficients, 3, 2, q, std::span(costs).first(64)),
                 std::invalid_argument);
    EXPECT_THROW(UerdCosts(coefficients, -3, -2, q, costs), std::invalid_argument);
    EXPECT_THROW(UerdCosts(coefficients, 3, 2, zeroStep, costs), std::invalid_argument);
    UerdCosts({}, 0, 5, q, {});  // no blocks: nothing to write
}

}  // namespace
}  // namespace lumvault
