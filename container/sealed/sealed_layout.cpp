// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_layout.h"

#include <algorithm>
#include <cstring>

#include "crypto/errors.h"

namespace lumvault {

// Fixes which samples hold the salt and which are left for data. The salt's places depend on a
// public constant and the sample count alone, so they can be found before any key exists.
const SealedKey& SealedSaltPositionKey() {
    static const SealedKey key = [] {
        static constexpr char text[] = "lumvault sealed salt positions 1";
        // 32 characters and the terminator, which the copy leaves out.
        static_assert(sizeof(text) == 33);
        SealedKey k{};
        std::memcpy(k.data(), text, k.size());
        return k;
    }();
    return key;
}

SealedSaltPositions::SealedSaltPositions(std::uint64_t samples) : samples_(samples) {
    CheckArgument(samples >= kSealedSaltBits, "a picture too small for the salt");
    const FeistelPermutation permutation(SealedSaltPositionKey(), samples);
    for (int j = 0; j < kSealedSaltBits; ++j) {
        bySaltBit_[static_cast<std::size_t>(j)] = permutation(static_cast<std::uint64_t>(j));
    }
    // A sorted copy, so that bySaltBit_ keeps the order of the salt's bits.
    std::array<std::uint64_t, kSealedSaltBits> sorted = bySaltBit_;
    std::sort(sorted.begin(), sorted.end());
    static_assert((kSealedSaltBits & (kSealedSaltBits - 1)) == 0, "the search halves its steps");
    // With salt samples at 5 and 9 first, the entries are 5 and 8.
    for (std::size_t k = 0; k < sorted.size(); ++k) nonSaltBefore_[k] = sorted[k] - k;
}

SealedDataPositions::SealedDataPositions(const SealedKey& positionKey,
                                         const SealedSaltPositions& salt)
    : salt_(salt), permutation_(positionKey, salt.Samples() - kSealedSaltBits) {}

}  // namespace lumvault
