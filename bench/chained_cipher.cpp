// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/chained_cipher.h"

#include <array>

namespace lumvault::bench {

// Returns a view of the first blockBytes of a static 256-byte table (0xA5, 0xA4, 0xA7 and so on),
// so blockBytes must not exceed 256.
std::span<const std::uint8_t> FixedIv(std::size_t blockBytes) {
    static const std::array<std::uint8_t, 256> iv = [] {
        std::array<std::uint8_t, 256> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(0xA5 ^ i);
        return bytes;
    }();
    return {iv.data(), blockBytes};
}

}  // namespace lumvault::bench
