// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/picture_loader.h"

#include <QFile>

#include "picture/cover_metadata.h"
#include "picture/lower_ext.h"
#include "picture/picture_error.h"
#include "picture/picture_file.h"
#include "picture/picture_formats.h"
#include "platform/output_path.h"

namespace lumvault {

CoverPicture LoadCover(const QString& path, const LoadOptions& options) {
    const PictureFormat* format = PictureFormatOfPath(path);
    if (format == nullptr || format->Load == nullptr) {
        const QString ext = LowerExt(path);
        throw PictureError(
            QStringLiteral("Cannot load '%1': pictures of type '%2' are not "
                           "supported (%3 are)")
                .arg(path, ext.isEmpty() ? QStringLiteral("(none)") : ext, LoadableFormatNames()));
    }
    // Checked before any reader opens it: a FIFO blocks the open for ever, and a device such as
    // /dev/zero (under a picture's name, or through a link) reads until memory runs out.
    if (!IsRegularOrAbsent(QFile::encodeName(path).toStdString())) {
        throw PictureError(QStringLiteral("Cannot load '%1': it is not a regular file").arg(path));
    }
    CoverPicture cover = format->Load(path);
    // Read a second time only when asked: keeping the metadata is the exception.
    if (options.KeepMetadata) {
        cover.Extras.Metadata = ReadCoverMetadata(ReadPictureFile(path), path);
    }
    return cover;
}

QImage LoadCoverPicture(const QString& path) {
    return LoadCover(path).Bitmap;
}

QStringList LoadablePatterns() {
    QStringList patterns;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.Load == nullptr) continue;
        for (const QString& extension : format.Extensions) patterns.append(u'*' + extension);
    }
    return patterns;
}

}  // namespace lumvault
