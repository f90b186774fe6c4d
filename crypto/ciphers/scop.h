// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SCOP: a software stream cipher presented as a block cipher with a 128-byte block. Each block
// moves the key stream on, so blocks must be decrypted in the order they were encrypted;
// RestartChain rewinds the key stream to where it stood after the key load.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_SCOP final : public TCipher {
  public:
    // The key preparation extends the key from its own bytes, so it needs at least one. An empty
    // key is refused rather than padded: the password path always brings 32 bytes, and a silent
    // stand-in key would encrypt under a key nobody chose.
    static constexpr CipherSizes Sizes{128, 48, 3104, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SCOP() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void KeyLoaded() override;
    void RestartOwnState() override;
};

}  // namespace lumvault
