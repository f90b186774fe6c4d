// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// 3-Way: 96-bit block, 96-bit key, 11 rounds.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_3Way final : public TWordCipher<TCipher_3Way, 3, WordOrder::Little> {
  public:
    static constexpr CipherSizes Sizes{12, 12, 120};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_3Way() : TWordCipher(StaticClass()) {}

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
