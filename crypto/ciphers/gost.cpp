// GOST 28147-89 with the S-boxes published as the test parameters of GOST R 34.11-94.
#include "crypto/ciphers/gost.h"

#include <array>
#include <cstring>

#include "crypto/bytes.h"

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

inline std::uint32_t F(std::uint32_t x) {
    return kRound[0][x & 0xFF] ^ kRound[1][(x >> 8) & 0xFF] ^ kRound[2][(x >> 16) & 0xFF] ^
           kRound[3][x >> 24];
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
    const std::uint8_t* s = Schedule();
    std::uint32_t k[8];
    for (int i = 0; i < 8; ++i) k[i] = LoadLE32(s + 4 * i);
    std::uint32_t n1 = LoadLE32(block);
    std::uint32_t n2 = LoadLE32(block + 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < 8; i += 2) {
            n2 ^= F(n1 + k[i]);
            n1 ^= F(n2 + k[i + 1]);
        }
    }
    for (int i = 7; i > 0; i -= 2) {
        n2 ^= F(n1 + k[i]);
        n1 ^= F(n2 + k[i - 1]);
    }
    StoreLE32(block, n2);
    StoreLE32(block + 4, n1);
}

void TCipher_Gost::DecryptBlock(std::uint8_t* block) {
    const std::uint8_t* s = Schedule();
    std::uint32_t k[8];
    for (int i = 0; i < 8; ++i) k[i] = LoadLE32(s + 4 * i);
    std::uint32_t n1 = LoadLE32(block);
    std::uint32_t n2 = LoadLE32(block + 4);
    for (int i = 0; i < 8; i += 2) {
        n2 ^= F(n1 + k[i]);
        n1 ^= F(n2 + k[i + 1]);
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 7; i > 0; i -= 2) {
            n2 ^= F(n1 + k[i]);
            n1 ^= F(n2 + k[i - 1]);
        }
    }
    StoreLE32(block, n2);
    StoreLE32(block + 4, n1);
}

}  // namespace lumvault
