// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_jpeg.h"

#include <cmath>

#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_carrier.h"
#include "crypto/errors.h"

namespace lumvault {

// Seals a file into a JPEG's AC coefficients and opens it again, using the same carrier code as
// the adaptive picture version but with JPEG samples, costs and version number. Sealing goes from
// the room check through costs and salt to the keys and the write; opening reads the salt, derives
// the keys and searches one version only. The planes are viewed through JpegSamples in both
// directions, so its numbering of the coefficients must stay the same or sealed files are lost.
SealedRooms SealedJpegRoomsOf(std::span<const CoefficientPlane> planes) {
    const JpegSamples samples(planes);
    const auto nonZero = static_cast<double>(CountNonZeroAc(planes));
    // The room follows the non-zero coefficients, not all samples: 200000 of them give 20000
    // stream bits at the safe rate and 100000 at the largest. The casts drop any fraction.
    return AdaptiveRooms(samples.Count(), static_cast<std::uint64_t>(nonZero * kJpegSafeRate),
                         static_cast<std::uint64_t>(nonZero * kJpegLargestRate));
}

bool SealedJpegMayHold(std::span<const CoefficientPlane> planes) {
    return AdaptiveStructuralCapacity(JpegSamples(planes).Count()) >= 0;
}

void SealJpegFile(std::span<const CoefficientPlane> planes, const SealedInput& input,
                  std::string_view password, const WorkControl& control) {
    // The check runs before the salt, the derivation and any change to the coefficients, so a
    // refused file costs little and leaves the JPEG as it was.
    CheckArgument(SealedFits(input.Bytes.size(), SealedJpegRoomsOf(planes)),
                  "the file does not fit into the picture");
    const JpegSamples samples(planes);
    const CoefficientCosts costs(planes);
    // The costs take part in choosing the salt, so they are computed first, and the keys can only
    // follow once the salt is fixed.
    const SealedSalt salt = SaltFitting(samples, costs);
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, salt);
    control.ThrowIfStopped();
    SealAdaptiveCarrier(samples, costs, input, salt, keys, kSealedJpegVersion, control);
}

// Salt and keys must belong together; nothing here can notice a mismatch, and the file would then
// not open with the password.
void SealJpegFileWithKeys(std::span<const CoefficientPlane> planes, const SealedInput& input,
                          const SealedSalt& salt, const SealedKeys& keys,
                          const WorkControl& control) {
    CheckArgument(SealedFits(input.Bytes.size(), SealedJpegRoomsOf(planes)),
                  "the file does not fit into the picture");
    SealAdaptiveCarrier(JpegSamples(planes), CoefficientCosts(planes), input, salt, keys,
                        kSealedJpegVersion, control);
}

SealedSalt ReadSealedJpegSalt(std::span<const CoefficientPlane> planes) {
    return ReadCarrierSalt(JpegSamples(planes));
}

std::optional<SealedFile> OpenSealedJpegFile(std::span<const CoefficientPlane> planes,
                                             std::string_view password,
                                             const WorkControl& control) {
    if (!SealedJpegMayHold(planes)) return std::nullopt;
    control.ThrowIfStopped();
    // The salt is read whether or not anything is hidden: a JPEG without a file yields some 16
    // bytes too, and only the search that follows tells the difference.
    const SealedKeys keys = DeriveSealedKeys(password, ReadSealedJpegSalt(planes));
    control.ThrowIfStopped();
    return OpenSealedJpegFileWithKeys(planes, keys, control);
}

std::optional<SealedFile> OpenSealedJpegFileWithKeys(std::span<const CoefficientPlane> planes,
                                                     const SealedKeys& keys,
                                                     const WorkControl& control) {
    const JpegSamples samples(planes);
    // Repeats the size test for callers that bring their own keys, before SealedSaltPositions,
    // which throws on fewer than 128 samples.
    if (AdaptiveStructuralCapacity(samples.Count()) < 0) return std::nullopt;
    const SealedSaltPositions saltPositions(samples.Count());
    // The data positions are laid out around the salt's, so both must come from the same sample
    // count as when sealing.
    const SealedDataPositions positions(keys.Position, saltPositions);
    return OpenAdaptiveCarrier(samples, positions, keys, kSealedJpegVersion, control);
}

}  // namespace lumvault
