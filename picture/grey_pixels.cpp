// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/grey_pixels.h"

#include <cstring>
#include <stdexcept>

#include "picture/pixel_rows.h"
#include "platform/grey_rows.h"

namespace lumvault {

bool IsAllGrey(const QImage& rgb888) {
    // Comes before the format check, which a null picture would fail, its format being
    // Format_Invalid.
    if (rgb888.isNull()) return true;
    if (rgb888.format() != QImage::Format_RGB888) {
        throw std::invalid_argument("IsAllGrey takes Format_RGB888 pictures");
    }
    return IsAllGrey(RowsOf(rgb888));
}

bool SavesAsGrey(const QImage& rgb888, const QByteArray& iccProfile) {
    // The profile's colour space lies at bytes 16 to 19 of its header.
    constexpr qsizetype kColourSpaceAt = 16;
    // The size test runs first so that memcmp stays inside the array: a profile under 20 bytes
    // counts as not grey, and the pixels are then not read.
    if (!iccProfile.isEmpty() &&
        (iccProfile.size() < kColourSpaceAt + 4 ||
         std::memcmp(iccProfile.constData() + kColourSpaceAt, "GRAY", 4) != 0)) {
        return false;
    }
    return IsAllGrey(rgb888);
}

}  // namespace lumvault
