// SPDX-License-Identifier: GPL-2.0-or-later
// Skein-512 as specified in "The Skein Hash Function Family", version 1.3: Threefish-512 in the
// UBI chaining mode, with the configuration and output stages of plain hashing.
#include "crypto/skein.h"

#include <algorithm>
#include <cstring>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr int kWords = 8;
constexpr std::uint64_t kKeyScheduleParity = 0x1BD11BDAA9FC1A22ull;
// Round d uses row d % 8, and column j belongs to the word pair 2j, 2j + 1.
constexpr int kRotation[8][4] = {{46, 36, 19, 37}, {33, 27, 14, 42}, {17, 49, 36, 39},
                                 {44, 9, 54, 56},  {39, 30, 34, 24}, {13, 50, 10, 17},
                                 {25, 29, 39, 43}, {8, 35, 56, 22}};
// Entry i names the word that moves into place i: word 2 lands in place 0.
constexpr int kPermutation[8] = {2, 1, 4, 7, 6, 5, 0, 3};

// Types go into bits 56 to 61 of the second tweak word. Even 63 fills just those six bits, so the
// first and final flags in bits 62 and 63 stay separate.
constexpr std::uint64_t kTypeConfig = 4;
constexpr std::uint64_t kTypeMessage = 48;
constexpr std::uint64_t kTypeOutput = 63;
constexpr std::uint64_t kFirst = 1ull << 62;
constexpr std::uint64_t kFinal = 1ull << 63;

// n must lie in 1 to 63, as a shift by 64 is undefined; the table holds 8 to 56.
inline std::uint64_t Rotl64(std::uint64_t v, int n) {
    return (v << n) | (v >> (64 - n));
}

void Threefish512(const std::uint64_t key[kWords], const std::uint64_t tweak[2],
                  const std::uint64_t in[kWords], std::uint64_t out[kWords]) {
    std::uint64_t k[kWords + 1];
    k[kWords] = kKeyScheduleParity;
    for (int i = 0; i < kWords; ++i) {
        k[i] = key[i];
        k[kWords] ^= key[i];
    }
    const std::uint64_t t[3] = {tweak[0], tweak[1], tweak[0] ^ tweak[1]};
    std::uint64_t v[kWords];
    std::memcpy(v, in, sizeof v);
    // Subkeys 0, 9 and 18 pick the same key and tweak words; the s added to v[7] is what tells
    // them apart.
    auto addSubkey = [&](int s) {
        for (int i = 0; i < kWords; ++i) v[i] += k[(s + i) % 9];
        v[5] += t[s % 3];
        v[6] += t[(s + 1) % 3];
        v[7] += static_cast<std::uint64_t>(s);
    };
    for (int d = 0; d < 72; ++d) {
        if (d % 4 == 0) addSubkey(d / 4);
        for (int j = 0; j < 4; ++j) {
            // The sum comes first because the next line XORs the rotated word with the new sum,
            // not the old value.
            v[2 * j] += v[2 * j + 1];
            v[2 * j + 1] = Rotl64(v[2 * j + 1], kRotation[d % 8][j]) ^ v[2 * j];
        }
        // The permutation needs a second array, since moving words within v would overwrite some
        // before they are read.
        std::uint64_t p[kWords];
        for (int i = 0; i < kWords; ++i) p[i] = v[kPermutation[i]];
        std::memcpy(v, p, sizeof v);
    }
    // The loop added subkeys 0 to 17, one before every fourth round; this last one follows round
    // 71.
    addSubkey(18);
    std::memcpy(out, v, sizeof v);
    SecureZero(k, sizeof k);
    SecureZero(v, sizeof v);
}

// One UBI pass: the chaining value h absorbs the message of the given type.
void Ubi(std::uint64_t h[kWords], const std::uint8_t* message, std::size_t length,
         std::uint64_t type) {
    std::uint64_t tweak[2];
    std::uint64_t position = 0;
    bool first = true;
    // The body runs at least once, so an empty message still absorbs one zero block, flagged both
    // first and final.
    do {
        const std::size_t take = std::min<std::size_t>(64, length - position);
        std::uint8_t block[64] = {};
        if (take > 0) std::memcpy(block, message + position, take);
        position += take;
        const bool last = position >= length;
        // The position counts message bytes up to and including this block, without padding: 100
        // bytes give 64, then 100.
        tweak[0] = position;
        tweak[1] = (type << 56) | (first ? kFirst : 0) | (last ? kFinal : 0);
        std::uint64_t words[kWords];
        for (int i = 0; i < kWords; ++i) words[i] = LoadLE64(block + 8 * i);
        std::uint64_t out[kWords];
        Threefish512(h, tweak, words, out);
        // XORing the plaintext back in makes the step hard to invert; h was the key and may change
        // only now.
        for (int i = 0; i < kWords; ++i) h[i] = out[i] ^ words[i];
        SecureZero(block, sizeof block);
        SecureZero(words, sizeof words);
        first = false;
        if (last) break;
    } while (true);
}

}  // namespace

void Skein512(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
              std::size_t outputBits) {
    std::uint64_t h[kWords] = {};
    std::uint8_t config[32] = {};
    StoreLE64(config, 0x0000000133414853ull);  // schema "SHA3", version 1
    // The output size is hashed too, so a short digest is not a prefix of a longer one.
    StoreLE64(config + 8, outputBits);
    Ubi(h, config, sizeof config, kTypeConfig);
    Ubi(h, input, length, kTypeMessage);

    const std::size_t outputBytes = (outputBits + 7) / 8;
    for (std::uint64_t counter = 0; counter * 64 < outputBytes; ++counter) {
        std::uint64_t state[kWords];
        // Ubi overwrites its chaining value, so each output block starts from a fresh copy of h.
        // For 1024 bits, counters 0 and 1 yield 64 bytes each.
        std::memcpy(state, h, sizeof state);
        std::uint8_t counterBytes[8];
        StoreLE64(counterBytes, counter);
        Ubi(state, counterBytes, sizeof counterBytes, kTypeOutput);
        const std::size_t done = static_cast<std::size_t>(counter) * 64;
        const std::size_t take = std::min<std::size_t>(64, outputBytes - done);
        std::uint8_t bytes[64];
        for (int i = 0; i < kWords; ++i) StoreLE64(bytes + 8 * i, state[i]);
        std::memcpy(output + done, bytes, take);
        SecureZero(bytes, sizeof bytes);
        SecureZero(state, sizeof state);
    }
    SecureZero(h, sizeof h);
}

int hashnowadv(std::int32_t hashBits, const std::uint8_t* input, std::uint8_t* output,
               std::int32_t length) {
    // Checked before the casts, which would turn a negative length into a huge size.
    if (hashBits <= 0 || hashBits % 8 != 0 || length < 0) return 1;
    Skein512(input, static_cast<std::size_t>(length), output, static_cast<std::size_t>(hashBits));
    return 0;
}

}  // namespace lumvault
