// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// RC4 run as a 16-byte block cipher: each block is XORed with the next 16 key-stream bytes.
#include "crypto/cipher.h"
#include "crypto/secret.h"

namespace lumvault {

class TCipher_RC4 final : public TCipher {
  public:
    // The key is repeated over 256 bytes, taken modulo its length: an empty key has nothing to
    // repeat.
    static constexpr CipherSizes Sizes{16, 256, 512, 1};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_RC4() : TCipher(StaticClass()) {}

    // Each call moves the key stream on by 16 bytes; decryption is the same XOR.
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void KeyLoaded() override;
    void RestartOwnState() override;
    void WipeOwnState() override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;

  private:
    // The next length bytes of the key stream.
    void KeyStream(std::uint8_t* out, std::size_t length);

    // The two indices of the key stream.
    struct StreamPosition {
        std::uint8_t I = 0;
        std::uint8_t J = 0;
    };
    Secret<StreamPosition> stream_;  // where the stream stands
    Secret<StreamPosition> saved_;   // where it stood after the key load
};

}  // namespace lumvault
