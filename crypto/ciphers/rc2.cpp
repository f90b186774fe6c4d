// SPDX-License-Identifier: GPL-2.0-or-later
// RC2 as RFC 2268 defines it, with the effective key length always 1024 bits: the reduction step
// of the key expansion then only passes the first byte through PITABLE.
#include "crypto/ciphers/rc2.h"

#include <cstring>

#include "crypto/bytes.h"
#include "crypto/ciphers/rc2_tables.h"
#include "crypto/ciphers/rc2_wide.h"

namespace lumvault {
namespace {

using tables::Rc2PiTable;

constexpr int kExpandedBytes = 128;

// v is promoted to int, so the left shift keeps the high bits and the cast trims the result to 16
// bits. Callers pass counts from 1 to 5.
inline std::uint16_t Rotl16(std::uint16_t v, int n) {
    return static_cast<std::uint16_t>((v << n) | (v >> (16 - n)));
}
inline std::uint16_t Rotr16(std::uint16_t v, int n) {
    return static_cast<std::uint16_t>((v >> n) | (v << (16 - n)));
}

// K[i] of the 64 key words: bytes 2i and 2i+1 of the expanded key, little-endian.
inline std::uint16_t K(const std::uint8_t* expanded, unsigned i) {
    return LoadLE16(expanded + 2 * i);
}

// Adds modulo 2^16. The complements that callers form are wider than 16 bits, but the AND with a
// 16-bit word clears the excess before it gets here.
inline std::uint16_t Sum(unsigned a, unsigned b, unsigned c, unsigned d) {
    return static_cast<std::uint16_t>(a + b + c + d);
}

inline std::uint16_t Difference(unsigned a, unsigned b, unsigned c, unsigned d) {
    return static_cast<std::uint16_t>(a - b - c - d);
}

// Mashing follows mixing rounds 5 and 11 (numbered from 1).
constexpr bool MashAfter(int round) {
    // Rounds count from 0 here. DecryptWords also asks about round -1, which gives false.
    return round == 4 || round == 10;
}

}  // namespace

const std::uint8_t TCipher_RC2::ReferenceVector[32] = {
    0x0E, 0xC8, 0xE5, 0x4F, 0xCC, 0x32, 0xEA, 0xBE, 0x29, 0x64, 0xEF, 0xBE, 0x53, 0x14, 0xED, 0xDC,
    0xD7, 0xAD, 0xCF, 0x10, 0x47, 0x67, 0xEE, 0x61, 0xD9, 0x73, 0xF2, 0x13, 0xFC, 0x31, 0x08, 0xEA};

const CipherClass& TCipher_RC2::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_RC2>("TCipher_RC2");
    return cls;
}

// Expands the key in place inside the schedule. The size must lie between 1 and 128: the loop
// reads l[i - 1] and l[i - size], and at 128 it does not run at all.
void TCipher_RC2::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t* l = Schedule();
    std::memcpy(l, key, static_cast<std::size_t>(size));
    for (int i = size; i < kExpandedBytes; ++i) {
        // The cast wraps the sum to a table index: 200 + 100 = 300 becomes 44.
        l[i] = Rc2PiTable[static_cast<std::uint8_t>(l[i - 1] + l[i - size])];
    }
    // This must come after the loop, whose first step reads the original l[0] as l[i - size].
    l[0] = Rc2PiTable[l[0]];
}

