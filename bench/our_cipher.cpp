// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/our_cipher.h"

#include <stdexcept>
#include <string>

#include "crypto/cipher_registry.h"

namespace lumvault::bench {
namespace {

// Adapts a registered cipher to the ChainedCipher interface the benchmarks drive. OurCipher finds
// the class by name and returns a factory; a call of that factory creates, tunes and keys a fresh
// cipher and wraps it in an OurChainedCipher. Run then transforms the caller's buffer in place, in
// the direction fixed at construction.
class OurChainedCipher final : public ChainedCipher {
  public:
    OurChainedCipher(std::unique_ptr<TCipher> cipher, Direction direction)
        : cipher_(std::move(cipher)), direction_(direction) {}

    void Run(std::uint8_t* data, std::size_t size) override {
        const auto length = static_cast<std::int64_t>(size);
        if (direction_ == Direction::Encrypt) {
            cipher_->EncryptBytes(data, data, length);
        } else {
            cipher_->DecryptBytes(data, data, length);
        }
    }

  private:
    std::unique_ptr<TCipher> cipher_;
    Direction direction_;
};

}  // namespace

CipherFactory OurCipher(std::string_view registeredName, std::function<void(TCipher&)> tune) {
    RegisterCatalogue();
    const CipherClass* cipherClass = FindCipherClass(registeredName);
    // Checked here rather than inside the factory, so a wrong name fails before any timing starts.
    if (cipherClass == nullptr) {
        throw std::invalid_argument("no registered cipher '" + std::string(registeredName) + "'");
    }
    // Only the pointer is captured, so the registered class must outlive the factory.
    return [cipherClass, tune](std::span<const std::uint8_t> key, Direction direction) {
        auto cipher = cipherClass->Create();
        if (tune) tune(*cipher);
        const auto n = static_cast<std::size_t>(cipherClass->Sizes.BlockBytes);
        cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()), FixedIv(n).data());
        cipher->ChainMode = TCipherMode::cmCBC;
        return std::make_unique<OurChainedCipher>(std::move(cipher), direction);
    };
}

}  // namespace lumvault::bench
