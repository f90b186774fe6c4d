// SPDX-License-Identifier: GPL-2.0-or-later
// CAST-128 exactly as RFC 2144 gives it: big-endian halves, zero-padded short keys, and 12
// rounds for keys of up to 80 bits.
#include "crypto/ciphers/cast128.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/cast_tables.h"
#include "crypto/pinned.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

using tables::CastS1;
using tables::CastS2;
using tables::CastS3;
using tables::CastS4;
using tables::CastS5;
using tables::CastS6;
using tables::CastS7;
using tables::CastS8;

// KeySchedule: words 0..15 the masking subkeys Km1..Km16, words 16..31 the rotation subkeys
// Kr1..Kr16 already cut to 5 bits.
constexpr int kRotationWords = 16;

// The three round functions of RFC 2144, section 2.2.
template <int Type>
inline std::uint32_t F(std::uint32_t d, std::uint32_t km, std::uint32_t kr) {
    // Types 1 and 2 are computed as (S1 ^ S2) + (S4 - S3) and ((S1 + S3) - S2) ^ S4: the same
    // numbers modulo 2^32, with S2, whose byte takes two steps to extract, one operation nearer
    // the end (see Pinned).
    if constexpr (Type == 1) {
        // The mask is added to the data here, XORed in type 2 and subtracted from in type 3. kr is
        // 0..31 because SetupSchedule has cut it.
        const std::uint32_t i = std::rotl(km + d, static_cast<int>(kr));
        // The difference may wrap below zero without harm: 1 - 2 gives 0xFFFFFFFF, and adding that
        // takes 1 away modulo 2^32.
        const std::uint32_t late = Pinned(CastS4[i & 0xFF] - CastS3[(i >> 8) & 0xFF]);
        return Pinned(CastS1[i >> 24] ^ CastS2[(i >> 16) & 0xFF]) + late;
    } else if constexpr (Type == 2) {
        const std::uint32_t i = std::rotl(km ^ d, static_cast<int>(kr));
        // Only the additions and subtractions may trade places. The XOR with CastS4 does not mix
        // with them and has to stay last.
        const std::uint32_t early = Pinned(CastS1[i >> 24] + CastS3[(i >> 8) & 0xFF]);
        return Pinned(early - CastS2[(i >> 16) & 0xFF]) ^ CastS4[i & 0xFF];
    } else {
        // The XOR stands between the addition and the subtraction, so the terms cannot be
        // regrouped as in the other two types.
        const std::uint32_t i = std::rotl(km - d, static_cast<int>(kr));
        return ((CastS1[i >> 24] + CastS2[(i >> 16) & 0xFF]) ^ CastS3[(i >> 8) & 0xFF]) -
               CastS4[i & 0xFF];
    }
}

// Byte i (0..15) of a 128-bit value held as four big-endian words; byte 0 is x0 of RFC 2144.
inline std::uint32_t B(const std::uint32_t* w, int i) {
    // The upper bits of i pick the word and the lower two the byte: i = 0xD is word 3, shifted
    // right by 16, its second byte from the top.
    return (w[i >> 2] >> (24 - 8 * (i & 3))) & 0xFF;
}

