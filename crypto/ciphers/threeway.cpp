// SPDX-License-Identifier: GPL-2.0-or-later
// 3-Way as in J. Daemen's reference description (1993). Blocks and keys are three little-endian
// words a0, a1, a2; the published test vectors list them as a2 a1 a0.
#include "crypto/ciphers/threeway.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kRounds = 11;
constexpr int kConstants = kRounds + 1;

// KeySchedule words: encryption key, its round constants, decryption key, its round constants.
constexpr int kEncryptKey = 0;
constexpr int kEncryptConstants = 3;
constexpr int kDecryptKey = 15;
constexpr int kDecryptConstants = 18;

constexpr std::uint32_t kEncryptStart = 0x0B0B;
constexpr std::uint32_t kDecryptStart = 0xB1B1;

struct Words {
    std::uint32_t a0, a1, a2;
};

// Each round constant is the previous one times x in GF(2)[x] modulo x^16 + x^12 + x^4 + x + 1.
void FillRoundConstants(std::uint32_t value, std::uint32_t* out) {
    for (int i = 0; i < kConstants; ++i) {
        out[i] = value;
        value <<= 1;
        if (value & 0x10000) value ^= 0x11011;
    }
}

inline std::uint32_t ReverseBits(std::uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    return __builtin_bswap32(v);
}

// Reverses the order of all 96 bits.
inline void Mu(Words& s) {
    const std::uint32_t a0 = s.a0;
    s.a0 = ReverseBits(s.a2);
    s.a1 = ReverseBits(s.a1);
    s.a2 = ReverseBits(a0);
}

// (v << 24) ^ (v >> 24): the outer bytes of v swapped, the inner ones cleared, in two
// instructions instead of three.
inline std::uint32_t SwapOuterBytes(std::uint32_t v) {
    return __builtin_bswap32(v) & 0xFF0000FFu;
}

// The reference theta has thirteen shifted terms per word. The eight terms every output word
// shares are the 16- and 8-bit rotations of a0 ^ a1 ^ a2; what remains differs per word.
inline void Theta(Words& s) {
    const std::uint32_t all = s.a0 ^ s.a1 ^ s.a2;
    const std::uint32_t common = Rotl32(all, 16) ^ Rotl32(all, 8);
    const std::uint32_t b0 = s.a0 ^ common ^ SwapOuterBytes(s.a0) ^ (s.a1 << 8) ^ (s.a2 >> 8);
    const std::uint32_t b1 = s.a1 ^ common ^ SwapOuterBytes(s.a1) ^ (s.a2 << 8) ^ (s.a0 >> 8);
    const std::uint32_t b2 = s.a2 ^ common ^ SwapOuterBytes(s.a2) ^ (s.a0 << 8) ^ (s.a1 >> 8);
    s = {b0, b1, b2};
}

// rho = theta, pi_1, gamma, pi_2.
inline void Rho(Words& s) {
    Theta(s);
    const std::uint32_t a0 = Rotr32(s.a0, 10);
    const std::uint32_t a1 = s.a1;
    const std::uint32_t a2 = Rotl32(s.a2, 1);
    const std::uint32_t b0 = a0 ^ (a1 | ~a2);
    const std::uint32_t b1 = a1 ^ (a2 | ~a0);
    const std::uint32_t b2 = a2 ^ (a0 | ~a1);
    s = {Rotl32(b0, 1), b1, Rotr32(b2, 10)};
}

inline void AddRoundKey(Words& s, const std::uint32_t* key, std::uint32_t constant) {
    s.a0 ^= key[0] ^ (constant << 16);
    s.a1 ^= key[1];
    s.a2 ^= key[2] ^ constant;
}

// Encryption and decryption differ only in the key and the constants they are given.
inline void Rounds(Words& s, const std::uint32_t* key, const std::uint32_t* constants) {
    for (int i = 0; i < kRounds; ++i) {
        AddRoundKey(s, key, constants[i]);
        Rho(s);
    }
    AddRoundKey(s, key, constants[kRounds]);
    Theta(s);
}

inline Words Load(const std::uint8_t* p) {
    return {LoadLE32(p), LoadLE32(p + 4), LoadLE32(p + 8)};
}

