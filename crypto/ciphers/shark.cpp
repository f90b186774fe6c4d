// SPDX-License-Identifier: GPL-2.0-or-later
// SHARK (V. Rijmen, J. Daemen, B. Preneel, A. Bosselaers, E. De Win, "The Cipher SHARK",
// FSE 1996): five rounds of key addition, S-box and an 8x8 MDS matrix, then a last round of key
// addition, S-box and key addition. The key schedule is not the paper's: each round key is a
// user key word XOR the encryption of the previous round key (CFB from a zero start), under fixed
// round keys taken from the first round table.
//
// A block is one little-endian 64-bit value; as a vector of bytes, byte 0 is its most
// significant byte.
#include "crypto/ciphers/shark.h"

#include <array>
#include <cstring>
#include <utility>

#include "crypto/bytes.h"
#include "crypto/ciphers/square_field.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kRounds = 6;
constexpr int kKeys = kRounds + 1;

using square_field::Inverse;
using square_field::Mul;

using Box = square_field::Box;
using Matrix = std::array<std::array<std::uint8_t, 8>, 8>;
using RoundTables = std::array<std::array<std::uint64_t, 256>, 8>;

using square_field::Invert;
using square_field::MakeSBox;

constexpr Matrix kG = {{
    {0xCE, 0x95, 0x57, 0x82, 0x8A, 0x19, 0xB0, 0x01},
    {0xE7, 0xFE, 0x05, 0xD2, 0x52, 0xC1, 0x88, 0xF1},
    {0xB9, 0xDA, 0x4D, 0xD1, 0x9E, 0x17, 0x83, 0x86},
    {0xD0, 0x9D, 0x26, 0x2C, 0x5D, 0x9F, 0x6D, 0x75},
    {0x52, 0xA9, 0x07, 0x6C, 0xB9, 0x8F, 0x70, 0x17},
    {0x87, 0x28, 0x3A, 0x5A, 0xF4, 0x33, 0x0B, 0x6C},
    {0x74, 0x51, 0x15, 0xCF, 0x09, 0xA4, 0x62, 0x09},
    {0x0B, 0x31, 0x7F, 0x86, 0xBE, 0x05, 0x83, 0x34},
}};

// Gauss-Jordan elimination over the field; G is MDS, so every pivot search succeeds.
constexpr Matrix InvertMatrix(Matrix m) {
    Matrix r{};
    for (int i = 0; i < 8; ++i) r[i][i] = 1;
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        while (m[pivot][col] == 0) ++pivot;
        std::swap(m[col], m[pivot]);
        std::swap(r[col], r[pivot]);
        const std::uint8_t scale = Inverse(m[col][col]);
        for (int j = 0; j < 8; ++j) {
            m[col][j] = Mul(m[col][j], scale);
            r[col][j] = Mul(r[col][j], scale);
        }
        for (int row = 0; row < 8; ++row) {
            const std::uint8_t factor = m[row][col];
            if (row == col || factor == 0) continue;
            for (int j = 0; j < 8; ++j) {
                m[row][j] ^= Mul(factor, m[col][j]);
                r[row][j] ^= Mul(factor, r[col][j]);
            }
        }
    }
    return r;
}

constexpr Box kS = MakeSBox();
constexpr Box kInverseS = Invert(kS);
constexpr Matrix kH = InvertMatrix(kG);
static_assert(kH[0] == std::array<std::uint8_t, 8>{0xE7, 0x30, 0x90, 0x85, 0xD0, 0x4B, 0x91, 0x41});
static_assert(kH[7] == std::array<std::uint8_t, 8>{0x56, 0xF4, 0xAF, 0x32, 0xD2, 0xA4, 0xDC, 0x71});

constexpr int Shift(int vectorByte) {
    return 56 - 8 * vectorByte;
}

// Table k, entry x: column k of the matrix times box[x], so one round is eight lookups.
constexpr RoundTables MakeRoundTables(const Matrix& m, const Box& box) {
    RoundTables t{};
    for (int k = 0; k < 8; ++k) {
        for (int x = 0; x < 256; ++x) {
            std::uint64_t entry = 0;
            for (int i = 0; i < 8; ++i) {
                entry |= std::uint64_t{Mul(m[i][k], box[x])} << Shift(i);
            }
            t[k][x] = entry;
        }
    }
    return t;
}

constexpr RoundTables kEncrypt = MakeRoundTables(kG, kS);
constexpr RoundTables kDecrypt = MakeRoundTables(kH, kInverseS);
static_assert(kEncrypt[0][0] == 0x060D838F16F3A365 && kEncrypt[0][6] == 0x88D9E104A237B530);

inline std::uint8_t VectorByte(std::uint64_t v, int k) {
    return static_cast<std::uint8_t>(v >> Shift(k));
}

inline std::uint64_t Round(const RoundTables& t, std::uint64_t v) {
    return t[0][VectorByte(v, 0)] ^ t[1][VectorByte(v, 1)] ^ t[2][VectorByte(v, 2)] ^
           t[3][VectorByte(v, 3)] ^ t[4][VectorByte(v, 4)] ^ t[5][VectorByte(v, 5)] ^
           t[6][VectorByte(v, 6)] ^ t[7][VectorByte(v, 7)];
}

inline std::uint64_t Substitute(const Box& box, std::uint64_t v) {
    std::uint64_t out = 0;
    for (int shift = 0; shift < 64; shift += 8) {
        out |= std::uint64_t{box[static_cast<std::uint8_t>(v >> shift)]} << shift;
    }
    return out;
}

