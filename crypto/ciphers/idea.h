// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// IDEA (X. Lai, J. Massey): 64-bit block, 128-bit key, 8 rounds and an output transformation.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_IDEA final : public TWordCipher<TCipher_IDEA, 2, WordOrder::Big> {
  public:
    static constexpr CipherSizes Sizes{8, 16, 208};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_IDEA() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Blocks side by side in the plain code; more at once in vectors (idea_wide.h).
    static constexpr std::size_t Lanes = 4;
    auto EncryptLanes() const;
    auto DecryptLanes() const;
    std::size_t EncryptWide(std::uint8_t* data, std::size_t blocks) const;
    std::size_t DecryptWide(std::uint8_t* data, std::size_t blocks) const;
};

}  // namespace lumvault
