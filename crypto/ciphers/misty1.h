#pragma once
// MISTY1 (RFC 2994): 64-bit block, 128-bit key, 8 rounds with FL layers; the two block halves are
// read and written little-endian.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Misty final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 16, 128};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Misty() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;
};

}  // namespace lumvault