// keys: seven little-endian 64-bit round keys.
inline std::uint64_t Crypt(const RoundTables& t, const Box& box, const std::uint8_t* keys,
                           std::uint64_t v) {
    for (int r = 0; r < kRounds - 1; ++r) v = Round(t, v ^ LoadLE64(keys + 8 * r));
    return Substitute(box, v ^ LoadLE64(keys + 8 * (kRounds - 1))) ^ LoadLE64(keys + 8 * kRounds);
}

// Crypt on Lanes blocks side by side, for blocks that do not wait for each other: the eight
// look-ups of one block's round wait for its round before, those of other blocks do not.
template <std::size_t Lanes>
inline void CryptLanes(const RoundTables& t, const Box& box, const std::uint8_t* keys,
                       std::uint8_t* data) {
    std::uint64_t v[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) v[l] = LoadLE64(data + 8 * l);
    for (int r = 0; r < kRounds - 1; ++r) {
        const std::uint64_t k = LoadLE64(keys + 8 * r);
        for (std::size_t l = 0; l < Lanes; ++l) v[l] = Round(t, v[l] ^ k);
    }
    const std::uint64_t last = LoadLE64(keys + 8 * (kRounds - 1));
    const std::uint64_t after = LoadLE64(keys + 8 * kRounds);
    for (std::size_t l = 0; l < Lanes; ++l) {
        StoreLE64(data + 8 * l, Substitute(box, v[l] ^ last) ^ after);
    }
}

constexpr std::size_t kLanes = 4;

void CryptBlocks(const RoundTables& t, const Box& box, const std::uint8_t* keys, std::uint8_t* data,
                 std::size_t blocks) {
    std::size_t b = 0;
    for (; b + kLanes <= blocks; b += kLanes) CryptLanes<kLanes>(t, box, keys, data + 8 * b);
    for (; b < blocks; ++b) StoreLE64(data + 8 * b, Crypt(t, box, keys, LoadLE64(data + 8 * b)));
}

// Multiplication by H without the S-box: the key schedule's inverse mixing of round keys.
std::uint64_t MixH(std::uint64_t v) {
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t sum = 0;
        for (int j = 0; j < 8; ++j) sum ^= Mul(kH[i][j], VectorByte(v, j));
        out |= std::uint64_t{sum} << Shift(i);
    }
    return out;
}

// KeySchedule: seven encryption keys K0..K6, then seven decryption keys D0..D6.
constexpr std::size_t kDecryptKeys = 8 * kKeys;

}  // namespace

const std::uint8_t TCipher_Shark::ReferenceVector[32] = {
    0xd9, 0x65, 0x21, 0xaa, 0xc0, 0xc3, 0x84, 0x60, 0x9d, 0xce, 0x1f, 0x8b, 0xfb, 0xab, 0x18, 0x3f,
    0xa1, 0x21, 0xac, 0xf8, 0x53, 0x49, 0xc0, 0x6f, 0x27, 0x3a, 0x89, 0x15, 0xd3, 0x7a, 0xe9, 0x0b};

const CipherClass& TCipher_Shark::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Shark>("TCipher_Shark");
    return cls;
}

void TCipher_Shark::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // The key words read the zero-padded 16 bytes cyclically from byte 1, so even a short key's
    // padding takes part.
    std::uint8_t padded[16] = {};
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    std::uint64_t words[kKeys];
    for (int i = 0; i < kKeys; ++i) {
        std::uint64_t w = 0;
        for (int m = 0; m < 8; ++m) w = (w << 8) | padded[(1 + 8 * i + m) % 16];
        words[i] = w;
    }
    std::uint8_t fixed[8 * kKeys];
    for (int i = 0; i < kKeys; ++i) StoreLE64(fixed + 8 * i, kEncrypt[0][i]);
    StoreLE64(fixed + 8 * (kKeys - 1), MixH(kEncrypt[0][kKeys - 1]));

    std::uint64_t k[kKeys];
    std::uint64_t feedback = 0;
    for (int i = 0; i < kKeys; ++i) {
        k[i] = words[i] ^ Crypt(kEncrypt, kS, fixed, feedback);
        feedback = k[i];
    }
    k[kKeys - 1] = MixH(k[kKeys - 1]);

    // Decryption runs the same round shape backwards; the inner keys move through the inverse
    // mixing so that they can be added after it.
    std::uint64_t d[kKeys];
    d[0] = k[kKeys - 1];
    for (int i = 1; i < kKeys - 1; ++i) d[i] = MixH(k[kKeys - 1 - i]);
    d[kKeys - 1] = k[0];

    std::uint8_t* s = Schedule();
    for (int i = 0; i < kKeys; ++i) {
        StoreLE64(s + 8 * i, k[i]);
        StoreLE64(s + 8 * (kKeys + i), d[i]);
    }
    SecureZero(padded, sizeof padded);
    SecureZero(words, sizeof words);
    SecureZero(k, sizeof k);
    SecureZero(d, sizeof d);
    SecureZero(&feedback, sizeof feedback);
}

void TCipher_Shark::EncryptBlock(std::uint8_t* block) {
    StoreLE64(block, Crypt(kEncrypt, kS, Schedule(), LoadLE64(block)));
}

void TCipher_Shark::DecryptBlock(std::uint8_t* block) {
    StoreLE64(block, Crypt(kDecrypt, kInverseS, Schedule() + kDecryptKeys, LoadLE64(block)));
}

void TCipher_Shark::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    CryptBlocks(kEncrypt, kS, Schedule(), data, blocks);
}

void TCipher_Shark::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    CryptBlocks(kDecrypt, kInverseS, Schedule() + kDecryptKeys, data, blocks);
}

}  // namespace lumvault
