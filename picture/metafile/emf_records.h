// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Enhanced Metafile record types that the checks and the preparation for libemf2svg look
// at, and where a record keeps its type and size.
#include <cstdint>

namespace lumvault::emf {

constexpr std::uint32_t kHeader = 1;
constexpr std::uint32_t kEof = 14;
constexpr std::uint32_t kComment = 70;
constexpr std::uint32_t kExtCreateFontIndirectW = 82;
constexpr std::uint32_t kExtTextOutA = 83;
constexpr std::uint32_t kExtTextOutW = 84;
constexpr std::uint32_t kCreateMonoBrush = 93;
constexpr std::uint32_t kCreateDibPatternBrush = 94;

constexpr std::int64_t kTypeAt = 0;
constexpr std::int64_t kSizeAt = 4;
constexpr std::int64_t kHeaderFileBytesAt = 48;  // nBytes: the length of the whole file

}  // namespace lumvault::emf