inline void Encrypt(const std::uint32_t* s, BlockWords<3>& x) {
    Words w{x[0], x[1], x[2]};
    Rounds(w, s + kEncryptKey, s + kEncryptConstants);
    x = {w.a0, w.a1, w.a2};
}

inline void Decrypt(const std::uint32_t* s, BlockWords<3>& x) {
    Words w{x[0], x[1], x[2]};
    Mu(w);
    Rounds(w, s + kDecryptKey, s + kDecryptConstants);
    Mu(w);
    x = {w.a0, w.a1, w.a2};
}

// Lanes blocks side by side, for blocks that do not wait for each other: each block's round is
// one long chain of shifts and logic, so several chains keep the processor's units busy.
template <bool Decrypting, std::size_t Lanes>
inline void CryptLanes(const std::uint32_t* s, std::array<BlockWords<3>, Lanes>& x) {
    const std::uint32_t* key = s + (Decrypting ? kDecryptKey : kEncryptKey);
    const std::uint32_t* constants = s + (Decrypting ? kDecryptConstants : kEncryptConstants);
    Words w[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        w[l] = {x[l][0], x[l][1], x[l][2]};
        if constexpr (Decrypting) Mu(w[l]);
    }
    for (int i = 0; i < kRounds; ++i) {
        for (std::size_t l = 0; l < Lanes; ++l) {
            AddRoundKey(w[l], key, constants[i]);
            Rho(w[l]);
        }
    }
    for (std::size_t l = 0; l < Lanes; ++l) {
        AddRoundKey(w[l], key, constants[kRounds]);
        Theta(w[l]);
        if constexpr (Decrypting) Mu(w[l]);
        x[l] = {w[l].a0, w[l].a1, w[l].a2};
    }
}

}  // namespace

const std::uint8_t TCipher_3Way::ReferenceVector[32] = {
    0x77, 0xfc, 0x77, 0x94, 0x7c, 0x8f, 0xde, 0x21, 0xe9, 0x81, 0xdf, 0x2a, 0xb1, 0xbc, 0x7e, 0xf8,
    0xa3, 0xb6, 0x44, 0x4b, 0xb6, 0xfc, 0x79, 0xc4, 0x9b, 0x68, 0x4f, 0x09, 0xc7, 0xbf, 0x0e, 0x05};

const CipherClass& TCipher_3Way::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_3Way>("TCipher_3Way");
    return cls;
}

void TCipher_3Way::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // A short key counts as zero-padded to 12 bytes.
    std::uint8_t padded[12] = {};
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    std::uint32_t* s = ScheduleAs<std::uint32_t>();
    Words k = Load(padded);
    s[kEncryptKey] = k.a0;
    s[kEncryptKey + 1] = k.a1;
    s[kEncryptKey + 2] = k.a2;
    FillRoundConstants(kEncryptStart, s + kEncryptConstants);
    // Decryption runs the same rounds on the mirrored block with the key mu(theta(k)).
    Theta(k);
    Mu(k);
    s[kDecryptKey] = k.a0;
    s[kDecryptKey + 1] = k.a1;
    s[kDecryptKey + 2] = k.a2;
    FillRoundConstants(kDecryptStart, s + kDecryptConstants);
    SecureZero(padded, sizeof padded);
    SecureZero(&k, sizeof k);
}

auto TCipher_3Way::EncryptWords() const {
    return [s = ScheduleAs<std::uint32_t>()](BlockWords<3>& x) { Encrypt(s, x); };
}

auto TCipher_3Way::DecryptWords() const {
    return [s = ScheduleAs<std::uint32_t>()](BlockWords<3>& x) { Decrypt(s, x); };
}

auto TCipher_3Way::EncryptLanes() const {
    return [s = ScheduleAs<std::uint32_t>()](std::array<BlockWords<3>, Lanes>& x) {
        CryptLanes<false>(s, x);
    };
}

auto TCipher_3Way::DecryptLanes() const {
    return [s = ScheduleAs<std::uint32_t>()](std::array<BlockWords<3>, Lanes>& x) {
        CryptLanes<true>(s, x);
    };
}

template class TWordCipher<TCipher_3Way, 3, WordOrder::Little>;

}  // namespace lumvault
