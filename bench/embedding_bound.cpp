// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/embedding_bound.h"

#include <cmath>
#include <vector>

namespace lumvault::bench {
namespace {

// Finds the embedding bound by sorting the costs into a logarithmic histogram once and then
// searching for the lambda whose total entropy matches the wanted bits. At walks the bins instead
// of the samples, so each search step costs the same however large the picture is.
constexpr int kBins = 8192;
constexpr double kLowest = 1e-8;  // costs below are taken as this
constexpr double kSpan = 24;      // decades of cost the bins cover

struct Bin {
    double Count = 0;
    double CostSum = 0;
};

double Entropy(double p) {
    if (p <= 0 || p >= 1) return 0;
    return -(p * std::log2(p) + (1 - p) * std::log2(1 - p));
}

struct Totals {
    double Bits = 0;
    double Changes = 0;
    double Cost = 0;
};

Totals At(const std::vector<Bin>& bins, double lambda) {
    Totals totals;
    for (const Bin& bin : bins) {
        if (bin.Count == 0) continue;
        const double cost = bin.CostSum / bin.Count;
        // The cap keeps exp below its overflow near 709. A lambda near 0 gives p = 1/2, a full bit
        // per sample.
        const double p = 1 / (1 + std::exp(std::min(700.0, lambda * cost)));
        totals.Bits += bin.Count * Entropy(p);
        totals.Changes += bin.Count * p;
        totals.Cost += bin.Count * p * cost;
    }
    return totals;
}

}  // namespace

EmbeddingBound BoundFor(std::span<const float> costs, double bits) {
    std::vector<Bin> bins(kBins);
    for (const float cost : costs) {
        if (!std::isfinite(cost)) continue;
        const double c = std::max<double>(cost, kLowest);
        // A cost of 1 lies 8 decades above the lowest: 8 / 24 x 8191 gives bin 2730. Costs beyond
        // the span share the last bin.
        const int bin =
            std::min(kBins - 1, static_cast<int>(std::log10(c / kLowest) / kSpan * (kBins - 1)));
        bins[static_cast<std::size_t>(bin)].Count += 1;
        bins[static_cast<std::size_t>(bin)].CostSum += c;
    }
    // More lambda, fewer bits: bisect on its logarithm.
    double low = -30, high = 30;
    for (int step = 0; step < 100; ++step) {
        // Too many bits means lambda must grow, so the middle becomes the new low end.
        const double middle = (low + high) / 2;
        (At(bins, std::exp(middle)).Bits > bits ? low : high) = middle;
    }
    const Totals totals = At(bins, std::exp((low + high) / 2));
    return {totals.Changes, totals.Cost};
}

}  // namespace lumvault::bench
