// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_permutation.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <utility>

#include "container/sealed/sealed_sodium.h"
#include "crypto/bytes.h"
#include "crypto/errors.h"

namespace lumvault {
namespace {

int HalfBitsFor(std::uint64_t domain) {
    int half = 1;
    while (half < 21 && (std::uint64_t{1} << (2 * half)) < domain) ++half;
    return half;
}

}  // namespace

FeistelPermutation::FeistelPermutation(const SealedKey& key, std::uint64_t domain)
    : domain_(domain), half_(HalfBitsFor(domain)), mask_((std::uint32_t{1} << half_) - 1) {
    CheckArgument(domain >= 1, "a permutation needs at least one value");
    CheckArgument(half_ <= 20, "the permutation's domain is too large");
    EnsureSodium();
    // Round r's function is word r * 2^h + v (little-endian) of the ChaCha20 (IETF) key stream
    // with this key, a nonce of twelve zero bytes and the block counter starting at 0.
    const std::size_t words = static_cast<std::size_t>(kRounds) << half_;
    std::vector<std::uint8_t> stream(words * 4);
    const std::array<std::uint8_t, crypto_stream_chacha20_ietf_NONCEBYTES> nonce{};
    crypto_stream_chacha20_ietf(stream.data(), stream.size(), nonce.data(), key.data());
    table_.resize(words);
    for (std::size_t i = 0; i < words; ++i) table_[i] = LoadLE32(stream.data() + 4 * i);
    sodium_memzero(stream.data(), stream.size());
}

void FeistelPermutation::MapRange(std::uint64_t first, std::size_t count,
                                  std::uint64_t* out) const {
    constexpr std::size_t kLanes = 16;
    constexpr std::size_t kBatch = 512;
    const std::size_t roundWords = std::size_t{1} << half_;
    // Sixteen networks side by side on the values out[index[k]].
    const auto lockstep = [&](const std::uint32_t* index, std::size_t lanes) {
        std::array<std::uint32_t, kLanes> left{}, right{};
        for (std::size_t k = 0; k < lanes; ++k) {
            left[k] = static_cast<std::uint32_t>(out[index[k]] >> half_);
            right[k] = static_cast<std::uint32_t>(out[index[k]]) & mask_;
        }
        const std::uint32_t* round = table_.data();
        for (int r = 0; r < kRounds; ++r, round += roundWords) {
            for (std::size_t k = 0; k < kLanes; ++k) {
                const std::uint32_t next = left[k] ^ (round[right[k]] & mask_);
                left[k] = right[k];
                right[k] = next;
            }
        }
        for (std::size_t k = 0; k < lanes; ++k) {
            out[index[k]] = (static_cast<std::uint64_t>(left[k]) << half_) | right[k];
        }
    };
    std::array<std::uint32_t, kBatch> pending;
    for (std::size_t done = 0; done < count; done += kBatch) {
        const std::size_t now = std::min(kBatch, count - done);
        std::size_t waiting = now;
        for (std::size_t k = 0; k < now; ++k) {
            out[done + k] = first + done + k;
            pending[k] = static_cast<std::uint32_t>(done + k);
        }
        // Every value through the network, then again those it took outside the domain (cycle
        // walking), gathered so each pass runs full lanes.
        while (waiting > 0) {
            for (std::size_t at = 0; at < waiting; at += kLanes) {
                lockstep(pending.data() + at, std::min(kLanes, waiting - at));
            }
            std::size_t still = 0;
            for (std::size_t k = 0; k < waiting; ++k) {
                pending[still] = pending[k];
                still += out[pending[k]] >= domain_ ? 1 : 0;
            }
            waiting = still;
        }
    }
}

FeistelPermutation::~FeistelPermutation() {
    if (!table_.empty()) sodium_memzero(table_.data(), table_.size() * sizeof(table_[0]));
}

FeistelPermutation::FeistelPermutation(FeistelPermutation&& other) noexcept
    : domain_(other.domain_),
      half_(other.half_),
      mask_(other.mask_),
      table_(std::move(other.table_)) {
    other.table_.clear();
}

}  // namespace lumvault
