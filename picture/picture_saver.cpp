// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG writer and the choice of writer by extension.
#include "picture/picture_saver.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageWriter>

#include "picture/cover_metadata.h"
#include "picture/picture_error.h"
#include "picture/picture_formats.h"
#include "picture/raster/png_icc.h"
#include "picture/replacing_file.h"
#include "picture/working_format.h"

namespace lumvault {

void SavePng(const QImage& image, const QString& path, const CoverExtras& extras) {
    RequireMatchingAlpha(image, extras);
    QImage rgb = JoinAlpha(ToWorkingFormat(image), extras.Alpha);
    if (rgb.isNull()) {
        throw PictureError(QStringLiteral("Cannot save '%1': there is no picture").arg(path));
    }
    // The profile goes in as it was stored, not as Qt would describe a colour space.
    if (rgb.colorSpace().isValid()) rgb.setColorSpace(QColorSpace());
    // Encoded in memory first: a full disk then fails in our own write, with the system's
    // reason, instead of inside libpng, which prints "Write Error", loses a row buffer and
    // leaves Qt with "Unknown error".
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(rgb)) {
            throw PictureError(
                QStringLiteral("Failed to write '%1': %2").arg(path, writer.errorString()));
        }
    }
    encoded =
        WithCoverMetadata(WithPngIccProfile(encoded, extras.IccProfile), extras.Metadata, path);
    ReplacingFile file(path);
    file.Write(encoded.constData(), encoded.size());
    file.Commit();
}

void SavePictureByExtension(const QImage& image, const QString& path, TiffCompression compression,
                            const CoverExtras& extras) {
    const PictureFormat* format = PictureFormatOfPath(path);
    if (format == nullptr || format->Save == nullptr) {
        throw PictureError(QStringLiteral("Cannot save '%1': pictures are saved only as %2, whose "
                                          "lossless pixels keep hidden data intact")
                               .arg(path, SavableExtensions()));
    }
    format->Save(image, path, compression, extras);
}

}  // namespace lumvault