// One half of the key schedule of RFC 2144, section 2.4: sixteen subkeys from x, leaving x as
// the next half starts from it.
void SixteenSubkeys(std::uint32_t* x, std::uint32_t* k) {
    // The state moves from x to z and back, twice, and each of these four steps yields four
    // subkeys.
    std::uint32_t z[4];

    // The order of the statements matters: z[1] reads bytes of the new z[0], z[2] those of z[1],
    // and z[3] those of z[2]. The words of x are taken in the order 0, 2, 3, 1.
    z[0] = x[0] ^ CastS5[B(x, 0xD)] ^ CastS6[B(x, 0xF)] ^ CastS7[B(x, 0xC)] ^ CastS8[B(x, 0xE)] ^
           CastS7[B(x, 0x8)];
    z[1] = x[2] ^ CastS5[B(z, 0x0)] ^ CastS6[B(z, 0x2)] ^ CastS7[B(z, 0x1)] ^ CastS8[B(z, 0x3)] ^
           CastS8[B(x, 0xA)];
    z[2] = x[3] ^ CastS5[B(z, 0x7)] ^ CastS6[B(z, 0x6)] ^ CastS7[B(z, 0x5)] ^ CastS8[B(z, 0x4)] ^
           CastS5[B(x, 0x9)];
    z[3] = x[1] ^ CastS5[B(z, 0xA)] ^ CastS6[B(z, 0x9)] ^ CastS7[B(z, 0xB)] ^ CastS8[B(z, 0x8)] ^
           CastS6[B(x, 0xB)];
    // In k[0] to k[3] the first two byte indexes climb from 8 to F while the next two fall from 7
    // to 0. The fifth look-up goes through CastS5 to CastS8 in turn.
    k[0] = CastS5[B(z, 0x8)] ^ CastS6[B(z, 0x9)] ^ CastS7[B(z, 0x7)] ^ CastS8[B(z, 0x6)] ^
           CastS5[B(z, 0x2)];
    k[1] = CastS5[B(z, 0xA)] ^ CastS6[B(z, 0xB)] ^ CastS7[B(z, 0x5)] ^ CastS8[B(z, 0x4)] ^
           CastS6[B(z, 0x6)];
    k[2] = CastS5[B(z, 0xC)] ^ CastS6[B(z, 0xD)] ^ CastS7[B(z, 0x3)] ^ CastS8[B(z, 0x2)] ^
           CastS7[B(z, 0x9)];
    k[3] = CastS5[B(z, 0xE)] ^ CastS6[B(z, 0xF)] ^ CastS7[B(z, 0x1)] ^ CastS8[B(z, 0x0)] ^
           CastS8[B(z, 0xC)];

    // x is overwritten from here on. x[0] depends on z alone, and the following lines read the x
    // words just written, so they must keep their order.
    x[0] = z[2] ^ CastS5[B(z, 0x5)] ^ CastS6[B(z, 0x7)] ^ CastS7[B(z, 0x4)] ^ CastS8[B(z, 0x6)] ^
           CastS7[B(z, 0x0)];
    x[1] = z[0] ^ CastS5[B(x, 0x0)] ^ CastS6[B(x, 0x2)] ^ CastS7[B(x, 0x1)] ^ CastS8[B(x, 0x3)] ^
           CastS8[B(z, 0x2)];
    x[2] = z[1] ^ CastS5[B(x, 0x7)] ^ CastS6[B(x, 0x6)] ^ CastS7[B(x, 0x5)] ^ CastS8[B(x, 0x4)] ^
           CastS5[B(z, 0x1)];
    x[3] = z[3] ^ CastS5[B(x, 0xA)] ^ CastS6[B(x, 0x9)] ^ CastS7[B(x, 0xB)] ^ CastS8[B(x, 0x8)] ^
           CastS6[B(z, 0x3)];
    // These four subkeys come from x and use another byte pattern: the first two indexes start at
    // 3 and 2, the next two at C and D.
    k[4] = CastS5[B(x, 0x3)] ^ CastS6[B(x, 0x2)] ^ CastS7[B(x, 0xC)] ^ CastS8[B(x, 0xD)] ^
           CastS5[B(x, 0x8)];
    k[5] = CastS5[B(x, 0x1)] ^ CastS6[B(x, 0x0)] ^ CastS7[B(x, 0xE)] ^ CastS8[B(x, 0xF)] ^
           CastS6[B(x, 0xD)];
    k[6] = CastS5[B(x, 0x7)] ^ CastS6[B(x, 0x6)] ^ CastS7[B(x, 0x8)] ^ CastS8[B(x, 0x9)] ^
           CastS7[B(x, 0x3)];
    k[7] = CastS5[B(x, 0x5)] ^ CastS6[B(x, 0x4)] ^ CastS7[B(x, 0xA)] ^ CastS8[B(x, 0xB)] ^
           CastS8[B(x, 0x7)];

    // The same mixing as at the top, but x has changed since, so z gets new values.
    z[0] = x[0] ^ CastS5[B(x, 0xD)] ^ CastS6[B(x, 0xF)] ^ CastS7[B(x, 0xC)] ^ CastS8[B(x, 0xE)] ^
           CastS7[B(x, 0x8)];
    z[1] = x[2] ^ CastS5[B(z, 0x0)] ^ CastS6[B(z, 0x2)] ^ CastS7[B(z, 0x1)] ^ CastS8[B(z, 0x3)] ^
           CastS8[B(x, 0xA)];
    z[2] = x[3] ^ CastS5[B(z, 0x7)] ^ CastS6[B(z, 0x6)] ^ CastS7[B(z, 0x5)] ^ CastS8[B(z, 0x4)] ^
           CastS5[B(x, 0x9)];
    z[3] = x[1] ^ CastS5[B(z, 0xA)] ^ CastS6[B(z, 0x9)] ^ CastS7[B(z, 0xB)] ^ CastS8[B(z, 0x8)] ^
           CastS6[B(x, 0xB)];
    // The first four byte indexes of each line are those of k[4] to k[7], now read from z. The
    // fifth differs in its lowest bit, as 9 does from 8, so a line copied from above would be
    // wrong.
    k[8] = CastS5[B(z, 0x3)] ^ CastS6[B(z, 0x2)] ^ CastS7[B(z, 0xC)] ^ CastS8[B(z, 0xD)] ^
           CastS5[B(z, 0x9)];
    k[9] = CastS5[B(z, 0x1)] ^ CastS6[B(z, 0x0)] ^ CastS7[B(z, 0xE)] ^ CastS8[B(z, 0xF)] ^
           CastS6[B(z, 0xC)];
    k[10] = CastS5[B(z, 0x7)] ^ CastS6[B(z, 0x6)] ^ CastS7[B(z, 0x8)] ^ CastS8[B(z, 0x9)] ^
            CastS7[B(z, 0x2)];
    k[11] = CastS5[B(z, 0x5)] ^ CastS6[B(z, 0x4)] ^ CastS7[B(z, 0xA)] ^ CastS8[B(z, 0xB)] ^
            CastS8[B(z, 0x6)];

    // The x computed here feeds the last four subkeys and is also the state that the second call
    // in SetupSchedule starts from.
    x[0] = z[2] ^ CastS5[B(z, 0x5)] ^ CastS6[B(z, 0x7)] ^ CastS7[B(z, 0x4)] ^ CastS8[B(z, 0x6)] ^
           CastS7[B(z, 0x0)];
    x[1] = z[0] ^ CastS5[B(x, 0x0)] ^ CastS6[B(x, 0x2)] ^ CastS7[B(x, 0x1)] ^ CastS8[B(x, 0x3)] ^
           CastS8[B(z, 0x2)];
    x[2] = z[1] ^ CastS5[B(x, 0x7)] ^ CastS6[B(x, 0x6)] ^ CastS7[B(x, 0x5)] ^ CastS8[B(x, 0x4)] ^
           CastS5[B(z, 0x1)];
    x[3] = z[3] ^ CastS5[B(x, 0xA)] ^ CastS6[B(x, 0x9)] ^ CastS7[B(x, 0xB)] ^ CastS8[B(x, 0x8)] ^
           CastS6[B(z, 0x3)];
    // Back to the byte pattern of k[0] to k[3], read from x, again with the fifth index changed in
    // its lowest bit.
    k[12] = CastS5[B(x, 0x8)] ^ CastS6[B(x, 0x9)] ^ CastS7[B(x, 0x7)] ^ CastS8[B(x, 0x6)] ^
            CastS5[B(x, 0x3)];
    k[13] = CastS5[B(x, 0xA)] ^ CastS6[B(x, 0xB)] ^ CastS7[B(x, 0x5)] ^ CastS8[B(x, 0x4)] ^
            CastS6[B(x, 0x7)];
    k[14] = CastS5[B(x, 0xC)] ^ CastS6[B(x, 0xD)] ^ CastS7[B(x, 0x3)] ^ CastS8[B(x, 0x2)] ^
            CastS7[B(x, 0x8)];
    k[15] = CastS5[B(x, 0xE)] ^ CastS6[B(x, 0xF)] ^ CastS7[B(x, 0x1)] ^ CastS8[B(x, 0x0)] ^
            CastS8[B(x, 0xD)];

    // z is derived from the key, so it is cleared here; x belongs to the caller, which wipes it
    // after the second half.
    SecureZero(z, sizeof z);
}

