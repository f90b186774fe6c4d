#pragma once
// CAST-128 (RFC 2144): 64-bit block, key of up to 16 bytes, 12 or 16 rounds.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Cast128 final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 16, 128};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Cast128() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

    // 12 for keys of up to 10 bytes, 16 for longer ones (RFC 2144, section 2.5).
    std::uint8_t RoundCount() const { return roundCount_; }

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;

  private:
    std::uint8_t roundCount_ = 16;
};

}  // namespace lumvault
