// SPDX-License-Identifier: GPL-2.0-or-later
// Rijndael key schedule and the choice of round code. For 16- and 24-byte keys the expansion
// is FIPS-197's. For 25 to 32 byte keys it chains all seven words before the extra SubWord step
// (FIPS-197 chains only words 1 to 3 there) and then chains words 5 to 7 again; data encrypted
// by this program depends on that form, so it is kept.
#include "crypto/ciphers/rijndael.h"

#include <cstring>

#include "crypto/bytes.h"
#include "crypto/ciphers/rijndael_rounds.h"
#include "crypto/processor_features.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// The AES instructions where the processor has them (and the plain code is not asked for); the
// tables give the same results everywhere.
bool UseAesInstructions() {
    return UseProcessorFeature(ProcessorFeature::Aes);
}

constexpr int kMaxRounds = 14;
constexpr std::size_t kKeyWords = 8;

// The round constants x^(i) in GF(2^8); at most ten are used (128-bit keys, ten passes).
constexpr std::uint8_t kRoundConstant[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                             0x20, 0x40, 0x80, 0x1B, 0x36};

}  // namespace

const std::uint8_t TCipher_Rijndael::ReferenceVector[32] = {
    0x94, 0x6d, 0x2b, 0x5e, 0xe0, 0xad, 0x1b, 0x5c, 0xa5, 0x23, 0xa5, 0x13, 0x95, 0x8b, 0x3d, 0x2d,
    0x93, 0x87, 0xf3, 0x37, 0x45, 0x51, 0xf6, 0x58, 0x9b, 0xe7, 0x90, 0x1b, 0x36, 0x87, 0xf9, 0xa9};

const CipherClass& TCipher_Rijndael::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Rijndael>("TCipher_Rijndael");
    return cls;
}

void TCipher_Rijndael::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    roundCount_ = size <= 16 ? 10 : size <= 24 ? 12 : 14;
    const auto nk = static_cast<std::size_t>(roundCount_ - 6);
    const auto total = 4 * (static_cast<std::size_t>(roundCount_) + 1);

    // A key shorter than the length its round count implies is padded with zero bytes.
    std::uint8_t buffer[4 * kKeyWords] = {};
    if (size > 0) std::memcpy(buffer, key, static_cast<std::size_t>(size));
    std::uint32_t k[kKeyWords];
    for (std::size_t j = 0; j < kKeyWords; ++j) k[j] = LoadLE32(buffer + 4 * j);

    std::uint32_t* w = ScheduleAs<std::uint32_t>();
    // Appends the key words after the first `filled` schedule words; returns the new count.
    const auto append = [&](std::size_t filled) {
        for (std::size_t j = 0; j < nk && filled < total; ++j) w[filled++] = k[j];
        return filled;
    };
    std::size_t filled = append(0);
    for (std::size_t pass = 0; filled < total; ++pass) {
        // SubWord(RotWord(t)) ^ Rcon, with the column's row 0 in the low byte.
        k[0] ^= rijndael::SubWord(Rotr32(k[nk - 1], 8)) ^ kRoundConstant[pass];
        if (roundCount_ < kMaxRounds) {
            for (std::size_t j = 1; j < nk; ++j) k[j] ^= k[j - 1];
        } else {
            for (std::size_t j = 1; j < kKeyWords; ++j) k[j] ^= k[j - 1];
            k[4] ^= rijndael::SubWord(k[3]);
            for (std::size_t j = 5; j < kKeyWords; ++j) k[j] ^= k[j - 1];
        }
        filled = append(filled);
    }

    // The equivalent inverse cipher takes the inner round keys through InvMixColumns once here,
    // so decryption costs the same per block as encryption.
    std::uint32_t* d = w + rijndael::kDecryptionKeyOffset;
    std::memcpy(d, w, rijndael::kDecryptionKeyOffset * sizeof(std::uint32_t));
    for (std::size_t i = 4; i < 4 * static_cast<std::size_t>(roundCount_); ++i) {
        d[i] = rijndael::InvMixColumn(d[i]);
    }

    SecureZero(buffer, sizeof buffer);
    SecureZero(k, sizeof k);
}

void TCipher_Rijndael::WipeOwnState() {
    roundCount_.Wipe();
}

void TCipher_Rijndael::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const std::uint32_t* w = ScheduleAs<std::uint32_t>();
    if (UseAesInstructions()) {
        rijndael::EncryptWithAesInstructions(w, roundCount_, data, blocks);
    } else {
        rijndael::EncryptWithTables(w, roundCount_, data, blocks);
    }
}

void TCipher_Rijndael::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const std::uint32_t* w = ScheduleAs<std::uint32_t>();
    if (UseAesInstructions()) {
        rijndael::DecryptWithAesInstructions(w, roundCount_, data, blocks);
    } else {
        rijndael::DecryptWithTables(w, roundCount_, data, blocks);
    }
}

void TCipher_Rijndael::EncryptChain(const std::uint8_t* source, std::uint8_t* dest,
                                    std::size_t blocks, std::uint8_t* feedback, bool cts) {
    const std::uint32_t* w = ScheduleAs<std::uint32_t>();
    if (UseAesInstructions()) {
        rijndael::ChainEncryptWithAesInstructions(w, roundCount_, source, dest, blocks, feedback,
                                                  cts);
    } else {
        rijndael::ChainEncryptWithTables(w, roundCount_, source, dest, blocks, feedback, cts);
    }
}

void TCipher_Rijndael::DecryptChain(std::uint8_t* data, std::size_t blocks, std::uint8_t* feedback,
                                    std::uint8_t* lastCipher, bool cts) {
    if (UseAesInstructions()) {
        rijndael::ChainDecryptWithAesInstructions(ScheduleAs<std::uint32_t>(), roundCount_, data,
                                                  blocks, feedback, lastCipher, cts);
    } else {
        TCipher::DecryptChain(data, blocks, feedback, lastCipher, cts);
    }
}

void TCipher_Rijndael::EncryptBlock(std::uint8_t* block) {
    EncryptBlocks(block, 1);
}

void TCipher_Rijndael::DecryptBlock(std::uint8_t* block) {
    DecryptBlocks(block, 1);
}

}  // namespace lumvault
