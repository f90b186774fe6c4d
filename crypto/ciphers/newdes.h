// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// NewDES: 64-bit block, 120-bit key, after R. Scott (Cryptologia, 1985).
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_NewDES final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 15, 120};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_NewDES() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
};

}  // namespace lumvault
