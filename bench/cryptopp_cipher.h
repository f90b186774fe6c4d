// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Crypto++'s side of a comparison: CBC_Mode over one of its block ciphers, with the round count
// or effective key length set where our cipher runs a count of its own.
#include <crypto++/algparam.h>
#include <crypto++/argnames.h>
#include <crypto++/modes.h>

#include "bench/chained_cipher.h"

namespace lumvault::bench {

struct CryptoppTuning {
    int Rounds = 0;            // 0: the library's default
    int EffectiveKeyBits = 0;  // RC2 only; 0: the library's default
};

template <class Mode>
class CryptoppModeCipher final : public ChainedCipher {
  public:
    CryptoppModeCipher(std::span<const std::uint8_t> key, CryptoppTuning tuning) {
        const auto iv = FixedIv(mode_.IVSize());
        CryptoPP::AlgorithmParameters params = CryptoPP::MakeParameters(
            CryptoPP::Name::IV(), CryptoPP::ConstByteArrayParameter(iv.data(), iv.size()));
        if (tuning.Rounds > 0) params(CryptoPP::Name::Rounds(), tuning.Rounds);
        if (tuning.EffectiveKeyBits > 0) {
            params(CryptoPP::Name::EffectiveKeyLength(), tuning.EffectiveKeyBits);
        }
        mode_.SetKey(key.data(), key.size(), params);
    }
    void Run(std::uint8_t* data, std::size_t size) override { mode_.ProcessData(data, data, size); }

  private:
    Mode mode_;
};

template <class Cipher>
CipherFactory CryptoppCbc(CryptoppTuning tuning = {}) {
    return [tuning](std::span<const std::uint8_t> key,
                    Direction direction) -> std::unique_ptr<ChainedCipher> {
        if (direction == Direction::Encrypt) {
            return std::make_unique<
                CryptoppModeCipher<typename CryptoPP::CBC_Mode<Cipher>::Encryption>>(key, tuning);
        }
        return std::make_unique<
            CryptoppModeCipher<typename CryptoPP::CBC_Mode<Cipher>::Decryption>>(key, tuning);
    };
}

// Crypto++'s RC4 key stream; both directions XOR the stream.
CipherFactory CryptoppArc4();

}  // namespace lumvault::bench
