// SPDX-License-Identifier: GPL-2.0-or-later
// Square (J. Daemen, L. Knudsen, V. Rijmen, "The Block Cipher Square", FSE 1997), as in the
// designers' reference implementation: little-endian 32-bit words, table-driven rounds.
//
// Square is theta^-1, a key addition and eight rounds of theta, gamma, pi and key addition.
// Moving theta across the key additions leaves a first key addition with theta(K0), seven
// rounds of gamma, pi, theta and theta(Kr), and a last round of gamma, pi and K8; gamma, pi and
// theta together are four table lookups per word.
#include "crypto/ciphers/square.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/square_field.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kRounds = 8;
constexpr int kKeyWords = 4 * (kRounds + 1);

using square_field::Mul;

using Box = square_field::Box;
using WordTable = std::array<std::uint32_t, 256>;
using RoundTables = std::array<WordTable, 4>;

using square_field::Invert;
using square_field::MakeSBox;

constexpr std::uint32_t Rotl(std::uint32_t v, int n) {
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

// Entry x of table 0: the contribution of a lowest input byte x to theta's output word, with
// theta's coefficients c0..c3 (byte k of the output gains c_k * x); table k takes input byte k
// and is table 0 rotated by 8k bits.
constexpr WordTable MakeColumn(const Box& box, const std::array<std::uint8_t, 4>& c) {
    WordTable t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t v = box[x];
        t[x] = std::uint32_t{Mul(c[0], v)} | std::uint32_t{Mul(c[1], v)} << 8 |
               std::uint32_t{Mul(c[2], v)} << 16 | std::uint32_t{Mul(c[3], v)} << 24;
    }
    return t;
}

constexpr RoundTables Rotations(const WordTable& t0) {
    RoundTables t{};
    for (int k = 0; k < 4; ++k) {
        for (int x = 0; x < 256; ++x) t[k][x] = Rotl(t0[x], 8 * k);
    }
    return t;
}

constexpr Box MakeIdentity() {
    Box b{};
    for (int x = 0; x < 256; ++x) b[x] = static_cast<std::uint8_t>(x);
    return b;
}

constexpr std::array<std::uint8_t, 4> kTheta = {0x02, 0x01, 0x01, 0x03};
constexpr std::array<std::uint8_t, 4> kInverseTheta = {0x0E, 0x09, 0x0D, 0x0B};

constexpr Box kS = MakeSBox();
constexpr Box kInverseS = Invert(kS);
constexpr RoundTables kEncrypt = Rotations(MakeColumn(kS, kTheta));
constexpr RoundTables kDecrypt = Rotations(MakeColumn(kInverseS, kInverseTheta));
constexpr WordTable kThetaOnly = MakeColumn(MakeIdentity(), kTheta);
static_assert(kS[0] == 0xB1 && kS[1] == 0xCE && kS[15] == 0x50);

inline std::uint8_t Byte(std::uint32_t w, int j) {
    return static_cast<std::uint8_t>(w >> (8 * j));
}

inline std::uint32_t Theta(std::uint32_t w) {
    return kThetaOnly[Byte(w, 0)] ^ Rotl32(kThetaOnly[Byte(w, 1)], 8) ^
           Rotl32(kThetaOnly[Byte(w, 2)], 16) ^ Rotl32(kThetaOnly[Byte(w, 3)], 24);
}

struct Block {
    std::uint32_t w0, w1, w2, w3;
};

// New word j gathers byte j of every old word: that is the transposition pi.
inline std::uint32_t Mixed(const RoundTables& t, const Block& b, int j) {
    return t[0][Byte(b.w0, j)] ^ t[1][Byte(b.w1, j)] ^ t[2][Byte(b.w2, j)] ^ t[3][Byte(b.w3, j)];
}

inline std::uint32_t Substituted(const Box& box, const Block& b, int j) {
    return std::uint32_t{box[Byte(b.w0, j)]} | std::uint32_t{box[Byte(b.w1, j)]} << 8 |
           std::uint32_t{box[Byte(b.w2, j)]} << 16 | std::uint32_t{box[Byte(b.w3, j)]} << 24;
}

// keys: nine round keys of four words. The words stay in named scalars: held as an array, the
// compiler vectorises the key addition and sends every round through memory.
inline void Crypt(const RoundTables& t, const Box& box, const std::uint32_t* keys,
                  BlockWords<4>& x) {
    Block b{x[0] ^ keys[0], x[1] ^ keys[1], x[2] ^ keys[2], x[3] ^ keys[3]};
    for (int r = 1; r < kRounds; ++r) {
        const std::uint32_t* k = keys + 4 * r;
        b = Block{Mixed(t, b, 0) ^ k[0], Mixed(t, b, 1) ^ k[1], Mixed(t, b, 2) ^ k[2],
                  Mixed(t, b, 3) ^ k[3]};
    }
    const std::uint32_t* k = keys + 4 * kRounds;
    x = {Substituted(box, b, 0) ^ k[0], Substituted(box, b, 1) ^ k[1],
         Substituted(box, b, 2) ^ k[2], Substituted(box, b, 3) ^ k[3]};
}

