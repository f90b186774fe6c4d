#include "picture/picture_loader.h"

#include "picture/bmp_check.h"
#include "picture/jpeg_reader.h"
#include "picture/lower_ext.h"
#include "picture/metafile_reader.h"
#include "picture/picture_error.h"
#include "picture/picture_file.h"
#include "picture/qt_reader.h"
#include "picture/tiff_reader.h"

namespace lumvault {

QImage LoadCoverPicture(const QString& path) {
    const QString ext = LowerExt(path);
    if (ext == QLatin1String(".tif") || ext == QLatin1String(".tiff")) {
        return ReadTiffToBitmap(path);
    }

    const bool known = ext == QLatin1String(".bmp") || ext == QLatin1String(".png") ||
                       ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
                       ext == QLatin1String(".wmf") || ext == QLatin1String(".emf");
    if (!known) {
        throw PictureError(QStringLiteral("Cannot load '%1': pictures of type '%2' are not "
                                          "supported (BMP, JPEG, TIFF, PNG, WMF and EMF are)")
                               .arg(path, ext.isEmpty() ? QStringLiteral("(none)") : ext));
    }

    const QByteArray data = ReadPictureFile(path);
    if (ext == QLatin1String(".bmp")) {
        CheckBmpStructure(data, path);
        return DecodeWithQt(data, "bmp", path);
    }
    if (ext == QLatin1String(".png")) return DecodeWithQt(data, "png", path);
    if (ext == QLatin1String(".wmf")) return RenderWmf(data, path);
    if (ext == QLatin1String(".emf")) return RenderEmf(data, path);
    return DecodeJpeg(data, path);
}

QStringList LoadablePatterns() {
    return {QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"),
            QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.png"),
            QStringLiteral("*.wmf"), QStringLiteral("*.emf")};
}

}  // namespace lumvault
