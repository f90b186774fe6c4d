// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/cryptopp_cipher.h"

// Puts Crypto++'s ARC4 behind the ChainedCipher interface, with a factory that builds one cipher
// per key. The macro must come before arc4.h, or the Weak namespace used below is not declared.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/arc4.h>

namespace lumvault::bench {
namespace {

class CryptoppArc4Cipher final : public ChainedCipher {
  public:
    explicit CryptoppArc4Cipher(std::span<const std::uint8_t> key)
        : arc4_(key.data(), key.size()) {}
    // Works in place; successive calls continue the key stream.
    void Run(std::uint8_t* data, std::size_t size) override { arc4_.ProcessData(data, data, size); }

  private:
    CryptoPP::Weak::ARC4 arc4_;
};

}  // namespace

CipherFactory CryptoppArc4() {
    return [](std::span<const std::uint8_t> key, Direction) -> std::unique_ptr<ChainedCipher> {
        return std::make_unique<CryptoppArc4Cipher>(key);
    };
}

}  // namespace lumvault::bench
