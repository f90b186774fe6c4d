#pragma once
// BMP and PNG cover pictures, decoded by Qt's own readers.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumvault {

// Decodes data strictly as the given Qt format ("bmp", "png"), never guessing from the content,
// and converts the result to Format_RGB888 (an alpha channel is dropped). Throws PictureError
// naming path when the data cannot be decoded or the picture is too large.
QImage DecodeWithQt(const QByteArray& data, const char* format, const QString& path);

}  // namespace lumvault
