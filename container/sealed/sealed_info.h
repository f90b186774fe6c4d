// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sealed container's first message: what the hidden file is, in a fixed size so that its
// length tells nothing about the name.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumvault {

// The first message names the version of the format that carries it: 1 puts one stream bit in
// each of its samples, 2 spreads the stream over the samples where changes show least, 3 does
// the same in a JPEG's DCT coefficients.
inline constexpr std::uint8_t kSealedScatteredVersion = 1;
inline constexpr std::uint8_t kSealedAdaptiveVersion = 2;
inline constexpr std::uint8_t kSealedJpegVersion = 3;  // in a JPEG's DCT coefficients
inline constexpr std::size_t kSealedNameBytes = 255;
// version (1), name length (1), name (255, zero-padded), size (8), seconds (8), nanoseconds (4)
inline constexpr std::size_t kSealedInfoBytes = 1 + 1 + kSealedNameBytes + 8 + 8 + 4;

struct SealedFileInfo {
    std::string Name;                       // UTF-8, at most 255 bytes
    std::uint64_t Size = 0;                 // bytes of the hidden file
    std::int64_t ModifiedSeconds = 0;       // since 1970-01-01 00:00:00 UTC
    std::uint32_t ModifiedNanoseconds = 0;  // 0..999 999 999
};

// The name as the first message stores it: cut to at most 255 bytes at a character boundary,
// every byte sequence that is not UTF-8 replaced by U+FFFD (EF BF BD).
std::string SealedStoredName(std::string_view name);

// The stored name comes from the picture (made by anyone): it is used as a file name only when
// it is a plain one, well-formed UTF-8 without folders ("/", "\\", "." or "..") and without
// control characters (escape sequences, newlines) or characters that reorder the text around
// them (which can make a name show another extension than it has); otherwise "restored".
std::string UsableSealedName(std::string_view stored);

// Throws for a name over 255 bytes or nanoseconds past 999 999 999.
std::array<std::uint8_t, kSealedInfoBytes> EncodeSealedInfo(const SealedFileInfo& info,
                                                            std::uint8_t version);
// Nothing for another version than the one given, a name length over 255, padding that is not zero
// or nanoseconds past 999 999 999.
std::optional<SealedFileInfo> DecodeSealedInfo(const std::uint8_t* bytes, std::uint8_t version);

}  // namespace lumvault
