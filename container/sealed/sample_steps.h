// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Changing a sample's low bit the way the sealed container does: by moving the sample one step
// up or down, never by setting the bit, so the pairs of values that betray low-bit replacement
// keep the cover's statistics.
#include <array>
#include <cstdint>

#include "container/sealed/sealed_samples.h"

namespace lumvault {

// Random coins for the steps, drawn from the system's generator a block at a time.
class Coins {
  public:
    bool Next();

  private:
    static constexpr std::size_t kBits = 8 * 4096;
    std::array<std::uint8_t, 4096> pool_{};
    std::size_t used_ = kBits;
};

// Flips the low bit of the sample at offset: up or down at random, and inward at 0 and 255.
void StepSample(std::uint8_t* data, const SampleLayout& layout, std::ptrdiff_t offset,
                Coins& coins);

// Gives the sample at offset the wanted low bit, stepping only when it differs.
inline void MatchLowBit(std::uint8_t* data, const SampleLayout& layout, std::ptrdiff_t offset,
                        unsigned bit, Coins& coins) {
    if ((data[offset] & 1u) != bit) StepSample(data, layout, offset, coins);
}

}  // namespace lumvault
