// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sample_steps.h"

#include <sodium.h>

namespace lumvault {

bool Coins::Next() {
    // used_ starts at kBits, so the first call fills the pool.
    if (used_ == kBits) {
        randombytes_buf(pool_.data(), pool_.size());
        used_ = 0;
    }
    const bool coin = (pool_[used_ / 8] >> (used_ % 8)) & 1;
    ++used_;
    return coin;
}

void StepSample(std::uint8_t* data, const SampleLayout& layout, std::ptrdiff_t offset,
                Coins& coins) {
    const std::uint8_t value = data[offset];
    // The ends draw no coin: 0 becomes 1 and 255 becomes 254. Either direction flips the low bit.
    const int step = value == 0 ? 1 : value == 255 ? -1 : coins.Next() ? 1 : -1;
    layout.Step(data, offset, step);
}

}  // namespace lumvault
