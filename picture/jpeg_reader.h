#pragma once
// JPEG cover pictures, decoded with libjpeg.
#include <QByteArray>
#include <QImage>
#include <QString>

#include "picture/cover_picture.h"

namespace lumvault {

// Decodes a whole JPEG file (baseline or progressive; greyscale, YCbCr, RGB, CMYK or YCCK)
// to a Format_RGB888 picture turned upright by the EXIF orientation, with the ICC profile of
// its APP2 segments. Damaged or truncated data throws PictureError naming path; libjpeg never
// prints and never ends the program.
CoverPicture DecodeJpeg(const QByteArray& data, const QString& path);

}  // namespace lumvault