namespace {

// The four 16-bit words of Lanes blocks; the rounds run them side by side, for blocks that do
// not wait for each other, and one block is simply Lanes = 1.
template <std::size_t Lanes>
struct Words {
    // Indexed by word first and block second, so the same word of neighbouring blocks is adjacent
    // in memory.
    std::uint16_t R[4][Lanes];
};

template <std::size_t Lanes>
inline Words<Lanes> LoadWords(const std::uint8_t* data) {
    Words<Lanes> w;
    for (std::size_t b = 0; b < Lanes; ++b) {
        // Blocks are 8 bytes apart and words 2: word 2 of block 1 comes from data + 12.
        for (std::size_t i = 0; i < 4; ++i) w.R[i][b] = LoadLE16(data + 8 * b + 2 * i);
    }
    return w;
}

template <std::size_t Lanes>
inline void StoreWords(std::uint8_t* data, const Words<Lanes>& w) {
    for (std::size_t b = 0; b < Lanes; ++b) {
        for (std::size_t i = 0; i < 4; ++i) StoreLE16(data + 8 * b + 2 * i, w.R[i][b]);
    }
}

template <std::size_t Lanes>
inline void EncryptWords(const std::uint8_t* l, Words<Lanes>& w) {
    // The names are references to the four rows of w.R, so the rounds change w directly.
    auto& [r0, r1, r2, r3] = w.R;
    for (int round = 0; round < 16; ++round) {
        // The sixteen mixing rounds use each of the 64 key words once, four per round; round 15
        // takes 60 to 63.
        const unsigned j = 4 * static_cast<unsigned>(round);
        for (std::size_t b = 0; b < Lanes; ++b) {
            // The two AND terms share no bits, so their sum is a bitwise choice: r3 picks from r2
            // where it is 1 and from r1 where it is 0. The four lines must stay in order, as each
            // uses the words updated just before it.
            r0[b] = Rotl16(Sum(r0[b], K(l, j), r3[b] & r2[b], ~r3[b] & r1[b]), 1);
            r1[b] = Rotl16(Sum(r1[b], K(l, j + 1), r0[b] & r3[b], ~r0[b] & r2[b]), 2);
            r2[b] = Rotl16(Sum(r2[b], K(l, j + 2), r1[b] & r0[b], ~r1[b] & r3[b]), 3);
            r3[b] = Rotl16(Sum(r3[b], K(l, j + 3), r2[b] & r1[b], ~r2[b] & r0[b]), 5);
        }
        if (MashAfter(round)) {
            for (std::size_t b = 0; b < Lanes; ++b) {
                // Here the data choose the key word: the low six bits of the previous word reach
                // any of the 64. r0 uses r3 before it is mashed, while r1 to r3 use freshly mashed
                // words.
                r0[b] = static_cast<std::uint16_t>(r0[b] + K(l, r3[b] & 63));
                r1[b] = static_cast<std::uint16_t>(r1[b] + K(l, r0[b] & 63));
                r2[b] = static_cast<std::uint16_t>(r2[b] + K(l, r1[b] & 63));
                r3[b] = static_cast<std::uint16_t>(r3[b] + K(l, r2[b] & 63));
            }
        }
    }
}

template <std::size_t Lanes>
inline void DecryptWords(const std::uint8_t* l, Words<Lanes>& w) {
    auto& [r0, r1, r2, r3] = w.R;
    for (int round = 15; round >= 0; --round) {
        const unsigned j = 4 * static_cast<unsigned>(round);
        for (std::size_t b = 0; b < Lanes; ++b) {
            // Undoes the words from r3 back to r0. r0 to r2 still hold what encryption saw when it
            // changed r3, so the same terms come out, and the rotation is reversed before the
            // subtraction because it was applied last.
            r3[b] = Difference(Rotr16(r3[b], 5), K(l, j + 3), r2[b] & r1[b], ~r2[b] & r0[b]);
            r2[b] = Difference(Rotr16(r2[b], 3), K(l, j + 2), r1[b] & r0[b], ~r1[b] & r3[b]);
            r1[b] = Difference(Rotr16(r1[b], 2), K(l, j + 1), r0[b] & r3[b], ~r0[b] & r2[b]);
            r0[b] = Difference(Rotr16(r0[b], 1), K(l, j), r3[b] & r2[b], ~r3[b] & r1[b]);
        }
        // Encryption mashes between a round and its successor, so the mash is removed after
        // undoing that successor: after rounds 11 and 5, where round - 1 is 10 and 4.
        if (MashAfter(round - 1)) {
            for (std::size_t b = 0; b < Lanes; ++b) {
                r3[b] = static_cast<std::uint16_t>(r3[b] - K(l, r2[b] & 63));
                r2[b] = static_cast<std::uint16_t>(r2[b] - K(l, r1[b] & 63));
                r1[b] = static_cast<std::uint16_t>(r1[b] - K(l, r0[b] & 63));
                // r3 has been restored above, so this index is the one encryption used for r0.
                r0[b] = static_cast<std::uint16_t>(r0[b] - K(l, r3[b] & 63));
            }
        }
    }
}

template <bool Decrypting, std::size_t Lanes>
inline void CryptInPlace(const std::uint8_t* l, std::uint8_t* data) {
    Words<Lanes> w = LoadWords<Lanes>(data);
    // The direction is fixed at compile time, so each instantiation contains one set of rounds and
    // no run-time test.
    if constexpr (Decrypting) {
        DecryptWords(l, w);
    } else {
        EncryptWords(l, w);
    }
    StoreWords(data, w);
}

// Blocks in vectors where the processor has them, then two side by side, the rest one at a
// time.
constexpr std::size_t kLanes = 2;

template <bool Decrypting>
void CryptBlocks(const std::uint8_t* l, std::uint8_t* data, std::size_t blocks) {
    // The vector code reports how many leading blocks it did, and the loops below continue from
    // there. If it did 32 of 37, a pair starts at 32 and another at 34, and block 36 goes alone.
    std::size_t b =
        Decrypting ? rc2_wide::Decrypt(l, data, blocks) : rc2_wide::Encrypt(l, data, blocks);
    // Written as a sum because blocks - kLanes would wrap around for fewer than two blocks.
    for (; b + kLanes <= blocks; b += kLanes) CryptInPlace<Decrypting, kLanes>(l, data + 8 * b);
    for (; b < blocks; ++b) CryptInPlace<Decrypting, 1>(l, data + 8 * b);
}

}  // namespace

