#pragma once
// Blowfish: 64-bit block, key of 1 to 56 bytes, as its designer published it.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Blowfish final : public TCipher {
public:
    // The key bytes are taken modulo the key length, so an empty key has nothing to spread.
    static constexpr CipherSizes Sizes{8, 56, 4168, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Blowfish() : TCipher(StaticClass()) {}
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
