// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// MARS (IBM's AES submission): 128-bit block, keys of 4 to 39 words, with the submission's first
// key expansion (47-word temporary array, seven stirring passes).
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_Mars final : public TWordCipher<TCipher_Mars, 4, WordOrder::Little> {
  public:
    // Only whole key words take part in the expansion, so the key has at least one.
    static constexpr CipherSizes Sizes{16, 156, 160, 4};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Mars() : TWordCipher(StaticClass()) {}

    // The bits of w that lie inside a run of at least ten equal bits, less both ends of the run
    // and less bits 0 and 1: where the key expansion repairs a multiplication key.
    static std::uint32_t WeakRunMask(std::uint32_t w);

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    // Chained encryption runs in general registers (see ChainEncryptScalarWords).
    static constexpr bool ScalarChain = true;
};

}  // namespace lumvault
