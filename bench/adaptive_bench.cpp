// SPDX-License-Identifier: GPL-2.0-or-later
// The building blocks of content-adaptive embedding: the syndrome-trellis writer on one part of
// 2^20 cover bits (width 4, random costs) with AVX2 and with the plain code, and HILL costs of
// one channel of a 4000 x 3000 RGB picture. The aims: at least 50 million cover bits a second on
// one core, and the three channels of such a picture well within 0.5 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "container/adaptive/hill_costs.h"
#include "container/adaptive/syndrome_trellis.h"
#include "crypto/processor_features.h"

namespace lumvault::bench {
namespace {

constexpr std::size_t kCoverBits = std::size_t{1} << 20;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void TrellisCase(benchmark::State& state, bool plain) {
    if (!plain && !UseProcessorFeature(ProcessorFeature::Avx2)) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    std::mt19937 rng(2011);
    std::uniform_real_distribution<float> cost(0.0f, 1.0f);
    const std::vector<std::uint8_t> columns = {0x5D, 0x67, 0x79, 0x4B};
    std::vector<std::uint8_t> cover(kCoverBits), message(kCoverBits / columns.size());
    std::vector<float> costs(kCoverBits);
    for (std::size_t j = 0; j < kCoverBits; ++j) {
        cover[j] = rng() & 1;
        costs[j] = cost(rng);
    }
    for (auto& bit : message) bit = rng() & 1;
    SetPlainCryptoCode(plain);
    for (auto _ : state) {
        const auto stego = EmbedSyndrome(cover, costs, message, columns);
        if (!stego) {
            std::fprintf(stderr, "adaptive benchmark: no answer\n");
            std::exit(1);
        }
        benchmark::DoNotOptimize(stego->data());
    }
    SetPlainCryptoCode(false);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCoverBits));
}

void BM_EmbedSyndromeAvx2(benchmark::State& state) {
    TrellisCase(state, false);
}

void BM_EmbedSyndromePlain(benchmark::State& state) {
    TrellisCase(state, true);
}

// A grainy photograph stand-in: a gradient with noise, some clipped black and white areas.
void BM_HillCosts12Mpx(benchmark::State& state) {
    std::vector<std::uint8_t> rgb(std::size_t{3} * kWidth * kHeight);
    std::minstd_rand grain(1);
    for (std::size_t s = 0; s < rgb.size(); ++s) {
        const int x = static_cast<int>(s / 3 % kWidth);
        const int value = x * 300 / kWidth - 20 + static_cast<int>(grain() % 16);
        rgb[s] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    std::vector<float> costs(static_cast<std::size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        HillCosts(rgb.data() + 1, 3 * kWidth, 3, kWidth, kHeight, costs.data());
        benchmark::DoNotOptimize(costs.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * costs.size()));
}

BENCHMARK(BM_EmbedSyndromeAvx2)
    ->Name("trellis/embed-2^20-bits-w4-avx2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbedSyndromePlain)
    ->Name("trellis/embed-2^20-bits-w4-plain")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HillCosts12Mpx)->Name("hill/one-plane-4000x3000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvault::bench

BENCHMARK_MAIN();
