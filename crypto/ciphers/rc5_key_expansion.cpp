// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/ciphers/rc5_key_expansion.h"

#include <algorithm>
#include <cstring>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {

// Turns key bytes into round-key words by filling s with an arithmetic progression, then mixing it
// with the key words until each array has been passed over at least three times.
void ExpandRc5Key(const std::uint8_t* key, std::size_t size, std::uint32_t* s, std::size_t words) {
    constexpr std::uint32_t kP32 = 0xB7E15163;
    constexpr std::uint32_t kQ32 = 0x9E3779B9;
    std::uint8_t padded[256] = {};
    std::memcpy(padded, key, size);
    std::uint32_t l[64];
    for (std::size_t i = 0; i < 64; ++i) l[i] = LoadLE32(padded + 4 * i);
    // Rounds up to whole words: 5 bytes give 2. Size must not be 0, or the % c below would divide
    // by zero.
    const std::size_t c = (size + 3) / 4;

    for (std::size_t i = 0; i < words; ++i) s[i] = kP32 + static_cast<std::uint32_t>(i) * kQ32;
    std::uint32_t a = 0, b = 0;
    std::size_t i = 0, j = 0;
    for (std::size_t step = 3 * std::max(words, c); step > 0; --step) {
        a = s[i] = Rotl32(s[i] + a + b, 3);
        // Uses the a just computed, so the two lines cannot be swapped.
        b = l[j] = Rotl32(l[j] + a + b, static_cast<int>((a + b) & 31));
        i = (i + 1) % words;
        j = (j + 1) % c;
    }
    SecureZero(padded, sizeof padded);
    SecureZero(l, sizeof l);
    SecureZero(&a, sizeof a);
    SecureZero(&b, sizeof b);
}

}  // namespace lumvault
