// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// FROG (TecApro's AES submission) with a 256-bit block and keys of 1 to 125 bytes.
#include <cstddef>

#include "crypto/cipher.h"

namespace lumvault {

class TCipher_FROG final : public TCipher {
  public:
    // The simple key repeats the key bytes, so there must be at least one.
    static constexpr CipherSizes Sizes{32, 125, 5120, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    // KeySchedule: the encryption internal key, then the decryption one. Each is eight iteration
    // records of XorBytes, SubstPermutation and SpreadPermutation.
    static constexpr std::size_t kIterations = 8;
    static constexpr std::size_t kXorBytesOffset = 0;
    static constexpr std::size_t kSubstOffset = 32;
    static constexpr std::size_t kSpreadOffset = 32 + 256;
    static constexpr std::size_t kRecordBytes = 32 + 256 + 32;
    static constexpr std::size_t kInternalKeyBytes = kIterations * kRecordBytes;

    TCipher_FROG() : TCipher(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
};

}  // namespace lumvault
