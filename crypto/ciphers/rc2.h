// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// RC2 (RFC 2268): 64-bit block, keys of 1 to 128 bytes, effective key length fixed at 1024 bits.
#include "crypto/cipher.h"

namespace lumvault {

class TCipher_RC2 final : public TCipher {
  public:
    // The expansion grows the key from its own last bytes, so it needs at least one.
    static constexpr CipherSizes Sizes{8, 128, 128, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_RC2() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;
};

}  // namespace lumvault
