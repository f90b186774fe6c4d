// SPDX-License-Identifier: GPL-2.0-or-later
// NewDES after R. Scott, "Wide-Open Encryption Design Offers Flexible Implementations",
// Cryptologia, January 1985. Both directions run the same transform; only the order of the key
// bytes differs.
#include "crypto/ciphers/newdes.h"

#include <cstring>

#include "crypto/ciphers/newdes_tables.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the 60-byte encryption sequence, then the 60-byte decryption sequence.
constexpr int kKeyBytes = 15;
constexpr int kSequenceBytes = 60;

// The byte B2 is mixed with f(B4 ^ B5) and no key byte, so a double round takes seven key
// bytes; eight of them and the final half round use 8 * 7 + 4 = 60.
inline void Transform(const std::uint8_t* k, std::uint8_t* block) {
    const std::uint8_t* f = tables::NewDesF;
    std::uint8_t b0 = block[0], b1 = block[1], b2 = block[2], b3 = block[3];
    std::uint8_t b4 = block[4], b5 = block[5], b6 = block[6], b7 = block[7];
    for (int round = 0; round < 8; ++round, k += 7) {
        b4 ^= f[b0 ^ k[0]];
        b5 ^= f[b1 ^ k[1]];
        b6 ^= f[b2 ^ k[2]];
        b7 ^= f[b3 ^ k[3]];
        b1 ^= f[b4 ^ k[4]];
        b2 ^= f[b4 ^ b5];
        b3 ^= f[b6 ^ k[5]];
        b0 ^= f[b7 ^ k[6]];
    }
    block[0] = b0;
    block[1] = b1;
    block[2] = b2;
    block[3] = b3;
    block[4] = b4 ^ f[b0 ^ k[0]];
    block[5] = b5 ^ f[b1 ^ k[1]];
    block[6] = b6 ^ f[b2 ^ k[2]];
    block[7] = b7 ^ f[b3 ^ k[3]];
}

// The decryption sequence: groups of four key bytes from index s and three from index b, where
// b lies 9 past the last index of the four and the next s lies 11 past b (all mod 15); it ends
// with a group of four once b would be 12.
void MakeDecryptionSequence(const std::uint8_t* key, std::uint8_t* out) {
    int at = 0;
    int s = 11;
    for (;;) {
        for (int i = 0; i < 4; ++i) out[at++] = key[(s + i) % kKeyBytes];
        const int b = (s + 3 + 9) % kKeyBytes;
        if (b == 12) break;
        for (int i = 0; i < 3; ++i) out[at++] = key[(b + i) % kKeyBytes];
        s = (b + 11) % kKeyBytes;
    }
}

}  // namespace

const std::uint8_t TCipher_NewDES::ReferenceVector[32] = {
    0xD5, 0x91, 0x4F, 0x9C, 0x74, 0x35, 0x46, 0xFB, 0xD5, 0xAD, 0x91, 0x31, 0x75, 0x14, 0x64, 0xFE,
    0xA7, 0x79, 0x21, 0x6A, 0x29, 0x99, 0x47, 0x89, 0xD2, 0x0D, 0x76, 0x0C, 0x73, 0x9C, 0xCD, 0x17};

const CipherClass& TCipher_NewDES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_NewDES>("TCipher_NewDES");
    return cls;
}

void TCipher_NewDES::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // A short key is padded with zero bytes; an empty key is the all-zero key.
    std::uint8_t k[kKeyBytes] = {};
    if (size > 0) std::memcpy(k, key, static_cast<std::size_t>(size));
    std::uint8_t* s = Schedule();
    for (int i = 0; i < kSequenceBytes; ++i) s[i] = k[i % kKeyBytes];
    MakeDecryptionSequence(k, s + kSequenceBytes);
    SecureZero(k, sizeof k);
}

void TCipher_NewDES::EncryptBlock(std::uint8_t* block) {
    Transform(Schedule(), block);
}

void TCipher_NewDES::DecryptBlock(std::uint8_t* block) {
    Transform(Schedule() + kSequenceBytes, block);
}

}  // namespace lumvault