// The rounds are written out because the round type is a template argument and must be known at
// compile time. The types cycle 1, 2, 3, and the halves alternate as targets instead of being
// swapped.
inline void Encrypt(const std::uint32_t* km, std::uint8_t rounds, BlockWords<2>& x) {
    const std::uint32_t* kr = km + kRotationWords;
    std::uint32_t l = x[0];
    std::uint32_t r = x[1];
    l ^= F<1>(r, km[0], kr[0]);
    r ^= F<2>(l, km[1], kr[1]);
    l ^= F<3>(r, km[2], kr[2]);
    r ^= F<1>(l, km[3], kr[3]);
    l ^= F<2>(r, km[4], kr[4]);
    r ^= F<3>(l, km[5], kr[5]);
    l ^= F<1>(r, km[6], kr[6]);
    r ^= F<2>(l, km[7], kr[7]);
    l ^= F<3>(r, km[8], kr[8]);
    r ^= F<1>(l, km[9], kr[9]);
    l ^= F<2>(r, km[10], kr[10]);
    r ^= F<3>(l, km[11], kr[11]);
    // A 12-round key leaves subkeys 12 to 15 unused, although the schedule has computed them.
    if (rounds > 12) {
        l ^= F<1>(r, km[12], kr[12]);
        r ^= F<2>(l, km[13], kr[13]);
        l ^= F<3>(r, km[14], kr[14]);
        r ^= F<1>(l, km[15], kr[15]);
    }
    // After an even number of rounds r holds the last right half, which goes first.
    x = {r, l};
}

