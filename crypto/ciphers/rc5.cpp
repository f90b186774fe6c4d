// SPDX-License-Identifier: GPL-2.0-or-later
// RC5 with 32-bit little-endian words, as its designer defined it.
#include "crypto/ciphers/rc5.h"

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/rc5_key_expansion.h"
#include "crypto/word_cipher_impl.h"

namespace lumvault {
namespace {

// Runs RC5 on a block held as two 32-bit words. SetupSchedule settles the round count and expands
// the key; EncryptWords and DecryptWords then bind that schedule and count into callables for the
// block loops of TWordCipher. A key must therefore be loaded before either is used.
inline void Encrypt(const std::uint32_t* s, int rounds, BlockWords<2>& x) {
    std::uint32_t a = x[0] + s[0];
    std::uint32_t b = x[1] + s[1];
    for (int i = 1; i <= rounds; ++i) {
        a = Rotl32(a ^ b, static_cast<int>(b & 31)) + s[2 * i];
        b = Rotl32(b ^ a, static_cast<int>(a & 31)) + s[2 * i + 1];
    }
    x[0] = a;
    x[1] = b;
}

inline void Decrypt(const std::uint32_t* s, int rounds, BlockWords<2>& x) {
    std::uint32_t a = x[0];
    std::uint32_t b = x[1];
    for (int i = rounds; i >= 1; --i) {
        // b is undone first because its rotation count came from a, which still holds its
        // end-of-round value; a then needs the restored b.
        b = Rotr32(b - s[2 * i + 1], static_cast<int>(a & 31)) ^ a;
        a = Rotr32(a - s[2 * i], static_cast<int>(b & 31)) ^ b;
    }
    x[0] = a - s[0];
    x[1] = b - s[1];
}

}  // namespace

const std::uint8_t TCipher_RC5::ReferenceVector[32] = {
    0x10, 0x39, 0x2C, 0xE0, 0x0B, 0x5F, 0x09, 0x7F, 0xD6, 0xB1, 0x6C, 0x0E, 0xB9, 0x75, 0xD5, 0xCC,
    0xFC, 0xBE, 0xB5, 0x8D, 0x41, 0xAC, 0x54, 0x7C, 0x83, 0x30, 0x26, 0x9D, 0xAC, 0xCB, 0x0A, 0x69};

const CipherClass& TCipher_RC5::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_RC5>("TCipher_RC5");
    return cls;
}

void TCipher_RC5::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // Settled before the expansion, since the count decides how many words are written: 12 rounds
    // take 26, and the limit of 16 takes 34, the 136 bytes declared in Sizes.
    if (roundCount_ < 8 || roundCount_ > 16) roundCount_ = 12;
    ExpandRc5Key(key, static_cast<std::size_t>(size), ScheduleAs<std::uint32_t>(),
                 2 * static_cast<std::size_t>(roundCount_) + 2);
}

auto TCipher_RC5::EncryptWords() const {
    return [s = ScheduleAs<std::uint32_t>(), rounds = roundCount_](BlockWords<2>& x) {
        Encrypt(s, rounds, x);
    };
}

auto TCipher_RC5::DecryptWords() const {
    return [s = ScheduleAs<std::uint32_t>(), rounds = roundCount_](BlockWords<2>& x) {
        Decrypt(s, rounds, x);
    };
}

// Stands after EncryptWords and DecryptWords because their deduced return types must be known
// where they are used.
template class TWordCipher<TCipher_RC5, 2, WordOrder::Little>;

}  // namespace lumvault
