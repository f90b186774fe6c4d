#pragma once
// JPEG cover pictures, decoded with libjpeg.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumvault {

// Decodes a whole JPEG file (baseline or progressive; greyscale, YCbCr, RGB, CMYK or YCCK)
// to a Format_RGB888 picture. Damaged or truncated data throws PictureError naming path; libjpeg
// never prints and never ends the program.
QImage DecodeJpeg(const QByteArray& data, const QString& path);

}  // namespace lumvault
