// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Twofish: 128-bit block, 16 rounds, keys of up to 32 bytes, with the key-dependent S-boxes and
// the MDS matrix folded into four tables at key load. The odd round subkeys use this program's
// own rule (see twofish.cpp), so results differ from the published test vectors.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Twofish final : public TWordCipher<TCipher_Twofish, 4, WordOrder::Little> {
  public:
    static constexpr CipherSizes Sizes{16, 32, 4256};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Twofish() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Chained encryption runs in general registers (see ChainEncryptScalarWords).
    static constexpr bool ScalarChain = true;
    // Blocks side by side, for blocks that do not wait for each other.
    static constexpr std::size_t Lanes = 2;
    auto EncryptLanes() const;
    auto DecryptLanes() const;
};

}  // namespace lumvault
