#pragma once
// Square: 128-bit block, 128-bit key, eight rounds.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Square final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{16, 16, 288};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Square() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
};

}  // namespace lumvault
