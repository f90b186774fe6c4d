// The DES core in the usual fast form: the initial and final permutations as masked swaps, and
// a round as eight look-ups in tables that merge each S-box with the P permutation.
#include "crypto/ciphers/des_core.h"

#include <bit>
#include <cstring>

#include "crypto/bytes.h"
#include "crypto/ciphers/des_tables.h"
#include "crypto/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kRounds = 16;

// Eight 64-entry tables, one per S-box, in the order the round reads them: S-boxes 7, 5, 3, 1
// from the first subkey word, then 8, 6, 4, 2 from the second.
struct SpTables {
    std::uint32_t Entry[8][64];
};

constexpr int kSpOrder[8] = {7, 5, 3, 1, 8, 6, 4, 2};

const std::uint8_t* const kSBoxes[8] = {tables::DesS1, tables::DesS2, tables::DesS3, tables::DesS4,
                                        tables::DesS5, tables::DesS6, tables::DesS7, tables::DesS8};

// Entry x of S-box k's table: the S-box output for the 6-bit input x (its high bit is the
// standard's b1), placed at output bits 4k-3..4k, put through P, and rotated left by one bit,
// because the halves stay rotated that way between the permutations (see InitialPermutation).
// des_tables keeps the standard's 1-based bit numbers (bit 1 = most significant).
SpTables BuildSpTables() {
    SpTables sp{};
    for (int slot = 0; slot < 8; ++slot) {
        const int k = kSpOrder[slot];
        for (int x = 0; x < 64; ++x) {
            const int row = ((x >> 4) & 2) | (x & 1);
            const int column = (x >> 1) & 0xF;
            const std::uint32_t beforeP =
                static_cast<std::uint32_t>(kSBoxes[k - 1][16 * row + column]) << (28 - 4 * (k - 1));
            std::uint32_t afterP = 0;
            for (int bit = 1; bit <= 32; ++bit) {
                afterP |= ((beforeP >> (32 - tables::DesP[bit - 1])) & 1u) << (32 - bit);
            }
            sp.Entry[slot][x] = std::rotl(afterP, 1);
        }
    }
    return sp;
}

// Built on first use: the S-boxes are generated data, so the merge cannot run at compile time.
const SpTables& Sp() {
    static const SpTables sp = BuildSpTables();
    return sp;
}

// Exchanges the bits of b selected by mask with the bits of a selected by mask << shift.
inline void SwapMasked(std::uint32_t& a, std::uint32_t& b, int shift, std::uint32_t mask) {
    const std::uint32_t w = ((a >> shift) ^ b) & mask;
    b ^= w;
    a ^= w << shift;
}

// IP, leaving both halves rotated left by one bit so that every S-box's six input bits (the
// expansion E) lie together in either the half or the half rotated right by 4.
inline void InitialPermutation(std::uint32_t& l, std::uint32_t& r) {
    SwapMasked(l, r, 4, 0x0F0F0F0F);
    SwapMasked(l, r, 16, 0x0000FFFF);
    SwapMasked(r, l, 2, 0x33333333);
    SwapMasked(r, l, 8, 0x00FF00FF);
    r = std::rotl(r, 1);
    const std::uint32_t w = (l ^ r) & 0xAAAAAAAA;
    l ^= w;
    r ^= w;
    l = std::rotl(l, 1);
}

// The exact inverse of InitialPermutation: IP^-1 on halves still rotated by one bit.
inline void FinalPermutation(std::uint32_t& l, std::uint32_t& r) {
    l = std::rotr(l, 1);
    const std::uint32_t w = (l ^ r) & 0xAAAAAAAA;
    l ^= w;
    r ^= w;
    r = std::rotr(r, 1);
    SwapMasked(r, l, 8, 0x00FF00FF);
    SwapMasked(r, l, 2, 0x33333333);
    SwapMasked(l, r, 16, 0x0000FFFF);
    SwapMasked(l, r, 4, 0x0F0F0F0F);
}

inline std::uint32_t F(std::uint32_t r, const std::uint32_t* k, const SpTables& sp) {
    std::uint32_t w = std::rotr(r, 4) ^ k[0];
    std::uint32_t f = sp.Entry[0][w & 0x3F] | sp.Entry[1][(w >> 8) & 0x3F] |
                      sp.Entry[2][(w >> 16) & 0x3F] | sp.Entry[3][(w >> 24) & 0x3F];
    w = r ^ k[1];
    f |= sp.Entry[4][w & 0x3F] | sp.Entry[5][(w >> 8) & 0x3F] | sp.Entry[6][(w >> 16) & 0x3F] |
         sp.Entry[7][(w >> 24) & 0x3F];
    return f;
}

// Sixteen rounds in place; afterwards (r, l) is the standard's preoutput R16 L16.
inline void Rounds(std::uint32_t& l, std::uint32_t& r, const std::uint32_t* k, const SpTables& sp) {
    for (int round = 0; round < kRounds; round += 2, k += 4) {
        l ^= F(r, k, sp);
        r ^= F(l, k + 2, sp);
    }
}

inline std::uint32_t KeyBit(const std::uint8_t* key, int bit) {
    return (key[bit >> 3] >> (7 - (bit & 7))) & 1u;
}

}  // namespace

void DesMakeSchedule(const std::uint8_t* key, DesDirection direction, std::uint32_t* schedule) {
    // des_tables keeps the standard's numbering: 1-based bits and shifts per round.
    std::uint8_t cd[56];
    for (int j = 0; j < 56; ++j)
        cd[j] = static_cast<std::uint8_t>(KeyBit(key, tables::DesPc1[j] - 1));
    std::uint8_t rotated[56];
    int shift = 0;
    for (int round = 0; round < kRounds; ++round) {
        shift += tables::DesShifts[round];
        for (int j = 0; j < 28; ++j) {
            rotated[j] = cd[(j + shift) % 28];
            rotated[28 + j] = cd[28 + (j + shift) % 28];
        }
        std::uint32_t group[8] = {};
        for (int m = 0; m < 48; ++m) {
            group[m / 6] |= static_cast<std::uint32_t>(rotated[tables::DesPc2[m] - 1])
                            << (5 - m % 6);
        }
        const int slot = direction == DesDirection::Encrypt ? round : kRounds - 1 - round;
        schedule[2 * slot] = group[0] << 24 | group[2] << 16 | group[4] << 8 | group[6];
        schedule[2 * slot + 1] = group[1] << 24 | group[3] << 16 | group[5] << 8 | group[7];
        SecureZero(group, sizeof group);
    }
    SecureZero(cd, sizeof cd);
    SecureZero(rotated, sizeof rotated);
}

void DesTransform(std::uint8_t* block, const std::uint32_t* schedule) {
    const SpTables& sp = Sp();
    std::uint32_t l = LoadBE32(block);
    std::uint32_t r = LoadBE32(block + 4);
    InitialPermutation(l, r);
    Rounds(l, r, schedule, sp);
    FinalPermutation(r, l);
    StoreBE32(block, r);
    StoreBE32(block + 4, l);
}

void DesTransformTriple(std::uint8_t* block, const std::uint32_t* first,
                        const std::uint32_t* second, const std::uint32_t* third) {
    const SpTables& sp = Sp();
    std::uint32_t l = LoadBE32(block);
    std::uint32_t r = LoadBE32(block + 4);
    InitialPermutation(l, r);
    Rounds(l, r, first, sp);
    Rounds(r, l, second, sp);  // the preoutput (r, l) is the next pass's input
    Rounds(l, r, third, sp);
    FinalPermutation(r, l);
    StoreBE32(block, r);
    StoreBE32(block + 4, l);
}

}  // namespace lumvault
