// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/cover_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace lumvault {

bool CoverExtras::HasTransparency() const {
    if (Alpha.isNull()) return false;
    for (int y = 0; y < Alpha.height(); ++y) {
        // Only width() bytes of a row are pixels: Qt pads rows to a multiple of 4 bytes, so a
        // 5-pixel row takes 8, and the 3 spare bytes must not count as transparency.
        const std::uint8_t* row = Alpha.constScanLine(y);
        if (std::any_of(row, row + Alpha.width(), [](std::uint8_t a) { return a != 0xFF; })) {
            return true;
        }
    }
    return false;
}

void RequireMatchingAlpha(const QImage& bitmap, const CoverExtras& extras) {
    if (extras.Alpha.isNull()) return;
    if (extras.Alpha.format() != QImage::Format_Alpha8 || extras.Alpha.size() != bitmap.size()) {
        throw std::invalid_argument(
            "the alpha channel must be an Alpha8 picture of the bitmap's size");
    }
}

bool SameAlpha(const QImage& a, const QImage& b) {
    if (a.isNull() && b.isNull()) return true;
    if (a.isNull() || b.isNull()) {
        // A null channel counts as opaque, so the present one matches it only if no byte differs
        // from 0xFF.
        CoverExtras present;
        present.Alpha = a.isNull() ? b : a;
        return !present.HasTransparency();
    }
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y) {
        // Row by row, since padding may differ between equal pictures; width() bytes make a full
        // row at Alpha8's one byte a pixel.
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width())) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace lumvault
