// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/picture_file.h"

#include <QFile>

#include "picture/picture_error.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

// Room for the largest accepted picture at four bytes a pixel, plus headers and palettes.
constexpr qint64 kMaxPictureFileSize = kMaxPicturePixels * 4 + (64 << 20);

}  // namespace

void OpenPictureFile(QFile& file, const QString& path) {
    // Unbuffered: every reader takes large pieces, which Qt's buffer would only copy once more.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw PictureError(
            QStringLiteral("Cannot open picture '%1': %2").arg(path, file.errorString()));
    }
    if (file.size() > kMaxPictureFileSize) {
        throw PictureError(
            QStringLiteral("Picture '%1' is too large: %2 bytes").arg(path).arg(file.size()));
    }
}

QByteArray ReadPictureFile(const QString& path) {
    QFile file(path);
    OpenPictureFile(file, path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw PictureError(
            QStringLiteral("Cannot read picture '%1': %2").arg(path, file.errorString()));
    }
    return bytes;
}

}  // namespace lumvault
