// SPDX-License-Identifier: GPL-2.0-or-later
// SCOP, a fast software stream cipher: a key-expanded table of 32-bit words driven by two byte
// indices; every data word gets two table words added to it.
#include "crypto/ciphers/scop.h"

#include <cstring>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the working state, then a copy of it saved at the end of the key load.
// State words: 0 start of i, 1 start of j, 2 unused, 3..386 the generated words G (word 3 is the
// start carry), 387 zero. The tables A (read only) and V (written) overlap in words 132..259.
constexpr std::size_t kStateWords = 388;
constexpr std::size_t kStateBytes = kStateWords * 4;
constexpr std::size_t kStartI = 0;
constexpr std::size_t kStartJ = 1;
constexpr std::size_t kUnused = 2;
constexpr std::size_t kGenerated = 3;
constexpr std::size_t kCarry = 3;
constexpr std::size_t kTableA = 4;
constexpr std::size_t kTableV = 132;
constexpr std::size_t kBlockWords = 32;

// The key-expansion generator. Bytes 0..31 of the prepared key are polynomial coefficients;
// bytes 32..47 are the four state words, and some of them are coefficients too.
class Generator {
  public:
    Generator(const std::uint8_t* key, std::size_t size) {
        std::memcpy(e_, key, size);
        for (std::size_t p = size; p < sizeof e_; ++p) {
            e_[p] = static_cast<std::uint8_t>(e_[p - size] + e_[p - size + 1]);
        }
        // A zero coefficient would drop a term, so zeros become 1, 2, 3 ... in turn.
        std::uint8_t counter = 1;
        for (std::size_t p = 0; p < kCoefficients; ++p) {
            if (e_[p] == 0) e_[p] = counter++;
        }
    }
    ~Generator() { SecureZero(e_, sizeof e_); }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    void Step(std::uint32_t* out) {
        std::uint32_t t[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint8_t* c = e_ + 8 * k;
            const std::uint32_t state = LoadLE32(e_ + kCoefficients + 4 * k);
            const std::uint32_t x = state >> 16;
            const std::uint32_t y = state & 0xFFFF;
            const std::uint32_t hi = (((c[0] * x + c[1]) * x + c[2]) * x + c[3]) * x + 1;
            const std::uint32_t lo = (((c[4] * y + c[9]) * y + c[14]) * y + c[19]) * y + 1;
            out[k] = (hi << 16) | (lo & 0xFFFF);
            t[k] = (hi & 0xFFFF0000u) | (lo >> 16);
        }
        // The state is replaced only now: all four polynomials read the old one.
        StoreLE32(e_ + 32, (t[0] >> 16) | (t[3] << 16));
        StoreLE32(e_ + 36, (t[0] << 16) | (t[1] >> 16));
        StoreLE32(e_ + 40, (t[1] << 16) | (t[2] >> 16));
        StoreLE32(e_ + 44, (t[2] << 16) | (t[3] >> 16));
        SecureZero(t, sizeof t);
    }

    void Skip() {
        std::uint32_t discarded[4];
        Step(discarded);
        SecureZero(discarded, sizeof discarded);
    }

  private:
    static constexpr std::size_t kCoefficients = 32;
    std::uint8_t e_[48] = {};
};

// The key stream of one block: i, j and the carry start again from the state every block; only
// the V entries written here carry over to the next block.
template <bool Decrypting>
inline void Crypt(std::uint32_t* state, std::uint8_t* block) {
    const std::uint32_t* a = state + kTableA;
    std::uint32_t* v = state + kTableV;
    std::uint32_t i = state[kStartI] & 0xFF;
    std::uint32_t j = state[kStartJ] & 0xFF;
    std::uint32_t carry = state[kCarry];
    for (std::size_t k = 0; k < kBlockWords; ++k) {
        const std::uint32_t t1 = v[j];
        j = (j + carry) & 0xFF;
        const std::uint32_t ai = a[i];
        const std::uint32_t t2 = v[j];
        i = (i + 1) & 0xFF;
        carry = ai + t2;
        v[j] = carry;
        j = (j + t2) & 0xFF;
        std::uint8_t* word = block + 4 * k;
        const std::uint32_t stream = t1 + t2;
        StoreLE32(word, Decrypting ? LoadLE32(word) - stream : LoadLE32(word) + stream);
    }
}

}  // namespace

const std::uint8_t TCipher_SCOP::ReferenceVector[32] = {
    0x14, 0xc0, 0x09, 0xe8, 0x73, 0xb6, 0x53, 0x92, 0x8b, 0x13, 0x69, 0xa9, 0xf2, 0x99, 0xfe, 0x5e,
    0xee, 0x3b, 0xfd, 0xc1, 0x50, 0x59, 0x0e, 0x94, 0x62, 0x17, 0x08, 0x1e, 0xa4, 0x1a, 0x4d, 0x8f};

const CipherClass& TCipher_SCOP::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SCOP>("TCipher_SCOP");
    return cls;
}

void TCipher_SCOP::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    Generator generator(key, static_cast<std::size_t>(size));
    std::uint32_t* state = ScheduleAs<std::uint32_t>();
    std::uint32_t* g = state + kGenerated;
    for (int n = 0; n < 8; ++n) generator.Skip();
    for (std::size_t e = 0; e < 12; ++e) {
        for (std::size_t q = 0; q < 8; ++q) generator.Step(g + 32 * e + 4 * q);
        generator.Skip();
    }
    std::uint32_t last[4];
    generator.Step(last);
    g[last[3] & 0x7F] |= 1;
    state[kStartI] = last[3] >> 24;
    state[kStartJ] = last[3] >> 16;
    state[kUnused] = last[3] >> 8;
    SecureZero(last, sizeof last);
}

// Saved after the IV step, which already ran one block through the key stream.
void TCipher_SCOP::KeyLoaded() {
    std::memcpy(Schedule() + kStateBytes, Schedule(), kStateBytes);
}

void TCipher_SCOP::RestartOwnState() {
    std::memcpy(Schedule(), Schedule() + kStateBytes, kStateBytes);
}

void TCipher_SCOP::EncryptBlock(std::uint8_t* block) {
    Crypt<false>(ScheduleAs<std::uint32_t>(), block);
}

void TCipher_SCOP::DecryptBlock(std::uint8_t* block) {
    Crypt<true>(ScheduleAs<std::uint32_t>(), block);
}

}  // namespace lumvault
