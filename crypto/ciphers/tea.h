// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Two 64-bit block ciphers with a 128-bit key on the Tiny Encryption Algorithm (Wheeler and
// Needham). Both group the terms of their round function their own way, so neither gives the
// published TEA or XTEA answers.
#include "crypto/word_cipher.h"

namespace lumvault {

class TCipher_TEA : public TWordCipher<TCipher_TEA, 2, WordOrder::Little> {
  public:
    static constexpr CipherSizes Sizes{8, 16, 32};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    static constexpr std::int32_t MinCycles = 16;
    static constexpr std::int32_t MaxCycles = 32;

    TCipher_TEA() : TCipher_TEA(StaticClass()) {}

    // Cycles to run, brought into MinCycles..MaxCycles at the next key load. The object keeps
    // running the count its current key was loaded with, whatever is stored here later.
    std::int32_t RoundCount = 0;

  protected:
    explicit TCipher_TEA(const CipherClass& cipherClass) : TWordCipher(cipherClass) {}

    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

    struct KeyWords {
        std::uint32_t K[4];
    };
    KeyWords LoadKeyWords() const;
    std::int32_t Cycles() const { return cycles_; }

    // Blocks side by side in the plain code; more at once in vectors (tea_wide.h).
    static constexpr std::size_t Lanes = 4;
    template <bool Extended, bool Decrypting>
    auto LanesOf() const;
    template <bool Extended, bool Decrypting>
    std::size_t Wide(std::uint8_t* data, std::size_t blocks) const;

  private:
    friend TWordCipher;
    // The word transforms of the block loops, bound to the loaded key.
    auto EncryptWords() const;
    auto DecryptWords() const;
    auto EncryptLanes() const;
    auto DecryptLanes() const;
    std::size_t EncryptWide(std::uint8_t* data, std::size_t blocks) const;
    std::size_t DecryptWide(std::uint8_t* data, std::size_t blocks) const;

    std::int32_t cycles_ = 0;
};

// "TEA extended": the XTEA arrangement, where the running sum picks the key word.
class TCipher_TEAN final : public TWordCipher<TCipher_TEAN, 2, WordOrder::Little, TCipher_TEA> {
  public:
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_TEAN() : TWordCipher(StaticClass()) {}

  private:
    friend TWordCipher;
    auto EncryptWords() const;
    auto DecryptWords() const;
    auto EncryptLanes() const;
    auto DecryptLanes() const;
    std::size_t EncryptWide(std::uint8_t* data, std::size_t blocks) const;
    std::size_t DecryptWide(std::uint8_t* data, std::size_t blocks) const;
};

}  // namespace lumvault
