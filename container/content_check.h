// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The 24-bit check of key and content stored in a container's header. CheckBesideCipher
// (work_beside.h) computes it on a second core while the cipher runs over the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>

#include "crypto/hash.h"

namespace lumvault {

// The first three bytes, little-endian, of RIPEMD-256 over the 32 stretched password bytes
// followed by the plain bytes; 0 becomes 1 so that 0 keeps meaning "none".
std::uint32_t ContentCheck(const std::array<std::uint8_t, 32>& stretchedKey,
                           const std::uint8_t* plain, std::size_t size);

// ContentCheck computed a piece at a time.
class ContentCheckHash {
  public:
    explicit ContentCheckHash(const std::array<std::uint8_t, 32>& stretchedKey);
    void Absorb(const std::uint8_t* data, std::size_t size);
    std::uint32_t Result();

  private:
    THash_RipeMD256 hash_;
};

}  // namespace lumvault
