#pragma once
// IDEA (X. Lai, J. Massey): 64-bit block, 128-bit key, 8 rounds and an output transformation.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_IDEA final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 16, 208};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_IDEA() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
};

}  // namespace lumvault
