// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// CAST-256 (RFC 2612): 128-bit block, keys of up to 32 bytes, 48 rounds.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Cast256 final : public TWordCipher<TCipher_Cast256, 4, WordOrder::Big> {
  public:
    static constexpr CipherSizes Sizes{16, 32, 384};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Cast256() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Decryption of blocks that do not wait for each other, side by side.
    static constexpr std::size_t Lanes = 2;
    // Chained encryption runs in general registers (see ChainEncryptScalarWords).
    static constexpr bool ScalarChain = true;
    auto DecryptLanes() const;
};

}  // namespace lumvault
