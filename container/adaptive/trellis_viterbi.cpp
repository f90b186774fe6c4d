// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/adaptive/trellis_viterbi.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace lumvault::trellis {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One cover bit: keeping it stays in state s, changing it comes from s ^ column.
void StepPlain(const float* cost, float* next, std::uint8_t column, float change,
               std::uint8_t* path) {
    for (int group = 0; group < kStates; group += 8) {
        unsigned bits = 0;
        for (int b = 0; b < 8; ++b) {
            const int s = group + b;
            const float stay = cost[s];
            const float flip = cost[s ^ column] + change;
            const bool take = flip < stay;
            next[s] = take ? flip : stay;
            bits |= static_cast<unsigned>(take) << b;
        }
        path[group / 8] = static_cast<std::uint8_t>(bits);
    }
}

// The end of a block: the states whose lowest row matches the target bit, shifted down one row.
// The least cost never falls from one block to the next, so taking off the least cost at the
// start of the block (the floor) keeps every cost zero or more and the sums small, and the new
// floor is needed only a block later. False when no state has a finite cost.
bool EndBlockPlain(const float* cost, float* next, int bit, float& floor) {
    float least = kInfinity;
    for (int s = 0; s < kStates / 2; ++s) {
        next[s] = cost[2 * s + bit] - floor;
        least = std::min(least, next[s]);
    }
    std::fill(next + kStates / 2, next + kStates, kInfinity);
    floor = least;
    return least < kInfinity;
}

}  // namespace

bool ForwardPlain(const ViterbiInput& input, std::uint8_t* path) {
    const std::size_t width = input.Columns.size();
    const std::size_t blocks = input.Target.size();
    float buffers[2][kStates];
    float* cost = buffers[0];
    float* next = buffers[1];
    std::fill(cost, cost + kStates, kInfinity);
    cost[0] = 0.0f;
    const float* change = input.Costs.data();
    float floor = 0.0f;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t mask = RowMask(i, blocks);
        for (std::size_t c = 0; c < width; ++c, ++change, path += kPathBytes) {
            StepPlain(cost, next, input.Columns[c] & mask, *change, path);
            std::swap(cost, next);
        }
        if (!EndBlockPlain(cost, next, input.Target[i], floor)) return false;
        std::swap(cost, next);
    }
    return true;
}

}  // namespace lumvault::trellis
