#pragma once
// Twofish: 128-bit block, 16 rounds, keys of up to 32 bytes, with the key-dependent S-boxes and
// the MDS matrix folded into four tables at key load. The odd round subkeys use this program's
// own rule (see twofish.cpp), so results differ from the published test vectors.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Twofish final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{16, 32, 4256};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Twofish() : TCipher(StaticClass()) {}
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
