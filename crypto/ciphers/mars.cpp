// SPDX-License-Identifier: GPL-2.0-or-later
// MARS with little-endian words: 8 rounds of forward mixing, 16 keyed core rounds and 8 rounds of
// backward mixing.
#include "crypto/ciphers/mars.h"

#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/mars_tables.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: K[0..3] pre-whitening, K[4..35] the core-round pairs, K[36..39] post-whitening.
constexpr int kKeyWords = 40;
// The 7 seed words t[0..6] plus the 40 generated words t[7..46] that become the subkeys.
constexpr int kTempWords = 47;
constexpr int kStirPasses = 7;

// The two 256-word halves of one 512-word table. The mixing rounds index a half with one byte; the
// core rounds and the key expansion index the whole table with 9 bits through SBox.
const std::uint32_t* const S0 = tables::MarsS;
const std::uint32_t* const S1 = tables::MarsS + 256;

inline std::uint32_t SBox(std::uint32_t x) {
    return tables::MarsS[x & 511];
}

struct Words {
    std::uint32_t d0, d1, d2, d3;
};

// (D0, D1, D2, D3) := (D1, D2, D3, D0)
inline void RotateLeft(Words& d) {
    // The braces build a complete temporary before the assignment, so each member is read before
    // it is overwritten.
    d = {d.d1, d.d2, d.d3, d.d0};
}
inline void RotateRight(Words& d) {
    d = {d.d3, d.d0, d.d1, d.d2};
}

// The E-function: (l, m, r) from x and the round's key pair.
inline void EFunction(std::uint32_t x, std::uint32_t k1, std::uint32_t k2, std::uint32_t& l,
                      std::uint32_t& m, std::uint32_t& r) {
    m = x + k1;
    r = Rotl32(x, 13) * k2;
    // The look-up needs m before its rotation below. Both rotation counts depend on the data: m
    // turns by the low five bits of the product after its first turn by 5, l by those after the
    // second.
    l = SBox(m);
    r = Rotl32(r, 5);
    m = Rotl32(m, static_cast<int>(r & 31));
    l ^= r;
    r = Rotl32(r, 5);
    l ^= r;
    l = Rotl32(l, static_cast<int>(r & 31));
}

// Mixing without key material: the four bytes of d0 pick table words that change the other three
// words, and RotateLeft then makes the next word the source.
inline void ForwardMix(Words& d, int round) {
    const std::uint32_t x = d.d0;
    d.d1 ^= S0[x & 0xFF];
    d.d1 += S1[(x >> 8) & 0xFF];
    d.d2 += S0[(x >> 16) & 0xFF];
    d.d3 ^= S1[x >> 24];
    d.d0 = Rotr32(x, 24);
    // These additions use d3 and d1 as just modified, so UndoForwardMix has to subtract them
    // before it restores those two words.
    if (round == 0 || round == 4) d.d0 += d.d3;
    if (round == 1 || round == 5) d.d0 += d.d1;
    RotateLeft(d);
}

inline void UndoForwardMix(Words& d, int round) {
    RotateRight(d);
    if (round == 0 || round == 4) d.d0 -= d.d3;
    if (round == 1 || round == 5) d.d0 -= d.d1;
    d.d0 = Rotl32(d.d0, 24);
    // d0 is again the value that ForwardMix indexed with, so the same four table words come out.
    // For d1 the steps run backwards: the later addition is taken off before the XOR.
    const std::uint32_t x = d.d0;
    d.d3 ^= S1[x >> 24];
    d.d2 -= S0[(x >> 16) & 0xFF];
    d.d1 -= S1[(x >> 8) & 0xFF];
    d.d1 ^= S0[x & 0xFF];
}

inline void Core(Words& d, const std::uint32_t* k, int round) {
    std::uint32_t l, m, r;
    // Round 0 takes k[4] and k[5], round 15 takes k[34] and k[35]. The odd-numbered key of a pair
    // is the multiplier, which is why SetupSchedule repairs only the odd indices 5 to 35.
    EFunction(d.d0, k[2 * round + 4], k[2 * round + 5], l, m, r);
    d.d0 = Rotl32(d.d0, 13);
    d.d2 += m;
    // The second eight rounds swap the roles of d1 and d3; UndoCore must branch at the same round.
    if (round < 8) {
        d.d1 += l;
        d.d3 ^= r;
    } else {
        d.d3 += l;
        d.d1 ^= r;
    }
    RotateLeft(d);
}

