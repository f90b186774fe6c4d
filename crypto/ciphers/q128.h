// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Q128: 128-bit block, 128-bit key, 16 rounds driven by a fixed table of 1024 words.
#include <cstddef>
#include <span>

#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Q128 final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{16, 16, 256};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    static constexpr std::size_t TableWords = 1024;
    // The fixed table T shared by the key schedule and the block transforms.
    static std::span<const std::uint32_t, TableWords> Table();

    TCipher_Q128() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
};

}  // namespace lumvault
