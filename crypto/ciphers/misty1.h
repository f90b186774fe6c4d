// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// MISTY1 (RFC 2994): 64-bit block, 128-bit key, 8 rounds with FL layers; the two block halves are
// read and written little-endian.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Misty final : public TWordCipher<TCipher_Misty, 2, WordOrder::Little> {
  public:
    static constexpr CipherSizes Sizes{8, 16, 128};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Misty() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
};

}  // namespace lumvault
