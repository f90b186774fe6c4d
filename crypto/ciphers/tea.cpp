// SPDX-License-Identifier: GPL-2.0-or-later
// TEA (D. Wheeler, R. Needham, "TEA, a Tiny Encryption Algorithm", FSE 1994) and the XTEA
// arrangement of its extension, each with this program's own grouping of the round terms.
#include "crypto/ciphers/tea.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/tea_wide.h"
#include "crypto/word_cipher_impl.h"

namespace lumvault {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;

// TEA's half-round adds to y the term ((((z << 4) + k0) ^ z) + sum) ^ ((z >> 5) + k1): the
// whole bracket is formed before it is added, z is XORed into (z << 4) + k0 and sum added
// afterwards; the published TEA XORs with z + sum instead. The second half-round does the same
// with y, k2 and k3.
// The block loops below keep (y << 4) + k0 and (z << 4) + k2 up to date by adding the
// change of y or z shifted, instead of shifting the new value: the same number modulo 2^32,
// one step less on the path from one half-round to the next.
inline void TeaEncrypt(const std::uint32_t (&k)[4], std::int32_t cycles, BlockWords<2>& x) {
    std::uint32_t y = x[0], z = x[1], sum = 0;
    std::uint32_t yk = (y << 4) + k[2], zk = (z << 4) + k[0];
    for (std::int32_t i = cycles; i > 0; --i) {
        sum += kDelta;
        const std::uint32_t dy = (((zk ^ z) + sum) ^ ((z >> 5) + k[1]));
        y += dy;
        yk += dy << 4;
        const std::uint32_t dz = (((yk ^ y) + sum) ^ ((y >> 5) + k[3]));
        z += dz;
        zk += dz << 4;
    }
    x = {y, z};
}

inline void TeaDecrypt(const std::uint32_t (&k)[4], std::int32_t cycles, BlockWords<2>& x) {
    std::uint32_t y = x[0], z = x[1];
    std::uint32_t sum = kDelta * static_cast<std::uint32_t>(cycles);
    std::uint32_t yk = (y << 4) + k[2], zk = (z << 4) + k[0];
    for (std::int32_t i = cycles; i > 0; --i) {
        const std::uint32_t dz = (((yk ^ y) + sum) ^ ((y >> 5) + k[3]));
        z -= dz;
        zk -= dz << 4;
        const std::uint32_t dy = (((zk ^ z) + sum) ^ ((z >> 5) + k[1]));
        y -= dy;
        yk -= dy << 4;
        sum -= kDelta;
    }
    x = {y, z};
}

// The extended half-round adds all three terms, ((z << 4) ^ (z >> 5)) + (sum ^ z) + key, where
// the published XTEA XORs ((z << 4 ^ z >> 5) + z) with (sum + key). The sum-and-key term does
// not wait for the shifts, so it is added to y first.
inline void TeanEncrypt(const std::uint32_t (&k)[4], std::int32_t cycles, BlockWords<2>& x) {
    std::uint32_t y = x[0], z = x[1], sum = 0;
    for (std::int32_t i = cycles; i > 0; --i) {
        y = (y + ((sum ^ z) + k[sum & 3])) + ((z << 4) ^ (z >> 5));
        sum += kDelta;
        z = (z + ((sum ^ y) + k[(sum >> 11) & 3])) + ((y << 4) ^ (y >> 5));
    }
    x = {y, z};
}

inline void TeanDecrypt(const std::uint32_t (&k)[4], std::int32_t cycles, BlockWords<2>& x) {
    std::uint32_t y = x[0], z = x[1];
    std::uint32_t sum = kDelta * static_cast<std::uint32_t>(cycles);
    for (std::int32_t i = cycles; i > 0; --i) {
        z = (z - ((sum ^ y) + k[(sum >> 11) & 3])) - ((y << 4) ^ (y >> 5));
        sum -= kDelta;
        y = (y - ((sum ^ z) + k[sum & 3])) - ((z << 4) ^ (z >> 5));
    }
    x = {y, z};
}

// Lanes blocks side by side, for blocks that do not wait for each other; the terms are those
// of the one-block rounds above, each formed from the current word.
template <bool Extended, bool Decrypting, std::size_t Lanes>
inline void CryptLanes(const std::uint32_t (&k)[4], std::int32_t cycles,
                       std::array<BlockWords<2>, Lanes>& x) {
    std::uint32_t y[Lanes], z[Lanes];
    for (std::size_t l = 0; l < Lanes; ++l) y[l] = x[l][0], z[l] = x[l][1];
    const auto teaTerm = [](std::uint32_t v, std::uint32_t sum, std::uint32_t ka,
                            std::uint32_t kb) {
        return ((((v << 4) + ka) ^ v) + sum) ^ ((v >> 5) + kb);
    };
    const auto extendedTerm = [](std::uint32_t v, std::uint32_t sum, std::uint32_t key) {
        return ((sum ^ v) + key) + ((v << 4) ^ (v >> 5));
    };
    std::uint32_t sum = Decrypting ? kDelta * static_cast<std::uint32_t>(cycles) : 0;
    for (std::int32_t i = cycles; i > 0; --i) {
        if constexpr (!Extended) {
            if constexpr (Decrypting) {
                for (std::size_t l = 0; l < Lanes; ++l) z[l] -= teaTerm(y[l], sum, k[2], k[3]);
                for (std::size_t l = 0; l < Lanes; ++l) y[l] -= teaTerm(z[l], sum, k[0], k[1]);
                sum -= kDelta;
            } else {
                sum += kDelta;
                for (std::size_t l = 0; l < Lanes; ++l) y[l] += teaTerm(z[l], sum, k[0], k[1]);
                for (std::size_t l = 0; l < Lanes; ++l) z[l] += teaTerm(y[l], sum, k[2], k[3]);
            }
        } else if constexpr (Decrypting) {
            const std::uint32_t before = sum - kDelta;
            const std::uint32_t ka = k[(sum >> 11) & 3], kb = k[before & 3];
            for (std::size_t l = 0; l < Lanes; ++l) z[l] -= extendedTerm(y[l], sum, ka);
            for (std::size_t l = 0; l < Lanes; ++l) y[l] -= extendedTerm(z[l], before, kb);
            sum = before;
        } else {
            const std::uint32_t after = sum + kDelta;
            const std::uint32_t kb = k[sum & 3], ka = k[(after >> 11) & 3];
            for (std::size_t l = 0; l < Lanes; ++l) y[l] += extendedTerm(z[l], sum, kb);
            for (std::size_t l = 0; l < Lanes; ++l) z[l] += extendedTerm(y[l], after, ka);
            sum = after;
        }
    }
    for (std::size_t l = 0; l < Lanes; ++l) x[l] = {y[l], z[l]};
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

auto TCipher_TEA::EncryptWords() const {
    return [k = LoadKeyWords(), cycles = cycles_](BlockWords<2>& x) { TeaEncrypt(k.K, cycles, x); };
}

auto TCipher_TEA::DecryptWords() const {
    return [k = LoadKeyWords(), cycles = cycles_](BlockWords<2>& x) { TeaDecrypt(k.K, cycles, x); };
}

auto TCipher_TEAN::EncryptWords() const {
    return
        [k = LoadKeyWords(), cycles = Cycles()](BlockWords<2>& x) { TeanEncrypt(k.K, cycles, x); };
}

auto TCipher_TEAN::DecryptWords() const {
    return
        [k = LoadKeyWords(), cycles = Cycles()](BlockWords<2>& x) { TeanDecrypt(k.K, cycles, x); };
}

template <bool Extended, bool Decrypting>
auto TCipher_TEA::LanesOf() const {
    return [k = LoadKeyWords(), cycles = cycles_](std::array<BlockWords<2>, Lanes>& x) {
        CryptLanes<Extended, Decrypting>(k.K, cycles, x);
    };
}

template <bool Extended, bool Decrypting>
std::size_t TCipher_TEA::Wide(std::uint8_t* data, std::size_t blocks) const {
    const KeyWords k = LoadKeyWords();
    const auto arrangement =
        Extended ? tea_wide::Arrangement::Extended : tea_wide::Arrangement::Tea;
    return Decrypting ? tea_wide::Decrypt(arrangement, k.K, cycles_, data, blocks)
                      : tea_wide::Encrypt(arrangement, k.K, cycles_, data, blocks);
}

auto TCipher_TEA::EncryptLanes() const {
    return LanesOf<false, false>();
}
auto TCipher_TEA::DecryptLanes() const {
    return LanesOf<false, true>();
}
std::size_t TCipher_TEA::EncryptWide(std::uint8_t* data, std::size_t blocks) const {
    return Wide<false, false>(data, blocks);
}
std::size_t TCipher_TEA::DecryptWide(std::uint8_t* data, std::size_t blocks) const {
    return Wide<false, true>(data, blocks);
}

auto TCipher_TEAN::EncryptLanes() const {
    return LanesOf<true, false>();
}
auto TCipher_TEAN::DecryptLanes() const {
    return LanesOf<true, true>();
}
std::size_t TCipher_TEAN::EncryptWide(std::uint8_t* data, std::size_t blocks) const {
    return Wide<true, false>(data, blocks);
}
std::size_t TCipher_TEAN::DecryptWide(std::uint8_t* data, std::size_t blocks) const {
    return Wide<true, true>(data, blocks);
}

template class TWordCipher<TCipher_TEA, 2, WordOrder::Little>;
template class TWordCipher<TCipher_TEAN, 2, WordOrder::Little, TCipher_TEA>;

}  // namespace lumvault
