// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// JPEG cover pictures, decoded with libjpeg.
#include <QImage>
#include <QString>

#include "picture/cover_picture.h"

namespace lumvault {

// Decodes the whole JPEG file at path (baseline or progressive; greyscale, YCbCr, RGB, CMYK or
// YCCK) to a Format_RGB888 picture turned upright by the EXIF orientation, with the ICC profile of
// its APP2 segments. A file that cannot be read, or damaged or truncated data, throws
// PictureError naming path; libjpeg never prints and never ends the program.
CoverPicture DecodeJpegFile(const QString& path);

}  // namespace lumvault
