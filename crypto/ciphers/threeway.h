#pragma once
// 3-Way: 96-bit block, 96-bit key, 11 rounds.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_3Way final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{12, 12, 120};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_3Way() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
};

}  // namespace lumvault
