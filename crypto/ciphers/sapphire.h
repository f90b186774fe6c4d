// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sapphire II (M. P. Johnson), a stream cipher run in 32-byte blocks: each byte is one step of
// the stream, and the state runs on from call to call until RestartChain.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_Sapphire final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{32, 1024, 522};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Sapphire() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    // Saves the running state once the key load (with its IV step) is complete.
    void KeyLoaded() override;
    // Returns the stream to the state saved by KeyLoaded.
    void RestartOwnState() override;
};

}  // namespace lumvault
