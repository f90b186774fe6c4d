// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/pixel_rows.h"

#include <stdexcept>

namespace lumvault {
namespace {

// Gives the pixel code a raw view over a QImage: format check first, then an empty view for a null
// image or pointer, stride and size for a real one. Null images skip the format test because
// theirs is never Format_RGB888.
void RequireWorkingFormat(const QImage& image) {
    if (!image.isNull() && image.format() != QImage::Format_RGB888) {
        throw std::invalid_argument("pixel rows need a 24-bit RGB888 picture");
    }
}

}  // namespace

PixelRows RowsOf(QImage& image) {
    RequireWorkingFormat(image);
    if (image.isNull()) return {nullptr, 0, 0, 0};
    return {image.bits(), static_cast<std::ptrdiff_t>(image.bytesPerLine()), image.width(),
            image.height()};
}

ConstPixelRows RowsOf(const QImage& image) {
    RequireWorkingFormat(image);
    if (image.isNull()) return {nullptr, 0, 0, 0};
    return {image.constBits(), static_cast<std::ptrdiff_t>(image.bytesPerLine()), image.width(),
            image.height()};
}

}  // namespace lumvault
