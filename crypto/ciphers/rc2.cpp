// RC2 as RFC 2268 defines it, with the effective key length always 1024 bits: the reduction step
// of the key expansion then only passes the first byte through PITABLE.
#include "crypto/ciphers/rc2.h"

#include <cstring>

#include "crypto/bytes.h"
#include "crypto/ciphers/rc2_tables.h"

namespace lumvault {
namespace {

using tables::Rc2PiTable;

constexpr int kExpandedBytes = 128;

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

inline std::uint16_t Sum(unsigned a, unsigned b, unsigned c, unsigned d) {
    return static_cast<std::uint16_t>(a + b + c + d);
}

inline std::uint16_t Difference(unsigned a, unsigned b, unsigned c, unsigned d) {
    return static_cast<std::uint16_t>(a - b - c - d);
}

// Mashing follows mixing rounds 5 and 11 (numbered from 1).
constexpr bool MashAfter(int round) {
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

void TCipher_RC2::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t* l = Schedule();
    std::memcpy(l, key, static_cast<std::size_t>(size));
    for (int i = size; i < kExpandedBytes; ++i) {
        l[i] = Rc2PiTable[static_cast<std::uint8_t>(l[i - 1] + l[i - size])];
    }
    l[0] = Rc2PiTable[l[0]];
}

void TCipher_RC2::EncryptBlock(std::uint8_t* block) {
    const std::uint8_t* l = Schedule();
    std::uint16_t r0 = LoadLE16(block), r1 = LoadLE16(block + 2);
    std::uint16_t r2 = LoadLE16(block + 4), r3 = LoadLE16(block + 6);
    for (int round = 0; round < 16; ++round) {
        const unsigned j = 4 * static_cast<unsigned>(round);
        r0 = Rotl16(Sum(r0, K(l, j), r3 & r2, ~r3 & r1), 1);
        r1 = Rotl16(Sum(r1, K(l, j + 1), r0 & r3, ~r0 & r2), 2);
        r2 = Rotl16(Sum(r2, K(l, j + 2), r1 & r0, ~r1 & r3), 3);
        r3 = Rotl16(Sum(r3, K(l, j + 3), r2 & r1, ~r2 & r0), 5);
        if (MashAfter(round)) {
            r0 = static_cast<std::uint16_t>(r0 + K(l, r3 & 63));
            r1 = static_cast<std::uint16_t>(r1 + K(l, r0 & 63));
            r2 = static_cast<std::uint16_t>(r2 + K(l, r1 & 63));
            r3 = static_cast<std::uint16_t>(r3 + K(l, r2 & 63));
        }
    }
    StoreLE16(block, r0);
    StoreLE16(block + 2, r1);
    StoreLE16(block + 4, r2);
    StoreLE16(block + 6, r3);
}

void TCipher_RC2::DecryptBlock(std::uint8_t* block) {
    const std::uint8_t* l = Schedule();
    std::uint16_t r0 = LoadLE16(block), r1 = LoadLE16(block + 2);
    std::uint16_t r2 = LoadLE16(block + 4), r3 = LoadLE16(block + 6);
    for (int round = 15; round >= 0; --round) {
        const unsigned j = 4 * static_cast<unsigned>(round);
        r3 = Difference(Rotr16(r3, 5), K(l, j + 3), r2 & r1, ~r2 & r0);
        r2 = Difference(Rotr16(r2, 3), K(l, j + 2), r1 & r0, ~r1 & r3);
        r1 = Difference(Rotr16(r1, 2), K(l, j + 1), r0 & r3, ~r0 & r2);
        r0 = Difference(Rotr16(r0, 1), K(l, j), r3 & r2, ~r3 & r1);
        if (MashAfter(round - 1)) {
            r3 = static_cast<std::uint16_t>(r3 - K(l, r2 & 63));
            r2 = static_cast<std::uint16_t>(r2 - K(l, r1 & 63));
            r1 = static_cast<std::uint16_t>(r1 - K(l, r0 & 63));
            r0 = static_cast<std::uint16_t>(r0 - K(l, r3 & 63));
        }
    }
    StoreLE16(block, r0);
    StoreLE16(block + 2, r1);
    StoreLE16(block + 4, r2);
    StoreLE16(block + 6, r3);
}

}  // namespace lumvault