inline void UndoCore(Words& d, const std::uint32_t* k, int round) {
    RotateRight(d);
    // Core changes its source word only by this rotation. Turning it back gives E its original
    // input, so the same l, m and r are recomputed and E itself never has to be inverted.
    d.d0 = Rotr32(d.d0, 13);
    std::uint32_t l, m, r;
    EFunction(d.d0, k[2 * round + 4], k[2 * round + 5], l, m, r);
    d.d2 -= m;
    if (round < 8) {
        d.d1 -= l;
        d.d3 ^= r;
    } else {
        d.d3 -= l;
        d.d1 ^= r;
    }
}

inline void BackwardMix(Words& d, int round) {
    // Unlike in ForwardMix, the additive step comes before the look-ups, so x must be read after
    // it; UndoBackwardMix accordingly adds back last.
    if (round == 2 || round == 6) d.d0 -= d.d3;
    if (round == 3 || round == 7) d.d0 -= d.d1;
    const std::uint32_t x = d.d0;
    d.d1 ^= S1[x & 0xFF];
    d.d2 -= S0[x >> 24];
    d.d3 -= S1[(x >> 16) & 0xFF];
    d.d3 ^= S0[(x >> 8) & 0xFF];
    d.d0 = Rotl32(x, 24);
    RotateLeft(d);
}

inline void UndoBackwardMix(Words& d, int round) {
    RotateRight(d);
    d.d0 = Rotr32(d.d0, 24);
    const std::uint32_t x = d.d0;
    d.d3 ^= S0[(x >> 8) & 0xFF];
    d.d3 += S1[(x >> 16) & 0xFF];
    d.d2 += S0[x >> 24];
    d.d1 ^= S1[x & 0xFF];
    if (round == 2 || round == 6) d.d0 += d.d3;
    if (round == 3 || round == 7) d.d0 += d.d1;
}

// The three phases run 8, 16 and 8 rounds, each a multiple of four, so the word rotations cancel
// and d0 to d3 are back in their places when k[36..39] are subtracted.
inline void Encrypt(const std::uint32_t* k, BlockWords<4>& x) {
    Words d{x[0], x[1], x[2], x[3]};
    d.d0 += k[0];
    d.d1 += k[1];
    d.d2 += k[2];
    d.d3 += k[3];
    for (int i = 0; i < 8; ++i) ForwardMix(d, i);
    for (int i = 0; i < 16; ++i) Core(d, k, i);
    for (int i = 0; i < 8; ++i) BackwardMix(d, i);
    d.d0 -= k[36];
    d.d1 -= k[37];
    d.d2 -= k[38];
    d.d3 -= k[39];
    x = {d.d0, d.d1, d.d2, d.d3};
}

inline void Decrypt(const std::uint32_t* k, BlockWords<4>& x) {
    Words d{x[0], x[1], x[2], x[3]};
    d.d0 += k[36];
    d.d1 += k[37];
    d.d2 += k[38];
    d.d3 += k[39];
    // Rounds count down because the keys, the swapped roles in the core and the extra additions in
    // the mixing all depend on the round number.
    for (int i = 7; i >= 0; --i) UndoBackwardMix(d, i);
    for (int i = 15; i >= 0; --i) UndoCore(d, k, i);
    for (int i = 7; i >= 0; --i) UndoForwardMix(d, i);
    d.d0 -= k[0];
    d.d1 -= k[1];
    d.d2 -= k[2];
    d.d3 -= k[3];
    x = {d.d0, d.d1, d.d2, d.d3};
}

}  // namespace

const std::uint8_t TCipher_Mars::ReferenceVector[32] = {
    0xD8, 0x6A, 0xDF, 0x0C, 0xB5, 0x66, 0x24, 0x0D, 0xC5, 0x00, 0xE0, 0xA5, 0xD8, 0xC1, 0xC2, 0x13,
    0x45, 0xED, 0xF1, 0x4F, 0xAF, 0x5C, 0x75, 0x02, 0x1D, 0x0A, 0x8D, 0x10, 0x6D, 0x31, 0x5C, 0xD5};

const CipherClass& TCipher_Mars::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Mars>("TCipher_Mars");
    return cls;
}

