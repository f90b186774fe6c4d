#pragma once
// The Enhanced Metafile record types that the checks and the preparation for libemf2svg look
// at, where a record keeps its type and size, and how its numbers are read.
#include <cstdint>

namespace lumvault::emf {

constexpr std::uint32_t kHeader = 1;
constexpr std::uint32_t kEof = 14;
constexpr std::uint32_t kComment = 70;
constexpr std::uint32_t kExtTextOutA = 83;
constexpr std::uint32_t kExtTextOutW = 84;
constexpr std::uint32_t kCreateMonoBrush = 93;
constexpr std::uint32_t kCreateDibPatternBrush = 94;

constexpr std::int64_t kTypeAt = 0;
constexpr std::int64_t kSizeAt = 4;
constexpr std::int64_t kHeaderFileBytesAt = 48;  // nBytes: the length of the whole file

// Every number in the file is little-endian.
inline std::uint32_t ReadU32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

}  // namespace lumvault::emf
