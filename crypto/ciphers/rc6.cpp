// SPDX-License-Identifier: GPL-2.0-or-later
// RC6 with 32-bit little-endian words, as its designers defined it.
#include "crypto/ciphers/rc6.h"

#include <array>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/rc5_key_expansion.h"
#include "crypto/word_cipher_impl.h"

namespace lumvault {
namespace {

// Runs RC6 on a block held as four 32-bit words, where F of b and of d supplies both the masks and
// the rotation counts for a and c. SetupSchedule fixes the round count and expands the key, and
// the member functions at the end bind both into callables for TWordCipher. Decryption exists for
// one block and for several lanes, and the two must give the same results.
inline std::uint32_t F(std::uint32_t x) {
    // Arithmetic wraps modulo 2^32. For x = 1 the product is 3, and rotating it left by 5 gives
    // 96.
    return Rotl32(x * (2 * x + 1), 5);
}

inline void Encrypt(const std::uint32_t* s, int rounds, BlockWords<4>& x) {
    std::uint32_t a = x[0];
    std::uint32_t b = x[1] + s[0];
    std::uint32_t c = x[2];
    std::uint32_t d = x[3] + s[1];
    for (int i = 1; i <= rounds; ++i) {
        const std::uint32_t u = F(b);
        const std::uint32_t v = F(d);
        // Each half is rotated by the low five bits of the other half's F value: v = 37 rotates by
        // 5.
        const std::uint32_t na = Rotl32(a ^ u, static_cast<int>(v & 31)) + s[2 * i];
        const std::uint32_t nc = Rotl32(c ^ v, static_cast<int>(u & 31)) + s[2 * i + 1];
        // (A, B, C, D) := (B, C, D, A)
        a = b;
        // Each old value is moved on before its variable is overwritten: b has already gone to a,
        // and c takes d before d receives na.
        b = nc;
        c = d;
        d = na;
    }
    x[0] = a + s[2 * rounds + 2];
    x[1] = b;
    x[2] = c + s[2 * rounds + 3];
    x[3] = d;
}

inline void Decrypt(const std::uint32_t* s, int rounds, BlockWords<4>& x) {
    // Takes off the last two schedule words first; with 20 rounds these are s[42] and s[43] of 44.
    std::uint32_t a = x[0] - s[2 * rounds + 2];
    std::uint32_t b = x[1];
    std::uint32_t c = x[2] - s[2 * rounds + 3];
    std::uint32_t d = x[3];
    for (int i = rounds; i >= 1; --i) {
        // (A, B, C, D) := (D, A, B, C)
        const std::uint32_t oldA = a;
        a = d;
        d = c;
        c = b;
        b = oldA;
        // After the words are moved back, b and d hold what they held when the round began, so u
        // and v come out the same as in encryption.
        const std::uint32_t u = F(b);
        const std::uint32_t v = F(d);
        c = Rotr32(c - s[2 * i + 1], static_cast<int>(u & 31)) ^ v;
        a = Rotr32(a - s[2 * i], static_cast<int>(v & 31)) ^ u;
    }
    x[0] = a;
    x[1] = b - s[0];
    x[2] = c;
    x[3] = d - s[1];
}

// Decrypt on Lanes blocks side by side, for blocks that do not wait for each other; the words
// are renamed each round instead of moved.
template <std::size_t Lanes>
inline void DecryptLanes(const std::uint32_t* s, int rounds, std::array<BlockWords<4>, Lanes>& x) {
    std::uint32_t a[Lanes], b[Lanes], c[Lanes], d[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        a[l] = x[l][0] - s[2 * rounds + 2];
        b[l] = x[l][1];
        c[l] = x[l][2] - s[2 * rounds + 3];
        d[l] = x[l][3];
    }
    for (int i = rounds; i >= 1; --i) {
        for (std::size_t l = 0; l < Lanes; ++l) {
            // (A, B, C, D) := (D, A, B, C)
            const std::uint32_t na = d[l], nb = a[l], nc = b[l], nd = c[l];
            // All four words of the lane were copied above, so the writes below cannot disturb a
            // value still to be read.
            const std::uint32_t u = F(nb);
            const std::uint32_t v = F(nd);
            c[l] = Rotr32(nc - s[2 * i + 1], static_cast<int>(u & 31)) ^ v;
            a[l] = Rotr32(na - s[2 * i], static_cast<int>(v & 31)) ^ u;
            b[l] = nb;
            d[l] = nd;
        }
    }
    for (std::size_t l = 0; l < Lanes; ++l) {
        x[l] = {a[l], b[l] - s[0], c[l], d[l] - s[1]};
    }
}

}  // namespace

const std::uint8_t TCipher_RC6::ReferenceVector[32] = {
    0x98, 0x71, 0x65, 0xA1, 0x10, 0xFE, 0xBD, 0xF9, 0x07, 0x85, 0x3E, 0xFC, 0x21, 0xDB, 0xFC, 0xA1,
    0x8F, 0x5F, 0x8B, 0xF7, 0x45, 0x28, 0x81, 0x0D, 0xEF, 0x9A, 0x22, 0x7A, 0xF0, 0x62, 0x2C, 0xC6};

const CipherClass& TCipher_RC6::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_RC6>("TCipher_RC6");
    return cls;
}

void TCipher_RC6::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // The count must be settled before the expansion, which writes two words a round plus four: 44
    // for 20 rounds, and 52 words, or 208 bytes, for the limit of 24.
    if (roundCount_ < 16 || roundCount_ > 24) roundCount_ = 20;
    ExpandRc5Key(key, static_cast<std::size_t>(size), ScheduleAs<std::uint32_t>(),
                 2 * static_cast<std::size_t>(roundCount_) + 4);
}

auto TCipher_RC6::EncryptWords() const {
    // Holds a pointer into the schedule, not a copy, so it is meant for use while this key stays
    // loaded.
    return [s = ScheduleAs<std::uint32_t>(), rounds = roundCount_](BlockWords<4>& x) {
        Encrypt(s, rounds, x);
    };
}

auto TCipher_RC6::DecryptWords() const {
    return [s = ScheduleAs<std::uint32_t>(), rounds = roundCount_](BlockWords<4>& x) {
        Decrypt(s, rounds, x);
    };
}

auto TCipher_RC6::DecryptLanes() const {
    // The namespace is spelled out because the plain name would find this member function instead
    // of the free template.
    return [s = ScheduleAs<std::uint32_t>(), rounds = roundCount_](
               std::array<BlockWords<4>, Lanes>& x) { lumvault::DecryptLanes(s, rounds, x); };
}

template class TWordCipher<TCipher_RC6, 4, WordOrder::Little>;

}  // namespace lumvault
