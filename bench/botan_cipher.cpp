// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/botan_cipher.h"

#include <botan/cipher_mode.h>
#include <botan/stream_cipher.h>

namespace lumvault::bench {
namespace {

// Wraps Botan's cipher objects as ChainedCipher so that the benchmarks can drive them like any
// other side. Each factory returns a function that creates the Botan object, loads the key and
// hands ownership to one of the two wrappers. Run then works in place on that one object, whose
// state carries over from call to call.
class BotanModeCipher final : public ChainedCipher {
  public:
    explicit BotanModeCipher(std::unique_ptr<Botan::Cipher_Mode> mode) : mode_(std::move(mode)) {}
    void Run(std::uint8_t* data, std::size_t size) override { mode_->process(data, size); }

  private:
    std::unique_ptr<Botan::Cipher_Mode> mode_;
};

class BotanStreamCipher final : public ChainedCipher {
  public:
    explicit BotanStreamCipher(std::unique_ptr<Botan::StreamCipher> cipher)
        : cipher_(std::move(cipher)) {}
    void Run(std::uint8_t* data, std::size_t size) override { cipher_->cipher1(data, size); }

  private:
    std::unique_ptr<Botan::StreamCipher> cipher_;
};

}  // namespace

CipherFactory BotanCbc(std::string name) {
    // The name is captured by value because the returned function outlives this call.
    return [name](std::span<const std::uint8_t> key, Direction direction) {
        auto mode = Botan::Cipher_Mode::create_or_throw(
            name + "/CBC/NoPadding",
            direction == Direction::Encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION);
        mode->set_key(key.data(), key.size());
        // The mode itself gives the IV length, which for CBC is the block size.
        const auto iv = FixedIv(mode->default_nonce_length());
        // Called once here and not in Run, where it would begin a new chain with each buffer.
        mode->start(iv.data(), iv.size());
        return std::make_unique<BotanModeCipher>(std::move(mode));
    };
}

CipherFactory BotanRc4() {
    return [](std::span<const std::uint8_t> key, Direction) {
        auto cipher = Botan::StreamCipher::create_or_throw("RC4");
        cipher->set_key(key.data(), key.size());
        return std::make_unique<BotanStreamCipher>(std::move(cipher));
    };
}

}  // namespace lumvault::bench