inline void Decrypt(const std::uint32_t* km, std::uint8_t rounds, BlockWords<2>& x) {
    const std::uint32_t* kr = km + kRotationWords;
    // The first word is the half that Encrypt held in r, so loading it into r undoes the crossing.
    std::uint32_t r = x[0];
    std::uint32_t l = x[1];
    // The rounds have to be undone from the last one that ran. With 12 rounds that is index 11, so
    // this group is skipped under the same condition as in Encrypt.
    if (rounds > 12) {
        r ^= F<1>(l, km[15], kr[15]);
        l ^= F<3>(r, km[14], kr[14]);
        r ^= F<2>(l, km[13], kr[13]);
        l ^= F<1>(r, km[12], kr[12]);
    }
    r ^= F<3>(l, km[11], kr[11]);
    l ^= F<2>(r, km[10], kr[10]);
    r ^= F<1>(l, km[9], kr[9]);
    l ^= F<3>(r, km[8], kr[8]);
    r ^= F<2>(l, km[7], kr[7]);
    l ^= F<1>(r, km[6], kr[6]);
    r ^= F<3>(l, km[5], kr[5]);
    l ^= F<2>(r, km[4], kr[4]);
    r ^= F<1>(l, km[3], kr[3]);
    l ^= F<3>(r, km[2], kr[2]);
    r ^= F<2>(l, km[1], kr[1]);
    l ^= F<1>(r, km[0], kr[0]);
    x = {l, r};
}

// Encrypt or Decrypt on Lanes blocks side by side, for blocks that do not wait for each other:
// round i (0-based) has type i % 3 + 1 and XORs into the left half when i is even.
template <std::size_t Lanes>
struct CastLanes {
    // Points at the whole 32-word schedule, masks first and rotations after them, and does not own
    // it.
    const std::uint32_t* Km;
    std::uint32_t Half[2][Lanes];  // left, right

    template <int Round>
    void Step() {
        constexpr int into = Round % 2 == 0 ? 0 : 1;
        // Round 5, for example, takes words 5 and 21, uses F<3> and writes the right half, just as
        // the sixth line of Encrypt does.
        const std::uint32_t km = Km[Round], kr = Km[kRotationWords + Round];
        for (std::size_t l = 0; l < Lanes; ++l) {
            Half[into][l] ^= F<Round % 3 + 1>(Half[1 - into][l], km, kr);
        }
    }

    // A fold over the comma operator runs strictly from left to right. That is needed because each
    // round reads the half that the round before it wrote.
    template <int... Rounds>
    void Forward(std::integer_sequence<int, Rounds...>) {
        (Step<Rounds>(), ...);
    }
    // The rounds count down from Last: Backward<15> over 0, 1, 2, 3 runs rounds 15, 14, 13, 12.
    template <int Last, int... Rounds>
    void Backward(std::integer_sequence<int, Rounds...>) {
        (Step<Last - Rounds>(), ...);
    }
};

