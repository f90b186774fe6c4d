// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_carrier.h"

#include <algorithm>

#include "container/sealed/sealed_adaptive.h"

namespace lumvault {
namespace {

// Data positions of an adaptive carrier: every sample but the salt's.
std::uint64_t PositionCount(std::uint64_t samples) {
    // The test keeps the unsigned subtraction from wrapping in a carrier smaller than the salt.
    return samples > kSealedSaltBits ? samples - kSealedSaltBits : 0;
}

}  // namespace

SealedSalt ReadCarrierSalt(const CarrierSamples& carrier) {
    // The positions follow from the sample count alone, so the salt can be read without any key.
    // SealCarrier puts bit j at the same place.
    const SealedSaltPositions saltPositions(carrier.Count());
    SealedSalt salt{};
    for (int j = 0; j < kSealedSaltBits; ++j) {
        const unsigned bit = carrier.Bit(saltPositions[j]);
        salt[static_cast<std::size_t>(j / 8)] |= static_cast<std::uint8_t>(bit << (j % 8));
    }
    return salt;
}

SealedSalt SaltFitting(const CarrierSamples& carrier, const CostTable& costs) {
    SealedSalt salt = RandomSealedSalt();
    const SealedSalt held = ReadCarrierSalt(carrier);
    const SealedSaltPositions saltPositions(carrier.Count());
    for (int j = 0; j < kSealedSaltBits; ++j) {
        // For a wet sample the random bit gives way to the held one, so SealCarrier later asks
        // that sample for the value it already has. Salt bit 10, for example, is mask 4 in byte 1.
        if (!costs.Wet(saltPositions[j])) continue;
        const auto mask = static_cast<std::uint8_t>(1u << (j % 8));
        auto& byte = salt[static_cast<std::size_t>(j / 8)];
        byte = static_cast<std::uint8_t>((byte & ~mask) |
                                         (held[static_cast<std::size_t>(j / 8)] & mask));
    }
    return salt;
}

void SealAdaptiveCarrier(const CarrierSamples& carrier, const CostTable& costs,
                         const SealedInput& input, const SealedSalt& salt, const SealedKeys& keys,
                         std::uint8_t version, const WorkControl& control) {
    // SealCarrier writes the salt before it calls this. Its coins go unused because the stream may
    // be written by two threads, each drawing from coins of its own.
    SealCarrier(carrier, input, salt, keys, version,
                [&](const SealedDataPositions& positions, const std::vector<std::uint8_t>& stream,
                    Coins&) { WriteAdaptiveStream(carrier, costs, positions, stream, control); });
}

std::int64_t AdaptiveStructuralCapacity(std::uint64_t samples) {
    const std::uint64_t positions = PositionCount(samples);
    // A carrier needs more than 128 + 512 = 640 samples. With 1640 there are 1000 left after salt
    // and width, which at width 1 hold a stream of 125 bytes.
    if (positions <= kRateFieldSamples) return -1;
    return SealedFileForStream((positions - kRateFieldSamples) / 8);
}

SealedRooms AdaptiveRooms(std::uint64_t samples, std::uint64_t safeBits,
                          std::uint64_t largestBits) {
    const std::uint64_t positions = PositionCount(samples);
    if (positions <= kRateFieldSamples) return {};
    const std::uint64_t room = positions - kRateFieldSamples;
    // Each bit budget is capped by the structural room, then cut to whole bytes.
    return {SealedFileForStream(std::min(room, safeBits) / 8),
            SealedFileForStream(std::min(room, largestBits) / 8)};
}

std::optional<SealedFile> OpenAdaptiveCarrier(const CarrierSamples& carrier,
                                              const SealedDataPositions& positions,
                                              const SealedKeys& keys, std::uint8_t version,
                                              const WorkControl& control) {
    const std::int64_t capacity = AdaptiveStructuralCapacity(carrier.Count());
    // The test must come before the cast below, which would turn -1 into a huge limit.
    if (capacity < 0) return std::nullopt;
    AdaptiveStreamSource source(carrier, positions);
    return OpenStream(source, keys.Encryption, version, static_cast<std::uint64_t>(capacity),
                      control);
}

}  // namespace lumvault
