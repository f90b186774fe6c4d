// SPDX-License-Identifier: GPL-2.0-or-later
// GOST 28147-89 with the S-boxes published as the test parameters of GOST R 34.11-94.
#include "crypto/ciphers/gost.h"

#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/gost_wide.h"
#include "crypto/pinned.h"

namespace lumvault {
namespace {

constexpr std::uint8_t kSBox[8][16] = {
    {0x4, 0xA, 0x9, 0x2, 0xD, 0x8, 0x0, 0xE, 0x6, 0xB, 0x1, 0xC, 0x7, 0xF, 0x5, 0x3},
    {0xE, 0xB, 0x4, 0xC, 0x6, 0xD, 0xF, 0xA, 0x2, 0x3, 0x8, 0x1, 0x0, 0x7, 0x5, 0x9},
    {0x5, 0x8, 0x1, 0xD, 0xA, 0x3, 0x4, 0x2, 0xE, 0xF, 0xC, 0x7, 0x6, 0x0, 0x9, 0xB},
    {0x7, 0xD, 0xA, 0x1, 0x0, 0x8, 0x9, 0xF, 0xE, 0x4, 0x6, 0xC, 0xB, 0x2, 0x5, 0x3},
    {0x6, 0xC, 0x7, 0x1, 0x5, 0xF, 0xD, 0x8, 0x4, 0xA, 0x9, 0xE, 0x0, 0x3, 0xB, 0x2},
    {0x4, 0xB, 0xA, 0x0, 0x7, 0x2, 0x1, 0xD, 0x3, 0x6, 0x8, 0x5, 0x9, 0xC, 0xF, 0xE},
    {0xD, 0xB, 0x4, 0x1, 0x3, 0xF, 0x5, 0x9, 0x0, 0xA, 0xE, 0x7, 0x6, 0x8, 0x2, 0xC},
    {0x1, 0xF, 0xD, 0x0, 0x5, 0x7, 0xA, 0x4, 0x9, 0x2, 0x3, 0xE, 0x6, 0xB, 0x8, 0xC},
};

// Entry v of table j: byte j holds the two S-box outputs for the nibbles of v, rotated left by
// 11, so the round function is four lookups and three XORs.
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeRoundTables() {
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    for (int j = 0; j < 4; ++j) {
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t byte =
                static_cast<std::uint32_t>(kSBox[2 * j][v & 0xF] | (kSBox[2 * j + 1][v >> 4] << 4));
            const std::uint32_t word = byte << (8 * j);
            t[j][v] = (word << 11) | (word >> 21);
        }
    }
    return t;
}

constexpr auto kRound = MakeRoundTables();

// One round: n ^ F(x), as a tree of XORs with the look-up of byte 2, which takes two steps to
// extract, joined last.
inline std::uint32_t Round(std::uint32_t n, std::uint32_t x) {
    const std::uint32_t a = Pinned(n ^ kRound[0][x & 0xFF]);
    const std::uint32_t b = Pinned(kRound[1][(x >> 8) & 0xFF] ^ kRound[3][x >> 24]);
    return Pinned(a ^ b) ^ kRound[2][(x >> 16) & 0xFF];
}

using Key = std::array<std::uint32_t, 8>;

// Blocks run side by side where they do not wait for each other.
constexpr std::size_t kLanes = 4;

inline Key LoadKeyWords(const std::uint8_t* s) {
    Key k;
    for (int i = 0; i < 8; ++i) k[i] = LoadLE32(s + 4 * i);
    return k;
}

// Word 0 of the block is N1, word 1 is N2; the result is stored as (N2, N1). Blocks that do
// not wait for each other (ECB, and decryption) run Lanes side by side.
template <std::size_t Lanes>
inline void Encrypt(const Key& k, std::array<BlockWords<2>, Lanes>& x) {
    std::uint32_t n1[Lanes], n2[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        n1[l] = x[l][0];
        n2[l] = x[l][1];
    }
    const auto step = [&](int ka, int kb) {
        for (std::size_t l = 0; l < Lanes; ++l) n2[l] = Round(n2[l], n1[l] + k[ka]);
        for (std::size_t l = 0; l < Lanes; ++l) n1[l] = Round(n1[l], n2[l] + k[kb]);
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < 8; i += 2) step(i, i + 1);
    }
    for (int i = 7; i > 0; i -= 2) step(i, i - 1);
    for (std::size_t l = 0; l < Lanes; ++l) x[l] = {n2[l], n1[l]};
}

