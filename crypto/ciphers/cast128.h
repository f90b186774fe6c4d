// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// CAST-128 (RFC 2144): 64-bit block, key of up to 16 bytes, 12 or 16 rounds.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Cast128 final : public TWordCipher<TCipher_Cast128, 2, WordOrder::Big> {
  public:
    static constexpr CipherSizes Sizes{8, 16, 128};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Cast128() : TWordCipher(StaticClass()) {}

    // 12 for keys of up to 10 bytes, 16 for longer ones (RFC 2144, section 2.5).
    std::uint8_t RoundCount() const { return roundCount_; }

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

    std::uint8_t roundCount_ = 16;
};

}  // namespace lumvault
