// SPDX-License-Identifier: GPL-2.0-or-later
// The syndrome-trellis code: the reader on a worked example, the writer against a search of every
// answer on tiny codes, round trips with wet bits over many widths, its cost against simple
// matching, infeasible covers, and the AVX2 pass against the plain one.
#include "container/adaptive/syndrome_trellis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>

#include "container/adaptive/trellis_viterbi.h"
#include "crypto/processor_features.h"

namespace lumvault {
namespace {

constexpr float kWet = std::numeric_limits<float>::infinity();
using Bits = std::vector<std::uint8_t>;

// A cover with its costs and message: wetShare of the bits wet, the other costs uniform in
// [0, 1) or, with ties, whole numbers 0..2 so that many paths cost the same.
struct Cover {
    Bits CoverBits, Message, Columns;
    std::vector<float> Costs;
};

Cover RandomCover(std::mt19937& rng, std::size_t width, std::size_t blocks, double wetShare,
                  bool ties = false) {
    Cover cover;
    std::bernoulli_distribution coin(0.5), wet(wetShare);
    std::uniform_real_distribution<float> cost(0.0f, 1.0f);
    std::uniform_int_distribution<int> column(0, 127), small(0, 2);
    // The first and last rows set, as good codes have them.
    for (std::size_t c = 0; c < width; ++c) cover.Columns.push_back(column(rng) | 0x41);
    for (std::size_t j = 0; j < width * blocks; ++j) {
        cover.CoverBits.push_back(coin(rng));
        cover.Costs.push_back(wet(rng) ? kWet : ties ? static_cast<float>(small(rng)) : cost(rng));
    }
    for (std::size_t i = 0; i < blocks; ++i) cover.Message.push_back(coin(rng));
    return cover;
}

Bits Syndrome(const Bits& stego, const Bits& columns) {
    Bits message(stego.size() / columns.size());
    ExtractSyndrome(stego, columns, message);
    return message;
}

double CostOf(const Cover& cover, const Bits& stego) {
    double total = 0;
    for (std::size_t j = 0; j < stego.size(); ++j) {
        if (stego[j] != cover.CoverBits[j]) total += cover.Costs[j];
    }
    return total;
}

std::optional<Bits> Embed(const Cover& cover) {
    return EmbedSyndrome(cover.CoverBits, cover.Costs, cover.Message, cover.Columns);
}

// The least cost over every stego vector with the message as its syndrome; nullopt if only
// infinite costs do.
std::optional<double> LeastCostBySearch(const Cover& cover) {
    const std::size_t n = cover.CoverBits.size();
    double best = std::numeric_limits<double>::infinity();
    Bits stego(n);
    for (std::uint32_t pattern = 0; pattern < (1u << n); ++pattern) {
        for (std::size_t j = 0; j < n; ++j) stego[j] = pattern >> j & 1;
        if (Syndrome(stego, cover.Columns) == cover.Message) {
            best = std::min(best, CostOf(cover, stego));
        }
    }
    if (std::isinf(best)) return std::nullopt;
    return best;
}

// Runs the plain code while it lives.
struct PlainCode {
    PlainCode() { SetPlainCryptoCode(true); }
    ~PlainCode() { SetPlainCryptoCode(false); }
};

TEST(SyndromeTrellis, ExtractionWorkedExample) {
    // Block 0 (1, 0): state 3, m0 = 1, state 1. Block 1 (0, 1): state 1 ^ 5 = 4, m1 = 0, state 2.
    // Block 2 (1, 1): state 2 ^ 3 ^ 5 = 4, m2 = 0.
    EXPECT_EQ(Syndrome({1, 0, 0, 1, 1, 1}, {3, 5}), (Bits{1, 0, 0}));
    // Only the lowest bit of a byte counts, and only the seven rows of a column.
    EXPECT_EQ(Syndrome({3, 2, 0xFE, 0x81, 1, 5}, {0x83, 0xF5}), (Bits{1, 0, 0}));
    // One column: the message is the stego bits through the column's rows.
    EXPECT_EQ(Syndrome({1, 0, 0, 0}, {0x7F}), (Bits{1, 1, 1, 1}));
    EXPECT_EQ(Syndrome({1, 0, 1, 0}, {0x03}), (Bits{1, 1, 1, 1}));
}

TEST(SyndromeTrellis, FindsTheLeastCostOfEveryAnswerOnTinyCodes) {
    const struct {
        std::size_t Width, Blocks;
        double WetShare;
        bool Ties;
    } cases[] = {{1, 4, 0.0, false}, {2, 4, 0.0, false}, {2, 4, 0.0, true},  {2, 4, 0.3, false},
                 {3, 3, 0.2, true},  {2, 7, 0.1, false}, {4, 3, 0.0, false}, {5, 3, 0.4, true},
                 {1, 9, 0.0, true},  {2, 8, 0.5, false}};
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 rng(seed);
            const Cover cover = RandomCover(rng, c.Width, c.Blocks, c.WetShare, c.Ties);
            const auto least = LeastCostBySearch(cover);
            const auto stego = Embed(cover);
            SCOPED_TRACE(::testing::Message()
                         << "width " << c.Width << ", blocks " << c.Blocks << ", seed " << seed);
            ASSERT_EQ(stego.has_value(), least.has_value());
            if (!stego) continue;
            EXPECT_EQ(Syndrome(*stego, cover.Columns), cover.Message);
            EXPECT_NEAR(CostOf(cover, *stego), *least, 1e-5);
        }
    }
}

