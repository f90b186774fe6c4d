// TEA (D. Wheeler, R. Needham, "TEA, a Tiny Encryption Algorithm", FSE 1994) and the XTEA
// arrangement of its extension, each with this program's own grouping of the round terms.
#include "crypto/ciphers/tea.h"

#include <algorithm>
#include <cstring>

#include "crypto/bytes.h"

namespace lumvault {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;

// TEA's half-round: the whole bracket is formed before it is added. z is XORed into
// (z << 4) + ka and sum added afterwards; the published TEA XORs with z + sum instead.
inline std::uint32_t TeaMix(std::uint32_t z, std::uint32_t sum, std::uint32_t ka,
                            std::uint32_t kb) {
    return ((((z << 4) + ka) ^ z) + sum) ^ ((z >> 5) + kb);
}

// The extended half-round: all three terms are added, where the published XTEA XORs
// ((z << 4 ^ z >> 5) + z) with (sum + key).
inline std::uint32_t TeanMix(std::uint32_t z, std::uint32_t sum, std::uint32_t key) {
    return ((z << 4) ^ (z >> 5)) + (sum ^ z) + key;
}

}  // namespace

const std::uint8_t TCipher_TEA::ReferenceVector[32] = {
    0xb7, 0xb8, 0xaa, 0xbb, 0x26, 0x4b, 0x06, 0xf9, 0x70, 0x86, 0xb0, 0xe4, 0x56, 0x04, 0x29, 0xcc,
    0xbf, 0x55, 0xea, 0x4e, 0xef, 0x59, 0x26, 0x18, 0x19, 0xb0, 0x03, 0x7c, 0x29, 0x8c, 0xe2, 0x77};
const std::uint8_t TCipher_TEAN::ReferenceVector[32] = {
    0xcd, 0x7e, 0xbb, 0xa2, 0x92, 0x1a, 0x4b, 0x3b, 0xe2, 0x9e, 0x62, 0xcf, 0xf7, 0x1d, 0xa5, 0xdf,
    0x63, 0x33, 0x94, 0x29, 0xe2, 0x36, 0x7c, 0x66, 0x3f, 0xf8, 0x1a, 0xf9, 0x02, 0x78, 0xbf, 0xa1};

const CipherClass& TCipher_TEA::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_TEA>("TCipher_TEA");
    return cls;
}
const CipherClass& TCipher_TEAN::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_TEAN>("TCipher_TEAN");
    return cls;
}

void TCipher_TEA::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // The schedule is zero on entry, so a short key reads as if padded with zero bytes.
    if (size > 0) std::memcpy(Schedule(), key, static_cast<std::size_t>(size));
    RoundCount = std::clamp(RoundCount, MinCycles, MaxCycles);
    cycles_ = RoundCount;
}

TCipher_TEA::KeyWords TCipher_TEA::LoadKeyWords() const {
    const std::uint8_t* s = KeySchedule();
    return {{LoadLE32(s), LoadLE32(s + 4), LoadLE32(s + 8), LoadLE32(s + 12)}};
}

void TCipher_TEA::EncryptBlock(std::uint8_t* block) {
    const KeyWords k = LoadKeyWords();
    std::uint32_t y = LoadLE32(block), z = LoadLE32(block + 4), sum = 0;
    for (std::int32_t i = cycles_; i > 0; --i) {
        sum += kDelta;
        y += TeaMix(z, sum, k.K[0], k.K[1]);
        z += TeaMix(y, sum, k.K[2], k.K[3]);
    }
    StoreLE32(block, y);
    StoreLE32(block + 4, z);
}

void TCipher_TEA::DecryptBlock(std::uint8_t* block) {
    const KeyWords k = LoadKeyWords();
    std::uint32_t y = LoadLE32(block), z = LoadLE32(block + 4);
    std::uint32_t sum = kDelta * static_cast<std::uint32_t>(cycles_);
    for (std::int32_t i = cycles_; i > 0; --i) {
        z -= TeaMix(y, sum, k.K[2], k.K[3]);
        y -= TeaMix(z, sum, k.K[0], k.K[1]);
        sum -= kDelta;
    }
    StoreLE32(block, y);
    StoreLE32(block + 4, z);
}

void TCipher_TEAN::EncryptBlock(std::uint8_t* block) {
    const KeyWords k = LoadKeyWords();
    std::uint32_t y = LoadLE32(block), z = LoadLE32(block + 4), sum = 0;
    for (std::int32_t i = Cycles(); i > 0; --i) {
        y += TeanMix(z, sum, k.K[sum & 3]);
        sum += kDelta;
        z += TeanMix(y, sum, k.K[(sum >> 11) & 3]);
    }
    StoreLE32(block, y);
    StoreLE32(block + 4, z);
}

void TCipher_TEAN::DecryptBlock(std::uint8_t* block) {
    const KeyWords k = LoadKeyWords();
    std::uint32_t y = LoadLE32(block), z = LoadLE32(block + 4);
    std::uint32_t sum = kDelta * static_cast<std::uint32_t>(Cycles());
    for (std::int32_t i = Cycles(); i > 0; --i) {
        z -= TeanMix(y, sum, k.K[(sum >> 11) & 3]);
        sum -= kDelta;
        y -= TeanMix(z, sum, k.K[sum & 3]);
    }
    StoreLE32(block, y);
    StoreLE32(block + 4, z);
}

}  // namespace lumvault
