// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The 24-byte record in front of a hidden file's bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvault {

struct HiddenFileHeader {
    std::int32_t HeaderMagic = 0;
    std::string ShortName;    // at most 12 characters
    std::uint32_t Check = 0;  // 24-bit check of key and content; 0 from older writers
    std::uint32_t HiddenSize = 0;
};

// Layout: magic (4, LE), short name (13, zero-ended), check (3, LE), size (4, LE).
std::array<std::uint8_t, 24> BuildHeaderBytes(const HiddenFileHeader& header);

// The header when the first four bytes match the magic bit for bit and the hidden bytes fit in
// what follows; nothing otherwise (too few bytes, foreign magic, size past the end).
std::optional<HiddenFileHeader> ReadHeader(const std::vector<std::uint8_t>& extracted,
                                           std::int32_t magic);
// The same for the first 24 of `available` extracted bytes, given at bytes.
std::optional<HiddenFileHeader> ReadHeader(const std::uint8_t* bytes, std::size_t available,
                                           std::int32_t magic);

}  // namespace lumvault
