// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The DES core (FIPS 46-3) shared by every member of the DES family: one key schedule maker and
// one block transform that serves both directions.
#include <cstddef>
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

// What a member of the family runs over each 8-byte lane of its block: one DES pass, or three
// in a row when Second and Third are set; DESX adds whitening bytes XORed in before and after.
struct DesPlan {
    const std::uint32_t* First;
    const std::uint32_t* Second = nullptr;
    const std::uint32_t* Third = nullptr;
    const std::uint8_t* Before = nullptr;
    const std::uint8_t* After = nullptr;
};

// Whole blocks of 8 x lanes bytes in place. With more than one lane (lanes 1 to 3), every
// lane takes each pass in turn and bytes 4..7 trade places with bytes 8..11 between passes;
// with one lane the passes run back to back.
void DesPlanBlocks(std::uint8_t* data, std::size_t blocks, int lanes, const DesPlan& plan);

// cmCTS / cmCBC encryption of whole blocks, continuing the chain in feedback: C = E(P xor F),
// then F := F xor C (cts) or F := C.
void DesPlanChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                  std::uint8_t* feedback, bool cts, int lanes, const DesPlan& plan);

}  // namespace lumvault
