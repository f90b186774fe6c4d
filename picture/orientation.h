// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Orientation tags (EXIF and TIFF tag 274): how the stored rows must be turned so that the
// picture stands upright, as viewers show it.
#include <QImage>
#include <cstddef>
#include <cstdint>

namespace lumvault {

// The Orientation entry of the first directory of a TIFF-structured EXIF block ("II" or "MM",
// 42, the offset of the first directory), as a JPEG's APP1 segment holds it after "Exif\0\0".
// 1 (as stored) when there is none, when it lies outside 1..8, or when the block is damaged.
int ExifOrientation(const std::uint8_t* exif, std::size_t size);

// The picture turned upright from its stored orientation (TIFF 6.0, tag 274): 1 as stored,
// 2 mirrored left to right, 3 turned half way round, 4 mirrored top to bottom, 5 mirrored about
// the top-left to bottom-right diagonal, 6 turned a quarter clockwise, 7 mirrored about the
// other diagonal, 8 turned a quarter anticlockwise. 5 to 8 swap width and height. Any other
// value gives the picture as it is. Takes pictures of 8 or 24 bits a pixel
// (Format_Alpha8, Format_RGB888); returns a null picture when Qt cannot allocate the result.
QImage TurnUpright(const QImage& image, int orientation);

}  // namespace lumvault
