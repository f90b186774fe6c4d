#include "picture/picture_limits.h"

#include <QFileInfo>
#include <QString>

#include "picture/picture_error.h"

namespace lumvault {

void CheckPictureSize(std::int64_t width, std::int64_t height, const QString& path,
                      std::int64_t pixelsPerFileByte) {
    if (width < 1 || height < 1) {
        throw PictureError(QStringLiteral("Picture '%1' has no pixels (%2 x %3)")
                               .arg(path)
                               .arg(width)
                               .arg(height));
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        throw PictureError(
            QStringLiteral("Picture '%1' is too large: %2 x %3 pixels (at most %4 megapixels "
                           "and %5 pixels a side)")
                .arg(path)
                .arg(width)
                .arg(height)
                .arg(kMaxPicturePixels / 1'000'000)
                .arg(kMaxPictureSide));
    }
    const std::int64_t fileBytes = QFileInfo(path).size();
    if (width * height > kPixelsAnyFileMayClaim && width * height / pixelsPerFileByte > fileBytes) {
        throw PictureError(
            QStringLiteral("Picture '%1' claims %2 x %3 pixels, more than a file of %4 bytes can "
                           "hold; the file is damaged")
                .arg(path)
                .arg(width)
                .arg(height)
                .arg(fileBytes));
    }
}

}  // namespace lumvault
