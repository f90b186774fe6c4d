// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// RC5-32/12/b: 64-bit block, keys of up to 256 bytes, 12 rounds.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_RC5 final : public TWordCipher<TCipher_RC5, 2, WordOrder::Little> {
  public:
    // The expansion cycles through the key words, so it needs at least one byte.
    static constexpr CipherSizes Sizes{8, 256, 136, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_RC5() : TWordCipher(StaticClass()) {}

    // 0 until the first key load, which sets 12 (any value outside 8..16 becomes 12).
    std::int32_t RoundCount() const { return roundCount_; }

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;

    std::int32_t roundCount_ = 0;
};

}  // namespace lumvault
