// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Blowfish: 64-bit block, key of 1 to 56 bytes, as its designer published it.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Blowfish final : public TWordCipher<TCipher_Blowfish, 2, WordOrder::Big> {
  public:
    // The key bytes are taken modulo the key length, so an empty key has nothing to spread.
    static constexpr CipherSizes Sizes{8, 56, 4168, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Blowfish() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Blocks side by side, for blocks that do not wait for each other.
    static constexpr std::size_t Lanes = 4;
    auto EncryptLanes() const;
    auto DecryptLanes() const;
};

}  // namespace lumvault
