// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A keyed pseudo-random permutation of 0..domain-1 for the sealed container: a balanced Feistel
// network over the smallest even number of bits that covers the domain, with cycle walking to
// stay inside it. Each value is mapped on its own in constant time and memory, so the position
// of any carried bit is known without listing the others.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumvault {

using SealedKey = std::array<std::uint8_t, 32>;

class FeistelPermutation {
  public:
    static constexpr int kRounds = 8;

    // domain >= 1. The round functions are words of the ChaCha20 key stream under `key` (see
    // RoundValue), kept in a table of kRounds x 2^HalfBits words.
    FeistelPermutation(const SealedKey& key, std::uint64_t domain);
    ~FeistelPermutation();
    FeistelPermutation(const FeistelPermutation&) = delete;
    FeistelPermutation& operator=(const FeistelPermutation&) = delete;
    FeistelPermutation(FeistelPermutation&& other) noexcept;
    FeistelPermutation& operator=(FeistelPermutation&&) = delete;

    std::uint64_t Domain() const { return domain_; }
    // Bits in each half: the smallest h >= 1 with 2^(2h) >= domain.
    int HalfBits() const { return half_; }

    // The image of x (x < Domain()).
    std::uint64_t operator()(std::uint64_t x) const {
        std::uint64_t y = Network(x);
        while (y >= domain_) y = Network(y);  // cycle walking: at most a few steps on average
        return y;
    }

    // The images of first .. first + count - 1 into out: the same values as one at a time, but
    // sixteen networks run side by side, so their table reads overlap instead of waiting on
    // one another, and the values cycle walking sends round again are gathered into full lanes.
    void MapRange(std::uint64_t first, std::size_t count, std::uint64_t* out) const;

    // The network on all 2^(2h) values, without cycle walking.
    std::uint64_t Network(std::uint64_t x) const {
        std::uint32_t left = static_cast<std::uint32_t>(x >> half_);
        std::uint32_t right = static_cast<std::uint32_t>(x) & mask_;
        const std::uint32_t* round = table_.data();
        for (int r = 0; r < kRounds; ++r, round += std::size_t{1} << half_) {
            const std::uint32_t next = left ^ (round[right] & mask_);
            left = right;
            right = next;
        }
        return (static_cast<std::uint64_t>(left) << half_) | right;
    }

  private:
    std::uint64_t domain_;
    int half_;
    std::uint32_t mask_;
    std::vector<std::uint32_t> table_;  // round r's value for v at r * 2^h + v
};

}  // namespace lumvault
