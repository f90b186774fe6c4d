// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What it costs to move each sample of a picture one step: HILL's content-adaptive cost within
// the sample's plane (cheap in texture and noise, dear in smooth areas), and +infinity where any
// change would show whatever the content. Those samples are wet, never changed:
// - a clipped plateau: a 0 or 255 whose neighbours in its plane all hold the same value, since
//   a step could only go one way there and leaves a lone 1 or 254 in a flat black or white;
// - in a colour picture, the three samples of its first pixel that is not grey, so no hide
//   can turn it into a grey picture, which a reader would count differently.
#include <cstdint>
#include <limits>
#include <vector>

#include "container/sealed/sealed_samples.h"

namespace lumvault {

inline constexpr float kWetCost = std::numeric_limits<float>::infinity();
// What a clipped sample costs when the code finds no answer without it: so dear that the fewest
// possible change, yet finite.
inline constexpr float kLastResortCost = 1e30f;

class SampleCosts {
  public:
    SampleCosts(ConstPixelRows picture, const SampleLayout& layout);

    float operator()(std::uint64_t sample) const { return costs_[sample]; }
    bool Wet(std::uint64_t sample) const { return costs_[sample] == kWetCost; }
    // Asks for the cost's cache line ahead of its use.
    void Prefetch(std::uint64_t sample) const { __builtin_prefetch(costs_.data() + sample); }
    // The cost when wet samples leave no answer: a clipped sample may then change at the last
    // resort cost; the first coloured pixel's never.
    float LastResort(std::uint64_t sample) const {
        return Wet(sample) && (sample < guarded_ || sample >= guarded_ + 3) ? kLastResortCost
                                                                            : costs_[sample];
    }

  private:
    std::vector<float> costs_;                       // by sample number
    std::uint64_t guarded_ = ~std::uint64_t{0} - 3;  // the first coloured pixel's first sample
};

// The samples that are not wet, by the rules above, without the costs' work.
std::uint64_t CountChangeableSamples(ConstPixelRows picture, const SampleLayout& layout);

}  // namespace lumvault
