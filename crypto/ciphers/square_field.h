// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The field and S-box that Square and SHARK share: GF(2^8) modulo
// x^8 + x^7 + x^6 + x^5 + x^4 + x^2 + 1, and S(x) = A(x^-1) xor B1, computed at compile time.
#include <array>
#include <cstdint>

namespace lumvault::square_field {

constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    unsigned x = a, product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1) product ^= x;
        x <<= 1;
        if (x & 0x100) x ^= 0x1F5;
    }
    return static_cast<std::uint8_t>(product);
}

constexpr std::uint8_t Inverse(std::uint8_t a) {
    std::uint8_t r = a == 0 ? 0 : 1;  // a^254, and 0 for 0
    for (int i = 0; a != 0 && i < 254; ++i) r = Mul(r, a);
    return r;
}

using Box = std::array<std::uint8_t, 256>;

// A is the GF(2)-linear map given by the images of the eight bits.
constexpr Box MakeSBox() {
    constexpr std::uint8_t images[8] = {0x7F, 0xDA, 0xBC, 0x78, 0xF0, 0x60, 0xC0, 0x80};
    Box s{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inverse = Inverse(static_cast<std::uint8_t>(x));
        std::uint8_t y = 0xB1;
        for (int bit = 0; bit < 8; ++bit) {
            if ((inverse >> bit) & 1) y ^= images[bit];
        }
        s[x] = y;
    }
    return s;
}

constexpr Box Invert(const Box& box) {
    Box inverse{};
    for (int x = 0; x < 256; ++x) inverse[box[x]] = static_cast<std::uint8_t>(x);
    return inverse;
}

}  // namespace lumvault::square_field