std::uint32_t TCipher_Mars::WeakRunMask(std::uint32_t w) {
    // Bit l of the result of Runs(v) is set when bits l..l+9 of v are all one.
    const auto runs = [](std::uint32_t v) {
        std::uint32_t a = v & (v >> 1);
        a &= a >> 2;
        a &= a >> 4;
        // After the three steps above, a marks starts of 2, 4 and then 8 ones. Runs of 8 starting
        // at l, l+1 and l+2 together cover l..l+9.
        return (a >> 1) & a & (a >> 2);
    };
    const std::uint32_t starts = runs(w) | runs(~w);
    std::uint32_t covered = 0;
    // Spreads every start over its ten bits; a longer run has several starts whose spans overlap.
    // Zeros in just bits 4..15 give starts 4, 5 and 6 and cover 4..15, and the neighbour tests
    // below leave 5..14.
    for (int shift = 0; shift <= 9; ++shift) covered |= starts << shift;
    return covered & (~w ^ (w << 1)) & (~w ^ (w >> 1)) & 0xFFFFFFFCu;
}

// The key must hold at least 4 bytes, since n divides below, and at most 39 words, the size of
// keyWords.
void TCipher_Mars::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // Only whole key words take part; the expansion cycles through them.
    const int n = size / 4;
    std::uint32_t* k = ScheduleAs<std::uint32_t>();
    // The schedule serves as a staging area for the raw key here; the final loop over kKeyWords
    // overwrites all 40 words of it.
    std::memcpy(k, key, static_cast<std::size_t>(size));
    std::uint32_t keyWords[39] = {};
    for (int i = 0; i < n; ++i) keyWords[i] = LoadLE32(Schedule() + 4 * i);

    std::uint32_t t[kTempWords];
    std::memcpy(t, tables::MarsS, 7 * sizeof(std::uint32_t));
    for (int i = 0; i < 39; ++i) {
        t[i + 7] = Rotl32(t[i] ^ t[i + 5], 3) ^ keyWords[i % n] ^ static_cast<std::uint32_t>(i);
    }
    // The length separates keys that cycle into the same words: a one-word key A and the two-word
    // key A, A differ only here.
    t[46] = static_cast<std::uint32_t>(n);
    for (int pass = 0; pass < kStirPasses; ++pass) {
        // Each word takes in its already stirred predecessor, and t[7] closes the ring with t[46],
        // so changes carry over into the next pass.
        for (int i = 8; i < kTempWords; ++i) t[i] = Rotl32(t[i] + SBox(t[i - 1]), 9);
        t[7] = Rotl32(t[7] + SBox(t[46]), 9);
    }
    // 7 and 40 share no factor, so every subkey is written exactly once: t[7] goes to k[0], t[8]
    // to k[7], t[13] to k[2].
    for (int i = 0; i < kKeyWords; ++i) k[(7 * i) % kKeyWords] = t[i + 7];

    // A multiplication key with long runs of equal bits is a weak multiplier; scatter bits from
    // one of four fixed patterns over the inside of those runs, and force the low two bits to 1.
    for (int i = 5; i <= 35; i += 2) {
        // The pattern number comes from the original low bits, so it is read before they are
        // forced to 1.
        const std::uint32_t j = k[i] & 3;
        const std::uint32_t w = k[i] | 3;
        // i + 3 is even, so this word is never one the loop has altered, and the order of the
        // repairs does not matter.
        const int r = static_cast<int>(k[i + 3] & 31);
        k[i] = w ^ (Rotl32(tables::MarsS[256 + j], r) & WeakRunMask(w));
    }
    SecureZero(t, sizeof t);
    SecureZero(keyWords, sizeof keyWords);
}

auto TCipher_Mars::EncryptWords() const {
    // The lambda holds a pointer into the schedule, not a copy, so it must not outlive this
    // object.
    return [k = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Encrypt(k, x); };
}

auto TCipher_Mars::DecryptWords() const {
    return [k = ScheduleAs<std::uint32_t>()](BlockWords<4>& x) { Decrypt(k, x); };
}

// This has to follow EncryptWords and DecryptWords: their deduced return types are known only
// after their bodies.
template class TWordCipher<TCipher_Mars, 4, WordOrder::Little>;

}  // namespace lumvault
