// SPDX-License-Identifier: GPL-2.0-or-later
// Sapphire II after M. P. Johnson's design, with this program's key generator: its running sum
// adds the key bytes directly (no card look-up), and the output function pairs Avalanche with
// the last plain and cipher bytes, Ratchet with Rotor.
#include "crypto/ciphers/sapphire.h"

#include <cstring>

#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the running state, then a saved copy of it.
// State: Rotor, Ratchet, Avalanche, LastPlain, LastCipher, then the 256 Cards.
constexpr std::size_t kStateBytes = 261;
constexpr std::size_t kCards = 5;
constexpr std::size_t kBlockBytes = TCipher_Sapphire::Sizes.BlockBytes;

// The state in locals while a block runs, written back once at the end.
class Stream {
  public:
    explicit Stream(std::uint8_t* state)
        : state_(state),
          cards_(state + kCards),
          rotor_(state[0]),
          ratchet_(state[1]),
          avalanche_(state[2]),
          lastPlain_(state[3]),
          lastCipher_(state[4]) {}
    ~Stream() {
        state_[0] = rotor_;
        state_[1] = ratchet_;
        state_[2] = avalanche_;
        state_[3] = lastPlain_;
        state_[4] = lastCipher_;
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::uint8_t Step() {
        std::uint8_t* c = cards_;
        ratchet_ = static_cast<std::uint8_t>(ratchet_ + c[rotor_]);
        ++rotor_;
        const std::uint8_t t = c[lastCipher_];
        c[lastCipher_] = c[ratchet_];
        c[ratchet_] = c[lastPlain_];
        c[lastPlain_] = c[rotor_];
        c[rotor_] = t;
        avalanche_ = static_cast<std::uint8_t>(avalanche_ + c[t]);
        const auto three =
            static_cast<std::uint8_t>(c[lastPlain_] + c[lastCipher_] + c[avalanche_]);
        const auto two = static_cast<std::uint8_t>(c[ratchet_] + c[rotor_]);
        return c[c[three]] ^ c[two];
    }

    void Remember(std::uint8_t plain, std::uint8_t cipher) {
        lastPlain_ = plain;
        lastCipher_ = cipher;
    }

  private:
    std::uint8_t* state_;
    std::uint8_t* cards_;
    std::uint8_t rotor_, ratchet_, avalanche_, lastPlain_, lastCipher_;
};

// Draws shuffle positions from the key by a running byte sum.
class KeyShuffler {
  public:
    KeyShuffler(const std::uint8_t* key, std::size_t length) : key_(key), length_(length) {}
    ~KeyShuffler() { SecureZero(&rsum_, sizeof rsum_); }
    KeyShuffler(const KeyShuffler&) = delete;
    KeyShuffler& operator=(const KeyShuffler&) = delete;

    // A value in 0..limit. Masked candidates above limit are retried; from the 12th try on
    // they are taken modulo limit, which ends the loop.
    std::uint8_t KeyRand(std::uint8_t limit) {
        if (limit == 0) return 0;
        unsigned mask = 1;
        while (mask < limit) mask = 2 * mask + 1;
        unsigned u = 0;
        int tries = 0;
        do {
            rsum_ = static_cast<std::uint8_t>(rsum_ + key_[kp_]);
            if (++kp_ == length_) {
                kp_ = 0;
                rsum_ = static_cast<std::uint8_t>(rsum_ + length_);
            }
            u = rsum_ & mask;
            if (++tries > 11) u %= limit;
        } while (u > limit);
        return static_cast<std::uint8_t>(u);
    }

    std::uint8_t RunningSum() const { return rsum_; }

  private:
    const std::uint8_t* key_;
    std::size_t length_;
    std::size_t kp_ = 0;
    std::uint8_t rsum_ = 0;
};

}  // namespace

const std::uint8_t TCipher_Sapphire::ReferenceVector[32] = {
    0x7C, 0x82, 0x28, 0xB7, 0x39, 0x45, 0x43, 0x9D, 0x44, 0xE0, 0x9C, 0x19, 0x83, 0xD0, 0x39, 0xAC,
    0xB9, 0xB7, 0x75, 0x18, 0x2B, 0x5D, 0xF3, 0x6A, 0xB2, 0x2D, 0x24, 0x07, 0x5F, 0x41, 0xCD, 0x73};

const CipherClass& TCipher_Sapphire::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Sapphire>("TCipher_Sapphire");
    return cls;
}

void TCipher_Sapphire::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t* state = Schedule();
    std::uint8_t* cards = state + kCards;
    if (size <= 0) {
        // An empty key selects a fixed starting state.
        const std::uint8_t indices[kCards] = {1, 3, 5, 7, 11};
        std::memcpy(state, indices, kCards);
        for (int i = 0; i < 256; ++i) cards[i] = static_cast<std::uint8_t>(255 - i);
        return;
    }
    for (int i = 0; i < 256; ++i) cards[i] = static_cast<std::uint8_t>(i);
    KeyShuffler shuffler(key, static_cast<std::size_t>(size));
    for (int i = 255; i >= 1; --i) {
        const std::uint8_t j = shuffler.KeyRand(static_cast<std::uint8_t>(i));
        const std::uint8_t t = cards[i];
        cards[i] = cards[j];
        cards[j] = t;
    }
    state[0] = cards[1];
    state[1] = cards[3];
    state[2] = cards[5];
    state[3] = cards[7];
    state[4] = cards[shuffler.RunningSum()];
}

void TCipher_Sapphire::KeyLoaded() {
    std::memcpy(Schedule() + kStateBytes, Schedule(), kStateBytes);
}

void TCipher_Sapphire::RestartOwnState() {
    std::memcpy(Schedule(), Schedule() + kStateBytes, kStateBytes);
}

void TCipher_Sapphire::EncryptBlock(std::uint8_t* block) {
    Stream stream(Schedule());
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const std::uint8_t p = block[i];
        const auto c = static_cast<std::uint8_t>(p ^ stream.Step());
        stream.Remember(p, c);
        block[i] = c;
    }
}

void TCipher_Sapphire::DecryptBlock(std::uint8_t* block) {
    Stream stream(Schedule());
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const std::uint8_t c = block[i];
        const auto p = static_cast<std::uint8_t>(c ^ stream.Step());
        stream.Remember(p, c);
        block[i] = p;
    }
}

}  // namespace lumvault
