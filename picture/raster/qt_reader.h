// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// BMP, PNG and WebP cover pictures, decoded by Qt's own readers and image-format plugins.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

#include "picture/cover_picture.h"

namespace lumvault {

// Decodes data strictly as the given Qt format ("bmp", "png", "webp"), never guessing from the
// content, into the working format, with the alpha channel beside it (straight colours). No
// colour profile is taken. Throws PictureError naming path when the data cannot be decoded or
// the picture is too large, dataBytes being the bytes of data that carry pixels (see
// CheckPictureSize).
CoverPicture DecodeWithQt(const QByteArray& data, const char* format, const QString& path,
                          std::int64_t dataBytes);

}  // namespace lumvault
