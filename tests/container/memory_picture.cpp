// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/container/memory_picture.h"

#include <random>

namespace lumvault::test {

// Builds a picture in one flat buffer whose rows lie stride_ bytes apart: 81 pixels with 5 padding
// bytes give 81 * 3 + 5 = 248.
MemoryPicture::MemoryPicture(int width, int height, std::uint32_t seed, int padding)
    : width_(width), height_(height), stride_(static_cast<std::ptrdiff_t>(width) * 3 + padding) {
    // Every byte starts as padding; the colours then overwrite three per pixel, so only the row
    // ends keep kPaddingByte.
    bytes_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height),
                  kPaddingByte);
    // The standard fixes mt19937's output, so a seed gives the same picture everywhere.
    std::mt19937 generator(seed);
    for (int k = 0; k < width * height; ++k) SetColour(k, generator() & 0xFFFFFFu);
}

std::uint32_t MemoryPicture::Colour(int k) const {
    const std::uint8_t* p = At(k);
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void MemoryPicture::SetColour(int k, std::uint32_t colour) {
    std::uint8_t* p = At(k);
    // The casts keep the low byte and the top byte is dropped: 0x01020304 is stored as 04 03 02.
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
}

void MemoryPicture::Fill(std::uint32_t colour) {
    for (int k = 0; k < width_ * height_; ++k) SetColour(k, colour);
}

bool MemoryPicture::PaddingUntouched() const {
    for (int y = 0; y < height_; ++y) {
        // With no padding this loop never runs and the answer is true.
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(width_) * 3; i < stride_; ++i) {
            if (bytes_[static_cast<std::size_t>(y * stride_ + i)] != kPaddingByte) return false;
        }
    }
    return true;
}

std::array<std::uint8_t, 8> SpreadBits(std::uint8_t value, const BitSeed& seed) {
    std::array<std::uint8_t, 8> bits{};
    // Value 5 with seed entries 2, 1, 9 gives 1, 0, 0.
    for (int j = 0; j < 8; ++j) bits[j] = seed[j] < 8 ? (value >> seed[j]) & 1 : 0;
    return bits;
}

}  // namespace lumvault::test
