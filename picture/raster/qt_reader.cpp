// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/qt_reader.h"

#include <QBuffer>
#include <QImageReader>

#include "picture/picture_error.h"
#include "picture/picture_limits.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

// Qt refuses pictures above its allocation limit (256 MB by default); ours is the pixel limit
// at four bytes a pixel, in megabytes as Qt counts them.
constexpr int kQtAllocationLimitMb = static_cast<int>(kMaxPicturePixels * 4 / (1 << 20) + 1);

[[noreturn]] void Fail(const char* format, const QString& path, const QString& why) {
    throw PictureError(QStringLiteral("Cannot read %1 picture '%2': %3")
                           .arg(QString::fromLatin1(format).toUpper(), path, why));
}

}  // namespace

CoverPicture DecodeWithQt(const QByteArray& data, const char* format, const QString& path,
                          std::int64_t dataBytes) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(kQtAllocationLimitMb);

    const QSize claimed = reader.size();
    if (claimed.isValid()) CheckPictureSize(claimed.width(), claimed.height(), path, dataBytes);

    QImage image;
    if (!reader.read(&image)) Fail(format, path, reader.errorString());
    CoverPicture working = SplitAlpha(image);
    if (working.Bitmap.isNull()) {
        Fail(format, path, QStringLiteral("not enough memory for the picture"));
    }
    return working;
}

}  // namespace lumvault
