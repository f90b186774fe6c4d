// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the sealed container's bits live. Samples are the red, green and blue bytes of the
// picture numbered in walk order: sample s is channel s mod 3 (0 red, 1 green, 2 blue) of pixel
// s div 3, pixel p = y x width + x. The 128 salt bits sit at samples chosen by a permutation with
// a constant key; every other bit of the container goes to a sample chosen by a permutation
// keyed from the password, among the samples that carry no salt.
#include <array>
#include <cstdint>

#include "container/bit_carrier.h"
#include "container/sealed/sealed_permutation.h"
#include "container/sealed/sealed_samples.h"

namespace lumvault {

inline constexpr int kSealedSaltBits = 128;

// The constant key of the salt positions: the 32 ASCII bytes "lumvault sealed salt positions 1".
const SealedKey& SealedSaltPositionKey();

inline std::uint64_t SampleCount(int width, int height) {
    return 3 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// The samples of salt bits 0..127 (bit j is bit j mod 8 of salt byte j div 8).
class SealedSaltPositions {
  public:
    // samples >= 128.
    explicit SealedSaltPositions(std::uint64_t samples);

    std::uint64_t Samples() const { return samples_; }
    std::uint64_t operator[](int bit) const { return bySaltBit_[static_cast<std::size_t>(bit)]; }
    // The rank-th sample, counting from 0 in walk order, of those that carry no salt: it lies
    // after exactly those salt samples with no more than `rank` non-salt samples before them.
    // A binary search of fixed steps, without branches to mispredict.
    std::uint64_t NonSaltSample(std::uint64_t rank) const {
        // The comparisons become masks, so the compiler cannot turn them back into branches.
        std::size_t passed = 0;
        for (std::size_t step = kSealedSaltBits / 2; step > 0; step /= 2) {
            passed += step & (std::size_t{0} -
                              static_cast<std::size_t>(nonSaltBefore_[passed + step - 1] <= rank));
        }
        passed += static_cast<std::size_t>(nonSaltBefore_[passed] <= rank);
        return rank + passed;
    }

  private:
    std::uint64_t samples_;
    std::array<std::uint64_t, kSealedSaltBits> bySaltBit_;
    // Sorted salt samples less their index: the number of non-salt samples before each.
    std::array<std::uint64_t, kSealedSaltBits> nonSaltBefore_;
};

// The sample of every carried bit after the salt: bit i of the container stream (bit i mod 8 of
// stream byte i div 8) goes to NonSaltSample(P(i)), P the permutation of 0..samples-129 keyed
// by the position key.
class SealedDataPositions {
  public:
    SealedDataPositions(const SealedKey& positionKey, const SealedSaltPositions& salt);

    std::uint64_t Bits() const { return permutation_.Domain(); }
    std::uint64_t operator()(std::uint64_t bit) const {
        return salt_.NonSaltSample(permutation_(bit));
    }
    // The samples of bits first .. first + count - 1, many at a time.
    void Samples(std::uint64_t first, std::size_t count, std::uint64_t* out) const {
        permutation_.MapRange(first, count, out);
        for (std::size_t k = 0; k < count; ++k) out[k] = salt_.NonSaltSample(out[k]);
    }

  private:
    const SealedSaltPositions& salt_;
    FeistelPermutation permutation_;
};

// The byte of a colour picture's sample, as the first version counts them.
inline std::uint8_t* SampleByte(PixelRows rows, std::uint64_t sample) {
    return rows.Data + SampleLayout(rows.Width, rows.Height, rows.Stride, false).Offset(sample);
}
inline std::uint8_t SampleValue(ConstPixelRows rows, std::uint64_t sample) {
    return rows.Data[SampleLayout(rows.Width, rows.Height, rows.Stride, false).Offset(sample)];
}

}  // namespace lumvault
