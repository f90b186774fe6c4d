// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small 24-bit picture in a std::vector for the carrier tests: rows stride bytes apart, with
// padding bytes after each row that the walks must never touch.
#include <array>
#include <cstdint>
#include <vector>

#include "container/bit_carrier.h"

namespace lumvault::test {

class MemoryPicture {
  public:
    static constexpr std::uint8_t kPaddingByte = 0xEE;

    // Seeded colours; every row ends in `padding` bytes of kPaddingByte.
    MemoryPicture(int width, int height, std::uint32_t seed, int padding = 5);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::ptrdiff_t Stride() const { return stride_; }

    // Colour 0x00BBGGRR of pixel k in walk order (k = y * width + x).
    std::uint32_t Colour(int k) const;
    void SetColour(int k, std::uint32_t colour);
    void Fill(std::uint32_t colour);

    PixelRows Rows() { return {bytes_.data(), stride_, width_, height_}; }
    ConstPixelRows View() const { return {bytes_.data(), stride_, width_, height_}; }

    bool PaddingUntouched() const;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    std::uint8_t* At(int k) { return bytes_.data() + (k / width_) * stride_ + (k % width_) * 3; }
    const std::uint8_t* At(int k) const {
        return bytes_.data() + (k / width_) * stride_ + (k % width_) * 3;
    }

    int width_;
    int height_;
    std::ptrdiff_t stride_;
    std::vector<std::uint8_t> bytes_;
};

// The eight bits a pixel carries for byte `value` under `seed`: entry j is bit seed[j] of the
// byte, 0 for an entry from 8 up.
std::array<std::uint8_t, 8> SpreadBits(std::uint8_t value, const BitSeed& seed);

// The colour bits that are no carrier places: red 3..7, green 3..7, blue 2..7 and the top byte.
constexpr std::uint32_t kKeptBits = 0xFFFCF8F8u;

}  // namespace lumvault::test
