// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Diamond2 (M. P. Johnson): key-dependent byte substitution boxes joined by a fixed bit
// permutation; TCipher_Diamond2 on 128-bit blocks and TCipher_Diamond2Lite on 64-bit blocks.
#include "crypto/cipher.h"
#include "crypto/secret.h"

namespace lumvault {

class TCipher_Diamond2 : public TCipher {
  public:
    // The box generator reads the key bytes round and round, so an empty key has nothing to give.
    static constexpr CipherSizes Sizes{16, 256, 0, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();
    // The round count this class runs when asked for rounds: 5..15 stay, anything else is 10.
    static std::int32_t ClampRoundCount(std::int32_t rounds);

    TCipher_Diamond2() : TCipher_Diamond2(StaticClass(), &ClampRoundCount) {}

    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

    std::int32_t RoundCount() const { return roundCount_; }
    // RoundCount x BlockBytes boxes of 256 bytes, round by round, or null without a key.
    const std::uint8_t* SubstBoxes() const { return substBoxes_.get(); }
    // The inverse boxes with the rounds in reverse order, so decryption reads them from the front.
    const std::uint8_t* InverseBoxes() const { return inverseBoxes_.get(); }

  protected:
    using RoundClamp = std::int32_t (*)(std::int32_t);
    // clamp is the derived class's ClampRoundCount.
    TCipher_Diamond2(const CipherClass& cipherClass, RoundClamp clamp)
        : TCipher(cipherClass), clampRoundCount_(clamp) {}

    void PrepareKeyLoad(const std::uint8_t* key, std::int32_t& size) override;
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void WipeOwnState() override;

  private:
    RoundClamp clampRoundCount_;
    std::int32_t roundCount_ = 0;
    SecretBytes substBoxes_;
    SecretBytes inverseBoxes_;
};

class TCipher_Diamond2Lite final : public TCipher_Diamond2 {
  public:
    static constexpr CipherSizes Sizes{8, 256, 0, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();
    // 4..30 stay, anything else is 10.
    static std::int32_t ClampRoundCount(std::int32_t rounds);

    TCipher_Diamond2Lite() : TCipher_Diamond2(StaticClass(), &ClampRoundCount) {}
};

}  // namespace lumvault
