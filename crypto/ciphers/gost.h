// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// GOST 28147-89: 64-bit block, 256-bit key.
#include "crypto/cipher.h"

namespace lumvault {

// Uses the raw key bytes as the whole schedule; single-block calls go through the bulk methods
// with a count of 1, which reload the key words each time.
class TCipher_Gost final : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 32, 32};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_Gost() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    // Copies just size bytes, so a shorter key leaves the schedule's tail untouched.
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    // Runs one block at a time, since each input waits for the previous output.
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;
};

}  // namespace lumvault
