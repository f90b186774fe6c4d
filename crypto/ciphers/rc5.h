#pragma once
// RC5-32/12/b: 64-bit block, keys of up to 256 bytes, 12 rounds.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_RC5 final : public TCipher {
  public:
    // The expansion cycles through the key words, so it needs at least one byte.
    static constexpr CipherSizes Sizes{8, 256, 136, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_RC5() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

    // 0 until the first key load, which sets 12 (any value outside 8..16 becomes 12).
    std::int32_t RoundCount() const { return roundCount_; }

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;

  private:
    std::int32_t roundCount_ = 0;
};

}  // namespace lumvault