// Crypt on Lanes blocks side by side, for blocks that do not wait for each other: their table
// look-ups overlap.
template <std::size_t Lanes>
inline void CryptLanes(const RoundTables& t, const Box& box, const std::uint32_t* keys,
                       std::array<BlockWords<4>, Lanes>& x) {
    Block b[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        b[l] = Block{x[l][0] ^ keys[0], x[l][1] ^ keys[1], x[l][2] ^ keys[2], x[l][3] ^ keys[3]};
    }
    for (int r = 1; r < kRounds; ++r) {
        const std::uint32_t* k = keys + 4 * r;
        for (std::size_t l = 0; l < Lanes; ++l) {
            b[l] = Block{Mixed(t, b[l], 0) ^ k[0], Mixed(t, b[l], 1) ^ k[1],
                         Mixed(t, b[l], 2) ^ k[2], Mixed(t, b[l], 3) ^ k[3]};
        }
    }
    const std::uint32_t* k = keys + 4 * kRounds;
    for (std::size_t l = 0; l < Lanes; ++l) {
        x[l] = {Substituted(box, b[l], 0) ^ k[0], Substituted(box, b[l], 1) ^ k[1],
                Substituted(box, b[l], 2) ^ k[2], Substituted(box, b[l], 3) ^ k[3]};
    }
}

}  // namespace

const std::uint8_t TCipher_Square::ReferenceVector[32] = {
    0x43, 0x9c, 0xa6, 0xc4, 0x67, 0xe8, 0x2e, 0x47, 0x22, 0x95, 0x66, 0x85, 0x06, 0x39, 0x6a, 0xc9,
    0x18, 0x21, 0x20, 0xf7, 0x44, 0x36, 0xf1, 0x61, 0x7d, 0x14, 0x90, 0xb1, 0xa9, 0x68, 0x56, 0xc7};

const CipherClass& TCipher_Square::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Square>("TCipher_Square");
    return cls;
}

// KeySchedule words: encryption keys E0..E8, then decryption keys D0..D8, four words each.
void TCipher_Square::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t padded[16] = {};
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    std::uint32_t* e = ScheduleAs<std::uint32_t>();
    std::uint32_t* d = e + kKeyWords;
    for (int j = 0; j < 4; ++j) e[j] = LoadLE32(padded + 4 * j);
    for (int i = 1; i <= kRounds; ++i) {
        const std::uint32_t* r = e + 4 * (i - 1);
        std::uint32_t* next = e + 4 * i;
        next[0] = r[0] ^ Rotr32(r[3], 8) ^ (1u << (i - 1));
        next[1] = r[1] ^ next[0];
        next[2] = r[2] ^ next[1];
        next[3] = r[3] ^ next[2];
        // Decryption's rounds end in theta^-1, not theta, so they add the keys untransformed,
        // in reverse order.
        std::memcpy(d + 4 * (kRounds - i), next, 16);
        std::uint32_t* previous = e + 4 * (i - 1);
        for (int j = 0; j < 4; ++j) previous[j] = Theta(previous[j]);
    }
    std::memcpy(d + 4 * kRounds, e, 16);
    SecureZero(padded, sizeof padded);
}

auto TCipher_Square::EncryptWords() const {
    return [keys = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Crypt(kEncrypt, kS, keys, x); };
}

auto TCipher_Square::DecryptWords() const {
    return [keys = ScheduleAs<std::uint32_t>() + kKeyWords](BlockWords<4>& x) {
        Crypt(kDecrypt, kInverseS, keys, x);
    };
}

auto TCipher_Square::EncryptLanes() const {
    return [keys = ScheduleAs<std::uint32_t>()](std::array<BlockWords<4>, Lanes>& x) {
        CryptLanes(kEncrypt, kS, keys, x);
    };
}

auto TCipher_Square::DecryptLanes() const {
    return [keys = ScheduleAs<std::uint32_t>() + kKeyWords](std::array<BlockWords<4>, Lanes>& x) {
        CryptLanes(kDecrypt, kInverseS, keys, x);
    };
}

template class TWordCipher<TCipher_Square, 4, WordOrder::Little>;

}  // namespace lumvault