TEST(SyndromeTrellis, RoundTripsKeepingWetBitsOverManyWidths) {
    std::mt19937 rng(2011);
    std::uniform_int_distribution<std::size_t> blockCount(1, 300);
    for (std::size_t width = 1; width <= 10; ++width) {
        for (int round = 0; round < 8; ++round) {
            // With one column every bit is needed, so none may be wet.
            const double wetShare = width == 1 ? 0.0 : 0.1;
            const Cover cover = RandomCover(rng, width, blockCount(rng), wetShare, round % 2 == 1);
            SCOPED_TRACE(::testing::Message() << "width " << width << ", round " << round);
            const auto stego = Embed(cover);
            ASSERT_TRUE(stego.has_value());
            ASSERT_EQ(stego->size(), cover.CoverBits.size());
            EXPECT_EQ(Syndrome(*stego, cover.Columns), cover.Message);
            for (std::size_t j = 0; j < stego->size(); ++j) {
                EXPECT_LE((*stego)[j], 1);
                if (std::isinf(cover.Costs[j])) {
                    ASSERT_EQ((*stego)[j], cover.CoverBits[j]) << j;
                }
            }
        }
    }
}

TEST(SyndromeTrellis, ACoverThatAlreadyCarriesTheMessageStaysAsItIs) {
    std::mt19937 rng(7);
    Cover cover = RandomCover(rng, 3, 100, 0.0);
    for (float& cost : cover.Costs) cost += 0.01f;
    cover.Message = Syndrome(cover.CoverBits, cover.Columns);
    EXPECT_EQ(Embed(cover), cover.CoverBits);
    cover.Message.clear(), cover.CoverBits.clear(), cover.Costs.clear();
    EXPECT_EQ(Embed(cover), Bits{});
}

// Two ways of carrying one message bit a block of w cover bits without a trellis: the first bit
// of each block set to the message bit, and the parity of the block made right by changing its
// cheapest bit.
double DirectCarrierCost(const Cover& cover) {
    const std::size_t width = cover.Columns.size();
    double total = 0;
    for (std::size_t i = 0; i < cover.Message.size(); ++i) {
        if (cover.CoverBits[i * width] != cover.Message[i]) total += cover.Costs[i * width];
    }
    return total;
}

double BlockParityCost(const Cover& cover) {
    const std::size_t width = cover.Columns.size();
    double total = 0;
    for (std::size_t i = 0; i < cover.Message.size(); ++i) {
        unsigned parity = 0;
        float cheapest = kWet;
        for (std::size_t j = i * width; j < (i + 1) * width; ++j) {
            parity ^= cover.CoverBits[j];
            cheapest = std::min(cheapest, cover.Costs[j]);
        }
        if (parity != cover.Message[i]) total += cheapest;
    }
    return total;
}

