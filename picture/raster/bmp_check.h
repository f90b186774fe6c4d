// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A structural check of BMP files before Qt's reader sees them. Qt's reader accepts a file
// that ends early and leaves the missing rows blank, so a truncated cover picture would load
// without a word; this check refuses it, and refuses sizes beyond the program's limits before
// any pixel memory is reserved.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace lumvault {

// Throws PictureError naming path unless the headers are complete and known (the 12-byte core
// header or an info header of 40 bytes or more), the size is within the limits, and the pixel
// data is all there: every row of an uncompressed picture, and for RLE4/RLE8 a run-length
// stream that reaches its end-of-picture mark or its last row. Returns what the header says
// beside the layout of the pixels.
struct BmpHeaderFacts {
    std::uint32_t BitsPerPixel = 0;  // 8 or fewer: indices into the colour table
    std::int32_t XPelsPerMetre = 0;  // 0 when unstated, as always in the 12-byte core header
    std::int32_t YPelsPerMetre = 0;
};
BmpHeaderFacts CheckBmpStructure(const QByteArray& data, const QString& path);

}  // namespace lumvault