template <bool Decrypting, std::size_t Lanes>
inline void CryptLanes(const std::uint32_t* km, std::uint8_t rounds,
                       std::array<BlockWords<2>, Lanes>& x) {
    CastLanes<Lanes> c{km, {}};
    // Decryption starts from the halves as encryption left them: (r, l).
    for (std::size_t l = 0; l < Lanes; ++l) {
        c.Half[0][l] = x[l][Decrypting ? 1 : 0];
        c.Half[1][l] = x[l][Decrypting ? 0 : 1];
    }
    if constexpr (Decrypting) {
        // The optional late rounds come first here and last in encryption, so the 12 common rounds
        // can share one call in each direction.
        if (rounds > 12) c.template Backward<15>(std::make_integer_sequence<int, 4>{});
        c.template Backward<11>(std::make_integer_sequence<int, 12>{});
    } else {
        c.Forward(std::make_integer_sequence<int, 12>{});
        // Despite its name, Backward runs upwards here: 15 minus 3, 2, 1, 0 gives rounds 12, 13,
        // 14, 15.
        if (rounds > 12) c.template Backward<15>(std::integer_sequence<int, 3, 2, 1, 0>{});
    }
    // After an even number of rounds the half last written goes first.
    for (std::size_t l = 0; l < Lanes; ++l) {
        // Encryption stores (right, left) and decryption (left, right), the same order as the
        // single-block functions, so both paths give equal bytes.
        x[l] = {c.Half[Decrypting ? 0 : 1][l], c.Half[Decrypting ? 1 : 0][l]};
    }
}

}  // namespace

const std::uint8_t TCipher_Cast128::ReferenceVector[32] = {
    0x6c, 0x27, 0xd1, 0x4c, 0xf6, 0xba, 0x76, 0xe7, 0xa4, 0x78, 0x1c, 0x20, 0x18, 0x8c, 0x30, 0xbc,
    0xd2, 0x9a, 0xf6, 0x2a, 0x63, 0x1f, 0xfd, 0x04, 0x89, 0x3f, 0xc7, 0x0e, 0x07, 0xa9, 0x94, 0x9b};

const CipherClass& TCipher_Cast128::StaticClass() {
    // Registry look-ups compare this object's address, so each call has to return the same one.
    static const CipherClass cls = MakeCipherClass<TCipher_Cast128>("TCipher_Cast128");
    return cls;
}

void TCipher_Cast128::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // The limit is inclusive: a key of 10 bytes (80 bits) gets 12 rounds, one of 11 bytes gets 16.
    roundCount_ = size <= 10 ? 12 : 16;
    // Short keys are filled up with zeros at the end: 01 02 03 04 05 loads as 0x01020304,
    // 0x05000000, 0, 0. A size above 16 would overrun the array, so the key has to be cut before
    // it gets here.
    std::uint8_t padded[16] = {};
    // With no key bytes the pointer may be null, which memcpy does not allow even for a length of
    // 0.
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    std::uint32_t x[4];
    for (int i = 0; i < 4; ++i) x[i] = LoadBE32(padded + 4 * i);

    // All sixteen pairs are made even for 12 rounds; the rotation half keeps only 5 bits.
    std::uint32_t* s = ScheduleAs<std::uint32_t>();
    // The first call leaves x advanced and the second goes on from there. Reloading x between them
    // would make the rotation subkeys repeat the masking ones.
    SixteenSubkeys(x, s);
    SixteenSubkeys(x, s + kRotationWords);
    // A word such as 0x12345678 becomes 24, a rotation count within 0..31.
    for (int i = kRotationWords; i < 2 * kRotationWords; ++i) s[i] &= 31;

    SecureZero(padded, sizeof padded);
    SecureZero(x, sizeof x);
}

auto TCipher_Cast128::EncryptWords() const {
    // The schedule is captured by pointer but the round count by value. A lambda made before a new
    // key is loaded would pair the new schedule with the old count, so it has to be fetched again.
    return [km = ScheduleAs<std::uint32_t>(), rounds = roundCount_](BlockWords<2>& x) {
        Encrypt(km, rounds, x);
    };
}

auto TCipher_Cast128::DecryptWords() const {
    return [km = ScheduleAs<std::uint32_t>(), rounds = roundCount_](BlockWords<2>& x) {
        Decrypt(km, rounds, x);
    };
}

auto TCipher_Cast128::EncryptLanes() const {
    return [km = ScheduleAs<std::uint32_t>(), rounds = roundCount_](
               std::array<BlockWords<2>, Lanes>& x) { CryptLanes<false>(km, rounds, x); };
}

auto TCipher_Cast128::DecryptLanes() const {
    return [km = ScheduleAs<std::uint32_t>(), rounds = roundCount_](
               std::array<BlockWords<2>, Lanes>& x) { CryptLanes<true>(km, rounds, x); };
}

// Placed after the four functions with deduced return types, since the template cannot use them
// before their bodies are known.
template class TWordCipher<TCipher_Cast128, 2, WordOrder::Big>;

}  // namespace lumvault
