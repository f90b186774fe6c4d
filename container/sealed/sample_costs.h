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

#include "container/sealed/cost_table.h"
#include "container/sealed/sealed_samples.h"

namespace lumvault {

// The first coloured pixel's three samples are guarded: never changed, not even as a last
// resort.
class SampleCosts final : public CostTable {
  public:
    SampleCosts(ConstPixelRows picture, const SampleLayout& layout);
};

// The samples that are not wet, by the rules above, without the costs' work.
std::uint64_t CountChangeableSamples(ConstPixelRows picture, const SampleLayout& layout);

}  // namespace lumvault
