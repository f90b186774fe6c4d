// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What it costs to move each sample of a carrier one step, by sample number: small where the
// content hides a change, +infinity where a change must never be made (wet).
#include <cstdint>
#include <limits>
#include <vector>

namespace lumvault {

inline constexpr float kWetCost = std::numeric_limits<float>::infinity();
// What a wet sample costs when the code finds no answer without it: so dear that the fewest
// possible change, yet finite.
inline constexpr float kLastResortCost = 1e30f;

class CostTable {
  public:
    float operator()(std::uint64_t sample) const { return costs_[sample]; }
    bool Wet(std::uint64_t sample) const { return costs_[sample] == kWetCost; }
    // Asks for the cost's cache line ahead of its use.
    void Prefetch(std::uint64_t sample) const { __builtin_prefetch(costs_.data() + sample); }
    // The cost when wet samples leave no answer: a wet sample may then change at the last
    // resort cost, but for the guarded ones, never.
    float LastResort(std::uint64_t sample) const {
        return Wet(sample) && (sample < guarded_ || sample >= guarded_ + guardedCount_)
                   ? kLastResortCost
                   : costs_[sample];
    }

  protected:
    std::vector<float> costs_;                                               // by sample number
    std::uint64_t guarded_ = std::numeric_limits<std::uint64_t>::max() / 2;  // first guarded
    std::uint64_t guardedCount_ = 0;
};

}  // namespace lumvault