TEST(SyndromeTrellis, CostsLessThanSimpleMatchingAtTheSamePayload) {
    for (std::size_t width : {2, 3, 4, 8}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::mt19937 rng(seed);
            const Cover cover = RandomCover(rng, width, 2000, 0.05);
            const auto stego = Embed(cover);
            ASSERT_TRUE(stego.has_value());
            const double cost = CostOf(cover, *stego);
            EXPECT_LT(cost, DirectCarrierCost(cover)) << "width " << width << ", seed " << seed;
            EXPECT_LT(cost, BlockParityCost(cover)) << "width " << width << ", seed " << seed;
        }
    }
}

TEST(SyndromeTrellis, NoAnswerWhenTooFewBitsMayChange) {
    std::mt19937 rng(99);
    Cover cover = RandomCover(rng, 2, 40, 1.0);
    cover.Message = Syndrome(cover.CoverBits, cover.Columns);
    EXPECT_EQ(Embed(cover), cover.CoverBits) << "all wet, nothing to change";
    cover.Message[17] ^= 1;
    EXPECT_FALSE(Embed(cover).has_value()) << "all wet, one message bit differs";
    // Three dry bits in a cover of 8 message bits reach at most 8 of the 256 messages: the
    // writer answers exactly for those.
    cover = RandomCover(rng, 2, 8, 1.0);
    const std::size_t dry[] = {1, 6, 11};
    for (std::size_t j : dry) cover.Costs[j] = 0.5f;
    std::set<Bits> reachable;
    for (unsigned pattern = 0; pattern < 8; ++pattern) {
        Bits stego = cover.CoverBits;
        for (int d = 0; d < 3; ++d) stego[dry[d]] ^= pattern >> d & 1;
        reachable.insert(Syndrome(stego, cover.Columns));
    }
    for (unsigned message = 0; message < 256; ++message) {
        for (std::size_t i = 0; i < 8; ++i) cover.Message[i] = message >> i & 1;
        EXPECT_EQ(Embed(cover).has_value(), reachable.count(cover.Message) == 1) << message;
    }
}

TEST(SyndromeTrellis, RefusesMalformedInput) {
    const Bits bits(6, 0), message(3, 0), columns{3, 5};
    const std::vector<float> costs(6, 1.0f);
    Bits out(3);
    EXPECT_THROW(ExtractSyndrome(bits, {}, out), std::invalid_argument);
    EXPECT_THROW(ExtractSyndrome(Bits(5), columns, out), std::invalid_argument);
    EXPECT_THROW(EmbedSyndrome(bits, costs, message, {}), std::invalid_argument);
    EXPECT_THROW(EmbedSyndrome(Bits(7), std::vector<float>(7), message, columns),
                 std::invalid_argument);
    EXPECT_THROW(EmbedSyndrome(bits, std::vector<float>(5), message, columns),
                 std::invalid_argument);
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), -kWet}) {
        std::vector<float> wrong = costs;
        wrong[4] = bad;
        EXPECT_THROW(EmbedSyndrome(bits, wrong, message, columns), std::invalid_argument) << bad;
    }
}

// The two forward passes keep the same path bit for every state, reachable or not, so that the
// answers cannot differ however ties fall.
TEST(SyndromeTrellis, Avx2AndPlainPassesKeepTheSamePath) {
    if (!trellis::HaveForwardAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(4242);
    std::uniform_int_distribution<std::size_t> blockCount(1, 400);
    for (std::size_t width = 1; width <= 10; ++width) {
        for (int round = 0; round < 6; ++round) {
            const double wetShare = round < 2 ? 0.0 : round < 4 ? 0.2 : 0.9;
            const Cover cover = RandomCover(rng, width, blockCount(rng), wetShare, round % 2 == 1);
            const trellis::ViterbiInput input{cover.Costs, cover.Message, cover.Columns};
            const std::size_t bytes = cover.CoverBits.size() * trellis::kPathBytes;
            Bits plain(bytes), wide(bytes);
            SCOPED_TRACE(::testing::Message() << "width " << width << ", round " << round);
            const bool plainFound = trellis::ForwardPlain(input, plain.data());
            ASSERT_EQ(trellis::ForwardAvx2(input, wide.data()), plainFound);
            if (plainFound) {
                EXPECT_EQ(wide, plain);
            }
            const auto fast = Embed(cover);
            const PlainCode plainCode;
            EXPECT_EQ(Embed(cover), fast);
        }
    }
}

}  // namespace
}  // namespace lumvault
