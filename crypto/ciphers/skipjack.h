// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Skipjack: 64-bit block, 80-bit key, as NIST published it in 1998.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Skipjack final : public TWordCipher<TCipher_Skipjack, 2, WordOrder::Big> {
  public:
    static constexpr CipherSizes Sizes{8, 10, 2560};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Skipjack() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Decryption of blocks that do not wait for each other, side by side.
    static constexpr std::size_t Lanes = 4;
    auto DecryptLanes() const;
};

}  // namespace lumvault
