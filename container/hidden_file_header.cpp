// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/hidden_file_header.h"

#include <algorithm>
#include <cstring>

#include "crypto/bytes.h"

namespace lumvault {
namespace {

constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kNameField = 13;
constexpr std::size_t kCheckOffset = 17;
constexpr std::size_t kSizeOffset = 20;

}  // namespace

std::array<std::uint8_t, 24> BuildHeaderBytes(const HiddenFileHeader& header) {
    std::array<std::uint8_t, 24> bytes{};
    StoreLE32(bytes.data(), static_cast<std::uint32_t>(header.HeaderMagic));
    // A name that does not fit with its ending zero leaves the field all zero.
    if (header.ShortName.size() < kNameField) {
        std::memcpy(bytes.data() + kNameOffset, header.ShortName.data(), header.ShortName.size());
    }
    bytes[kCheckOffset] = static_cast<std::uint8_t>(header.Check);
    bytes[kCheckOffset + 1] = static_cast<std::uint8_t>(header.Check >> 8);
    bytes[kCheckOffset + 2] = static_cast<std::uint8_t>(header.Check >> 16);
    StoreLE32(bytes.data() + kSizeOffset, header.HiddenSize);
    return bytes;
}

std::optional<HiddenFileHeader> ReadHeader(const std::vector<std::uint8_t>& extracted,
                                           std::int32_t magic) {
    return ReadHeader(extracted.data(), extracted.size(), magic);
}

std::optional<HiddenFileHeader> ReadHeader(const std::uint8_t* b, std::size_t available,
                                           std::int32_t magic) {
    if (available < 24) return std::nullopt;
    // Compared bit for bit, so negative magic numbers work too.
    if (LoadLE32(b) != static_cast<std::uint32_t>(magic)) return std::nullopt;
    HiddenFileHeader header;
    header.HeaderMagic = magic;
    const auto* name = reinterpret_cast<const char*>(b + kNameOffset);
    header.ShortName.assign(name, strnlen(name, kNameField));
    header.Check = b[kCheckOffset] | (b[kCheckOffset + 1] << 8) | (b[kCheckOffset + 2] << 16);
    header.HiddenSize = LoadLE32(b + kSizeOffset);
    // A size past the end of the picture's bytes is no container of ours.
    if (header.HiddenSize > available - 24) return std::nullopt;
    return header;
}

}  // namespace lumvault
