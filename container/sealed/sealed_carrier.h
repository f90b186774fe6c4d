// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The steps every carrier of the adaptive sealed stream shares, whether its samples are a
// picture's channel bytes (version 2) or a JPEG's DCT coefficients (version 3): the salt in 128
// samples at constant positions, the keyed positions of the rest, the code's width and the
// stream, and the rooms a carrier offers.
#include <cstdint>
#include <optional>

#include "container/sealed/carrier_samples.h"
#include "container/sealed/cost_table.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_stream.h"

namespace lumvault {

// The salt's 128 bits as the carrier holds them; it needs at least 128 samples.
SealedSalt ReadCarrierSalt(const CarrierSamples& carrier);

// A fresh salt, except that a salt sample that must not change gives the bit it holds: the
// salt stays random in the samples that may change, and the wet ones keep the cover's value.
SealedSalt SaltFitting(const CarrierSamples& carrier, const CostTable& costs);

// Writes the salt, then has carry(positions, stream, coins) put the stream of `version` in.
template <typename Carry>
void SealCarrier(const CarrierSamples& carrier, const SealedInput& input, const SealedSalt& salt,
                 const SealedKeys& keys, std::uint8_t version, const Carry& carry) {
    const SealedSaltPositions saltPositions(carrier.Count());
    Coins coins;
    for (int j = 0; j < kSealedSaltBits; ++j) {
        carrier.Match(saltPositions[j], (salt[static_cast<std::size_t>(j / 8)] >> (j % 8)) & 1u,
                      coins);
    }
    const SealedDataPositions positions(keys.Position, saltPositions);
    carry(positions, SealStream(input, keys.Encryption, version), coins);
}

// The salt and the adaptive stream of `version` (2 or 3).
void SealAdaptiveCarrier(const CarrierSamples& carrier, const CostTable& costs,
                         const SealedInput& input, const SealedSalt& salt, const SealedKeys& keys,
                         std::uint8_t version, const WorkControl& control);

// The largest file the adaptive structure of a carrier of `samples` allows, whatever they
// hold, or -1.
std::int64_t AdaptiveStructuralCapacity(std::uint64_t samples);

// The rooms of an adaptive carrier of `samples` whose `changeable` samples may carry safeBits
// and largestBits stream bits (before the salt and the code's width are counted out).
SealedRooms AdaptiveRooms(std::uint64_t samples, std::uint64_t safeBits, std::uint64_t largestBits);

// The adaptive stream of `version` from the carrier under the keys, or nothing.
std::optional<SealedFile> OpenAdaptiveCarrier(const CarrierSamples& carrier,
                                              const SealedDataPositions& positions,
                                              const SealedKeys& keys, std::uint8_t version,
                                              const WorkControl& control);

}  // namespace lumvault
