// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Byte-order loads and stores and rotations shared by the cipher and hash code.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumvault {

// Converts 16-, 32- and 64-bit integers to and from a fixed byte order, so results are the same on
// every host. The wider ones go through memcpy, which allows any alignment, and swap only where
// the host order differs; the 16-bit ones are built byte by byte. No lengths are checked, so the
// caller must supply enough bytes.
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}
inline void StoreLE32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
inline std::uint32_t LoadBE32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}
inline void StoreBE32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
inline std::uint64_t LoadLE64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}
inline void StoreLE64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}
inline std::uint16_t LoadBE16(const std::uint8_t* p) {
    // The bytes widen to int before the shift, so 0x12, 0x34 gives 0x1200 | 0x34 = 0x1234.
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline void StoreBE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
inline std::uint16_t LoadLE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void StoreLE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// std::rotl is defined for every count, including 0 and 32.
inline std::uint32_t Rotl32(std::uint32_t v, int n) {
    return std::rotl(v, n);
}
inline std::uint32_t Rotr32(std::uint32_t v, int n) {
    return std::rotr(v, n);
}

// XOR of n bytes: dst[i] = a[i] ^ b[i]; works a word at a time where it can. dst may equal a or b.
inline void XorBytes(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b,
                     std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        // Both words are loaded before the store, which is what lets dst equal a or b.
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(dst + i, &x, 8);
    }
    // For n = 13 the word loop covers bytes 0 to 7 and this one bytes 8 to 12.
    for (; i < n; ++i) dst[i] = a[i] ^ b[i];
}

}  // namespace lumvault
