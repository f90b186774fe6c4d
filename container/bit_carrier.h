// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pixel bit carrier: every pixel carries one container byte in its eight low colour bits
// (three of red, three of green, two of blue), in a bit order set by the bit seed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/work_control.h"
#include "platform/pixel_rows.h"

namespace lumvault {

// Entry j is the number of the container-byte bit that travels in carrier place j.
using BitSeed = std::array<std::uint8_t, 8>;

// The built-in default: one fixed permutation of 0..7, the same in every copy of the program.
inline constexpr BitSeed DefaultBitSeed = {5, 2, 7, 0, 3, 6, 1, 4};

// The settings store the seed as one little-endian 64-bit number, entry 0 in the lowest byte.
std::int64_t PackBitSeed(const BitSeed& seed);
BitSeed UnpackBitSeed(std::int64_t packed);
bool IsPermutation(const BitSeed& seed);

// The colour with carrier place j set to the lowest bit of bits[j]; other bits unchanged.
std::uint32_t MergeBitsIntoPixel(std::uint32_t colour, const std::uint8_t bits[8]);

// The walks report each row done to their control, and its stop ends them with WorkStopped after
// that row.

// Writes the container bytes into pixels 0..length-1 in walk order (rows top to bottom, columns
// left to right) and returns the number of pixels written. Entries 8..255 of the seed carry 0.
// A container with more bytes than the picture has pixels throws std::invalid_argument before
// any pixel is touched.
std::int64_t EmbedContainer(PixelRows bitmap, const std::uint8_t* bytes, std::size_t length,
                            const BitSeed& seed, const WorkControl& control = {});

// One byte from every pixel in walk order. Seed entries outside 0..7 are ignored.
std::vector<std::uint8_t> ExtractContainer(ConstPixelRows bitmap, const BitSeed& seed,
                                           const WorkControl& control = {});
// The bytes of pixels first..first+count-1 in walk order, into out; count must not run past
// the picture's last pixel. Progress counts the rows this walk touches.
void ExtractContainerBytes(ConstPixelRows bitmap, const BitSeed& seed, std::size_t first,
                           std::size_t count, std::uint8_t* out, const WorkControl& control = {});

constexpr std::int64_t kHeaderSize = 24;
// width x height - 24: the header is counted against it as well as reserved in it.
inline std::int64_t HideCapacity(int width, int height) {
    return static_cast<std::int64_t>(width) * height - kHeaderSize;
}
inline bool FileFits(std::int64_t fileSize, int width, int height) {
    return fileSize + kHeaderSize <= HideCapacity(width, height);
}

}  // namespace lumvault