void TCipher_RC2::EncryptBlock(std::uint8_t* block) {
    CryptInPlace<false, 1>(Schedule(), block);
}

void TCipher_RC2::DecryptBlock(std::uint8_t* block) {
    CryptInPlace<true, 1>(Schedule(), block);
}

void TCipher_RC2::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    CryptBlocks<false>(Schedule(), data, blocks);
}

void TCipher_RC2::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    CryptBlocks<true>(Schedule(), data, blocks);
}

// Each block needs the ciphertext of the one before it, so this runs one lane at a time and cannot
// use CryptBlocks. The 8 feedback bytes are read at the start and written back at the end, so a
// later call can continue the chain; with zero blocks they keep their value.
void TCipher_RC2::EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                               std::uint8_t* feedback, bool cts) {
    // The chain stays in a register: XOR commutes with the byte order, so it is kept as one
    // little-endian 64-bit word.
    const std::uint8_t* l = Schedule();
    std::uint64_t f = LoadLE64(feedback);
    for (std::size_t b = 0; b < blocks; ++b) {
        // The source block is read in full before its output is stored, so source and dest may be
        // the same buffer.
        const std::uint64_t p = LoadLE64(source + 8 * b) ^ f;
        Words<1> w;
        // Word i is bits 16i to 16i + 15 of p, the same value LoadWords would read at byte 2i.
        for (std::size_t i = 0; i < 4; ++i) w.R[i][0] = static_cast<std::uint16_t>(p >> (16 * i));
        EncryptWords(l, w);
        std::uint64_t c = 0;
        for (std::size_t i = 0; i < 4; ++i) c |= std::uint64_t{w.R[i][0]} << (16 * i);
        StoreLE64(dest + 8 * b, c);
        // Without cts the next block is chained to this ciphertext alone; with cts the feedback
        // accumulates, so after two blocks it is the initial value ^ c0 ^ c1.
        f = cts ? f ^ c : c;
    }
    StoreLE64(feedback, f);
}

}  // namespace lumvault
