// SPDX-License-Identifier: GPL-2.0-or-later
// The choice of writer by extension.
#include "picture/picture_saver.h"

#include "picture/picture_error.h"
#include "picture/picture_formats.h"

namespace lumvault {

// Looks up the path's extension in the format table and hands the picture to that row's writer. An
// unknown extension, or a format without a writer such as JPEG, throws before the target is
// touched; errors from the writer pass through to the caller.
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
