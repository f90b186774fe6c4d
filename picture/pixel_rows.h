// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The working bitmap seen as plain rows of red, green, blue bytes for the pixel bit carrier.
#include <QImage>

#include "platform/pixel_rows.h"

namespace lumvault {

// The image must be QImage::Format_RGB888 (or null, which gives 0 x 0 rows); anything else
// throws std::invalid_argument. The writable form detaches the image first, so the rows belong
// to this image alone; both stay valid until the image is changed or destroyed.
PixelRows RowsOf(QImage& image);
ConstPixelRows RowsOf(const QImage& image);

}  // namespace lumvault
