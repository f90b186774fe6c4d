// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/adaptive/trellis_viterbi.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace lumvault::trellis {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One cover bit: y = 0 keeps state s, y = 1 comes from s ^ column. The set bit wins only when it
// is strictly cheaper, which is the tie rule of both passes.
void StepPlain(const float* cost, float* next, std::uint8_t column, float keepZero, float keepOne,
               std::uint8_t* path) {
    for (int group = 0; group < kStates; group += 8) {
        unsigned bits = 0;
        for (int b = 0; b < 8; ++b) {
            const int s = group + b;
            const float stay = cost[s] + keepZero;
            const float flip = cost[s ^ column] + keepOne;
            const bool take = flip < stay;
            next[s] = take ? flip : stay;
            bits |= static_cast<unsigned>(take) << b;
        }
        path[group / 8] = static_cast<std::uint8_t>(bits);
    }
}

// The end of a block: the states whose lowest row matches the message bit, shifted down one row,
// less the least of them so that the sums stay small. False when none is finite.
bool EndBlockPlain(const float* cost, float* next, int bit) {
    float least = kInfinity;
    for (int s = 0; s < kStates / 2; ++s) {
        next[s] = cost[2 * s + bit];
        least = std::min(least, next[s]);
    }
    if (!(least < kInfinity)) return false;
    for (int s = 0; s < kStates / 2; ++s) next[s] -= least;
    std::fill(next + kStates / 2, next + kStates, kInfinity);
    return true;
}

}  // namespace

bool ForwardPlain(const ViterbiInput& input, std::uint8_t* path) {
    const std::size_t width = input.Columns.size();
    const std::size_t blocks = input.Message.size();
    float buffers[2][kStates];
    float* cost = buffers[0];
    float* next = buffers[1];
    std::fill(cost, cost + kStates, kInfinity);
    cost[0] = 0.0f;
    std::size_t j = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t mask = RowMask(i, blocks);
        for (std::size_t c = 0; c < width; ++c, ++j, path += kPathBytes) {
            const float rho = input.Costs[j];
            const bool one = (input.Cover[j] & 1) != 0;
            StepPlain(cost, next, input.Columns[c] & mask, one ? rho : 0.0f, one ? 0.0f : rho,
                      path);
            std::swap(cost, next);
        }
        if (!EndBlockPlain(cost, next, input.Message[i] & 1)) return false;
        std::swap(cost, next);
    }
    return true;
}

}  // namespace lumvault::trellis
