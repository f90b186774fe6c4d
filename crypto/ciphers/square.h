// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Square: 128-bit block, 128-bit key, eight rounds.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Square final : public TWordCipher<TCipher_Square, 4, WordOrder::Little> {
  public:
    static constexpr CipherSizes Sizes{16, 16, 288};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Square() : TWordCipher(StaticClass()) {}

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // The chained encryption keeps its words out of vector registers (see block_loops.h).
    static constexpr bool ScalarChain = true;
    // Blocks side by side, for blocks that do not wait for each other.
    static constexpr std::size_t Lanes = 2;
    auto EncryptLanes() const;
    auto DecryptLanes() const;
};

}  // namespace lumvault
