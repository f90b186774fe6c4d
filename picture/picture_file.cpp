#include "picture/picture_file.h"

#include <QFile>

#include "picture/picture_error.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

// Room for the largest accepted picture at four bytes a pixel, plus headers and palettes.
constexpr qint64 kMaxPictureFileSize = kMaxPicturePixels * 4 + (64 << 20);

}  // namespace

QByteArray ReadPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError(
            QStringLiteral("Cannot open picture '%1': %2").arg(path, file.errorString()));
    }
    if (file.size() > kMaxPictureFileSize) {
        throw PictureError(
            QStringLiteral("Picture '%1' is too large: %2 bytes").arg(path).arg(file.size()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw PictureError(
            QStringLiteral("Cannot read picture '%1': %2").arg(path, file.errorString()));
    }
    return bytes;
}

}  // namespace lumvault
