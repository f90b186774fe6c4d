// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SHARK: 64-bit block, 128-bit key, six rounds over GF(2^8).
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Shark final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 16, 112};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Shark() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    // Blocks that do not wait for each other run several side by side.
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
};

}  // namespace lumvault
