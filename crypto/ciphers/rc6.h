// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// RC6-32/20/b: 128-bit block, keys of up to 256 bytes, 20 rounds.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_RC6 final : public TWordCipher<TCipher_RC6, 4, WordOrder::Little> {
  public:
    // The expansion cycles through the key words, so it needs at least one byte.
    static constexpr CipherSizes Sizes{16, 256, 272, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_RC6() : TWordCipher(StaticClass()) {}

    // 0 until the first key load, which sets 20 (any value outside 16..24 becomes 20).
    std::int32_t RoundCount() const { return roundCount_; }

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Decryption of blocks that do not wait for each other, side by side.
    static constexpr std::size_t Lanes = 2;
    auto DecryptLanes() const;

    std::int32_t roundCount_ = 0;
};

}  // namespace lumvault