inline void Encrypt(const Key& k, BlockWords<2>& x) {
    std::array<BlockWords<2>, 1> one{x};
    Encrypt(k, one);
    x = one[0];
}

template <std::size_t Lanes>
inline void Decrypt(const Key& k, std::array<BlockWords<2>, Lanes>& x) {
    std::uint32_t n1[Lanes], n2[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) {
        n1[l] = x[l][0];
        n2[l] = x[l][1];
    }
    const auto step = [&](int ka, int kb) {
        for (std::size_t l = 0; l < Lanes; ++l) n2[l] = Round(n2[l], n1[l] + k[ka]);
        for (std::size_t l = 0; l < Lanes; ++l) n1[l] = Round(n1[l], n2[l] + k[kb]);
    };
    for (int i = 0; i < 8; i += 2) step(i, i + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 7; i > 0; i -= 2) step(i, i - 1);
    }
    for (std::size_t l = 0; l < Lanes; ++l) x[l] = {n2[l], n1[l]};
}

inline void Decrypt(const Key& k, BlockWords<2>& x) {
    std::array<BlockWords<2>, 1> one{x};
    Decrypt(k, one);
    x = one[0];
}

// The key word of each of the 32 rounds: K0..K7 three times then K7..K0 to encrypt, the
// reverse to decrypt.
struct RoundKeyWords {
    std::uint32_t Words[32];
};

inline RoundKeyWords RoundKeys(const Key& k, bool decrypt) {
    RoundKeyWords keys{};
    for (int r = 0; r < 32; ++r) {
        const int e = decrypt ? 31 - r : r;
        keys.Words[r] = k[e < 24 ? e % 8 : 31 - e];
    }
    return keys;
}

// Blocks that do not wait for each other: as many as the processor's vectors take through the
// wide rounds, the rest Lanes side by side through the table rounds.
template <bool Decrypting>
void TransformBlocks(const Key& k, std::uint8_t* data, std::size_t blocks) {
    if (blocks >= 8) {
        const std::size_t wide =
            gost_wide::Transform(data, blocks, RoundKeys(k, Decrypting).Words, kSBox);
        data += 8 * wide;
        blocks -= wide;
    }
    const auto rounds = [&](auto& x) {
        if constexpr (Decrypting) {
            Decrypt(k, x);
        } else {
            Encrypt(k, x);
        }
    };
    TransformWordLanes<2, WordOrder::Little, kLanes>(data, blocks, rounds, rounds);
}

}  // namespace

const std::uint8_t TCipher_Gost::ReferenceVector[32] = {
    0xb3, 0x03, 0xa0, 0x3f, 0xb5, 0x7b, 0x91, 0x4d, 0x97, 0x51, 0x24, 0x40, 0xbd, 0xcf, 0x25, 0x15,
    0x34, 0x05, 0x9c, 0xf8, 0xab, 0x10, 0x86, 0x9f, 0xf2, 0x80, 0x47, 0x84, 0x47, 0x9b, 0x1a, 0xd1};

const CipherClass& TCipher_Gost::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Gost>("TCipher_Gost");
    return cls;
}

void TCipher_Gost::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    if (size > 0) std::memcpy(Schedule(), key, static_cast<std::size_t>(size));
}

void TCipher_Gost::EncryptBlock(std::uint8_t* block) {
    EncryptBlocks(block, 1);
}

void TCipher_Gost::DecryptBlock(std::uint8_t* block) {
    DecryptBlocks(block, 1);
}

void TCipher_Gost::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    TransformBlocks</*Decrypting=*/false>(LoadKeyWords(Schedule()), data, blocks);
}

void TCipher_Gost::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    TransformBlocks</*Decrypting=*/true>(LoadKeyWords(Schedule()), data, blocks);
}

void TCipher_Gost::EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                                std::uint8_t* feedback, bool cts) {
    const Key k = LoadKeyWords(Schedule());
    ChainEncryptWords<2, WordOrder::Little>(source, dest, blocks, feedback, cts,
                                            [&](BlockWords<2>& x) { Encrypt(k, x); });
}

}  // namespace lumvault
