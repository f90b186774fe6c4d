// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The least an embedding of m bits can change under given costs (the payload-limited sender of
// Filler and Fridrich): change sample i with probability p_i = 1 / (1 + exp(lambda * cost_i)),
// lambda chosen so that the entropies h(p_i) add up to m. Syndrome-trellis codes come within a
// few percent of its expected cost; its expected count of changes is what a code minimising
// that cost should be compared with, not the bound of uniform costs.
#include <cstdint>
#include <span>

namespace lumvault::bench {

struct EmbeddingBound {
    double Changes = 0;  // expected number of changed samples
    double Cost = 0;     // expected total cost
};

// Wet samples (infinite cost) never change. Costs are grouped in narrow logarithmic bins, which
// changes the figures by well under a percent.
EmbeddingBound BoundFor(std::span<const float> costs, double bits);

}  // namespace lumvault::bench
