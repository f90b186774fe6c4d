// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Rijndael with 128-bit blocks and keys of up to 32 bytes: AES (FIPS-197) for keys of up to 24
// bytes; 25 to 32 byte keys use this program's own 14-round key expansion (see rijndael.cpp).
#include "crypto/cipher.h"
#include "crypto/secret.h"

namespace lumvault {

class TCipher_Rijndael final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{16, 32, 480};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Rijndael() : TCipher(StaticClass()) {}

    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

    // 10, 12 or 14 once a key is loaded; 0 without one.
    std::int32_t RoundCount() const { return roundCount_; }

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void WipeOwnState() override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;
    void DecryptChain(std::uint8_t* data, std::size_t blocks, std::uint8_t* feedback,
                      std::uint8_t* lastCipher, bool cts) override;

  private:
    Secret<std::int32_t> roundCount_;
};

}  // namespace lumvault
