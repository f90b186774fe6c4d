// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/picture_limits.h"

#include <QString>
#include <algorithm>
#include <limits>

#include "picture/picture_error.h"

namespace lumvault {

// Judges a claimed width and height by arithmetic alone, so that a reader can refuse a picture
// before taking memory for it. The general check tests for an empty picture, then the fixed
// limits, then whether the picture data can account for the pixels, using the byte count computed
// here. The check for drawing pages reuses it with an unlimited byte count and adds a tighter area
// limit.
std::int64_t DataBytesNeeded(std::int64_t width, std::int64_t height, std::int64_t pixelsPerByte) {
    // Negative sides count as 0; otherwise two of them would multiply to a positive area.
    const std::int64_t pixels =
        std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0);
    // Rounds up: 4001 x 4000 is 16,004,000 pixels, which at 128 a byte needs 125,032 bytes, while
    // 4000 x 4000 is just within the free allowance and needs none. pixelsPerByte must not be 0.
    return pixels <= kPixelsAnyFileMayClaim ? 0 : (pixels + pixelsPerByte - 1) / pixelsPerByte;
}

void CheckPictureSize(std::int64_t width, std::int64_t height, const QString& path,
                      std::int64_t dataBytes, std::int64_t pixelsPerByte) {
    if (width < 1 || height < 1) {
        throw PictureError(QStringLiteral("Picture '%1' has no pixels (%2 x %3)")
                               .arg(path)
                               .arg(width)
                               .arg(height));
    }
    // The sides are tested first, so the product is formed only from sides up to 100,000 and
    // cannot overflow 64 bits.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        throw PictureError(
            QStringLiteral("Picture '%1' is too large: %2 x %3 pixels (at most %4 megapixels "
                           "and %5 pixels a side)")
                .arg(path)
                .arg(width)
                .arg(height)
                .arg(kMaxPicturePixels / 1'000'000)
                .arg(kMaxPictureSide));
    }
    if (dataBytes < DataBytesNeeded(width, height, pixelsPerByte)) {
        throw PictureError(
            QStringLiteral("Picture '%1' claims %2 x %3 pixels, more than %4 bytes of picture "
                           "data can hold; the file is damaged")
                .arg(path)
                .arg(width)
                .arg(height)
                .arg(dataBytes));
    }
}

void CheckMetafilePageSize(std::int64_t width, std::int64_t height, const QString& path) {
    // The sides and the no-pixel case as for any picture; the page's area by its own bound.
    CheckPictureSize(width, height, path, std::numeric_limits<std::int64_t>::max());
    // A page of 5000 x 5000 is exactly at the bound and passes; 5001 x 5000 is refused.
    if (width * height > kMetafilePagePixels) {
        throw PictureError(
            QStringLiteral("Picture '%1' claims %2 x %3 pixels, more than the %4 megapixels a "
                           "drawing's page may have")
                .arg(path)
                .arg(width)
                .arg(height)
                .arg(kMetafilePagePixels / 1'000'000));
    }
}

}  // namespace lumvault
