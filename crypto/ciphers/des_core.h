#pragma once
// The DES core (FIPS 46-3) shared by every member of the DES family: one key schedule maker and
// one block transform that serves both directions.
#include <cstdint>

namespace lumvault {

enum class DesDirection { Encrypt, Decrypt };

// One DES schedule: 32 words, two per round. Each round's 48-bit subkey is cut into its eight
// 6-bit S-box inputs; the first word holds those of S-boxes 1, 3, 5, 7 in bits 29..24, 21..16,
// 13..8, 5..0, the second those of S-boxes 2, 4, 6, 8 in the same places.
constexpr int kDesScheduleWords = 32;
constexpr int kDesScheduleBytes = 4 * kDesScheduleWords;

// Builds the schedule of an 8-byte key; a decryption schedule holds the same subkeys in reverse
// round order. The parity bits (the low bit of each key byte) are ignored.
void DesMakeSchedule(const std::uint8_t* key, DesDirection direction, std::uint32_t* schedule);

// One DES pass over the 8-byte block in place with the given schedule.
void DesTransform(std::uint8_t* block, const std::uint32_t* schedule);

// Three DES passes in a row over one 8-byte block. The final and initial permutations between
// the passes cancel, so they are left out; the result equals three DesTransform calls.
void DesTransformTriple(std::uint8_t* block, const std::uint32_t* first,
                        const std::uint32_t* second, const std::uint32_t* third);

}  // namespace lumvault
