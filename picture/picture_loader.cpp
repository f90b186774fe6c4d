#include "picture/picture_loader.h"

#include "picture/lower_ext.h"
#include "picture/picture_error.h"
#include "picture/picture_formats.h"

namespace lumvault {

QImage LoadCoverPicture(const QString& path) {
    const PictureFormat* format = PictureFormatOfPath(path);
    if (format == nullptr || format->Load == nullptr) {
        const QString ext = LowerExt(path);
        throw PictureError(QStringLiteral("Cannot load '%1': pictures of type '%2' are not "
                                          "supported (%3 are)")
                               .arg(path, ext.isEmpty() ? QStringLiteral("(none)") : ext,
                                    LoadableFormatNames()));
    }
    return format->Load(path);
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
