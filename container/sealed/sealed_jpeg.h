// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sealed container in a JPEG's own DCT coefficients (version 3), so that a photo stays a
// JPEG: the salt, keys, stream and keyed positions of version 2 over the AC coefficients
// (jpeg_samples.h), each change a step of one in the coefficient where UERD says it shows least.
// What is changed is the coefficients a JPEG file stores: decoding them to pixels and coding
// them again loses the file.
#include <optional>
#include <span>
#include <string_view>

#include "container/sealed/jpeg_samples.h"
#include "container/sealed/sealed_container.h"

namespace lumvault {

// The stream rates of a JPEG, in bits per non-zero AC coefficient: the safe one keeps the
// field's JPEG detectors near chance; the largest is the most a hide may carry at all.
inline constexpr double kJpegSafeRate = 0.1;
inline constexpr double kJpegLargestRate = 0.5;

// Safe and Largest as for a picture, at the rates above.
SealedRooms SealedJpegRoomsOf(std::span<const CoefficientPlane> planes);

// Whether the JPEG has the samples to hold a file at all: only then does opening cost a key
// derivation.
bool SealedJpegMayHold(std::span<const CoefficientPlane> planes);

// As SealFile and SealFileWithKeys, in the coefficients; a seal stopped part-way leaves them
// part-changed.
void SealJpegFile(std::span<const CoefficientPlane> planes, const SealedInput& input,
                  std::string_view password, const WorkControl& control = {});
void SealJpegFileWithKeys(std::span<const CoefficientPlane> planes, const SealedInput& input,
                          const SealedSalt& salt, const SealedKeys& keys,
                          const WorkControl& control = {});

SealedSalt ReadSealedJpegSalt(std::span<const CoefficientPlane> planes);

// The hidden file, or nothing for a wrong password, a changed coefficient and a JPEG holding
// no sealed file alike.
std::optional<SealedFile> OpenSealedJpegFile(std::span<const CoefficientPlane> planes,
                                             std::string_view password,
                                             const WorkControl& control = {});
std::optional<SealedFile> OpenSealedJpegFileWithKeys(std::span<const CoefficientPlane> planes,
                                                     const SealedKeys& keys,
                                                     const WorkControl& control = {});

}  // namespace lumvault
