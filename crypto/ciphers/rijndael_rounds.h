// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Rijndael round functions over a ready key schedule, in two interchangeable forms: lookup
// tables (everywhere) and the AES instructions of x86 processors (where the processor has them).
// Both take the schedule of TCipher_Rijndael: encryption round keys from word 0, the
// decryption round keys of the equivalent inverse cipher (FIPS-197 5.3.5) from word 60, each
// round key four words in host order, which on the little-endian hosts we build for is the
// FIPS-197 byte order.
#include <cstddef>
#include <cstdint>

namespace lumvault::rijndael {

// The decryption keys start here in the schedule.
constexpr std::size_t kDecryptionKeyOffset = 60;

// Key schedule helpers: S-box on each byte of a word, and InvMixColumns of one column.
std::uint32_t SubWord(std::uint32_t word);
std::uint32_t InvMixColumn(std::uint32_t column);

void EncryptWithTables(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                       std::size_t blocks);
void DecryptWithTables(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                       std::size_t blocks);
// cmCTS / cmCBC encryption of whole blocks, continuing the chain in feedback (16 bytes).
void ChainEncryptWithTables(const std::uint32_t* schedule, int rounds, const std::uint8_t* source,
                            std::uint8_t* dest, std::size_t blocks, std::uint8_t* feedback,
                            bool cts);

// True when this processor runs the AES instructions; checked once.
bool HasAesInstructions();
// Only to be called when HasAesInstructions() is true.
void EncryptWithAesInstructions(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                                std::size_t blocks);
void DecryptWithAesInstructions(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                                std::size_t blocks);
void ChainEncryptWithAesInstructions(const std::uint32_t* schedule, int rounds,
                                     const std::uint8_t* source, std::uint8_t* dest,
                                     std::size_t blocks, std::uint8_t* feedback, bool cts);
// cmCTS / cmCBC decryption of whole blocks in place, continuing the chain in feedback (16
// bytes): P = D(C) xor F, then F := F xor C (cts) or F := C; lastCipher receives the last
// ciphertext block. blocks is at least 1.
void ChainDecryptWithAesInstructions(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                                     std::size_t blocks, std::uint8_t* feedback,
                                     std::uint8_t* lastCipher, bool cts);

}  // namespace lumvault::rijndael
