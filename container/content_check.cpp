// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/content_check.h"

namespace lumvault {

// The key goes in before any content, so equal files under different passwords get different
// checks. Pieces must then follow in file order, and Result comes after the last one because it
// closes the hash.
ContentCheckHash::ContentCheckHash(const std::array<std::uint8_t, 32>& stretchedKey) {
    hash_.Start();
    hash_.Absorb(stretchedKey.data(), static_cast<std::int64_t>(stretchedKey.size()));
}

void ContentCheckHash::Absorb(const std::uint8_t* data, std::size_t size) {
    hash_.Absorb(data, static_cast<std::int64_t>(size));
}

std::uint32_t ContentCheckHash::Result() {
    hash_.Finish();
    const std::uint8_t* d = hash_.DigestBytes();
    // Digest bytes 01 02 03 give 0x030201; the top byte stays zero.
    const std::uint32_t check = d[0] | (d[1] << 8) | (d[2] << 16);
    return check == 0 ? 1 : check;
}

std::uint32_t ContentCheck(const std::array<std::uint8_t, 32>& stretchedKey,
                           const std::uint8_t* plain, std::size_t size) {
    ContentCheckHash hash(stretchedKey);
    hash.Absorb(plain, size);
    return hash.Result();
}

}  // namespace lumvault
