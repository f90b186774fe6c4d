// SPDX-License-Identifier: GPL-2.0-or-later
// SaveWebp: lossless WebP files, checked by decoding them again before they are written.
#include <QBuffer>
#include <QImageReader>
#include <cstring>

#include "picture/cover_metadata.h"
#include "picture/picture_error.h"
#include "picture/picture_saver.h"
#include "picture/raster/webp_file.h"
#include "picture/replacing_file.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

// The file as a cover would load (Qt's WebP plugin), or a null bitmap when it does not decode.
CoverPicture DecodeAgain(const QByteArray& encoded) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "webp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(0);  // the picture is ours and already in memory
    QImage image;
    // The null bitmap returned here has size 0 by 0, so SameColours rejects it; a missing WebP
    // plugin therefore ends in the same error as a changed pixel.
    if (!reader.read(&image)) return {};
    return SplitAlpha(image);
}

bool SameColours(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y) {
        // Compares only the three bytes of each pixel. QImage pads its rows to a multiple of four
        // bytes, so at width 5 a row has 15 bytes of colour and one of padding, which may differ
        // between equal pictures.
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 3) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// All checks come before the target is touched: the file is encoded and decoded again in memory,
// and ReplacingFile is opened only once colours and alpha have proved equal. Any earlier exception
// leaves an existing file at path as it was.
void SaveWebp(const QImage& image, const QString& path, const CoverExtras& extras) {
    RequireMatchingAlpha(image, extras);
    const QImage rgb = ToWorkingFormat(image);
    if (rgb.isNull()) {
        throw PictureError(QStringLiteral("Cannot save '%1': there is no picture").arg(path));
    }
    // EncodeLosslessWebp refuses such a side too, but only with an empty array; testing here lets
    // the message name the limit.
    if (rgb.width() > kMaxWebpSide || rgb.height() > kMaxWebpSide) {
        throw PictureError(
            QStringLiteral("Cannot save '%1': a WebP picture has at most %2 pixels a side")
                .arg(path)
                .arg(kMaxWebpSide));
    }
    QByteArray encoded = EncodeLosslessWebp(rgb, extras.Alpha, extras.IccProfile);
    if (encoded.isEmpty()) {
        throw PictureError(
            QStringLiteral("Failed to write '%1': the WebP encoder refused the picture").arg(path));
    }
    // Added before the decoding check, so that the bytes checked are exactly those written.
    encoded = WithCoverMetadata(encoded, extras.Metadata, path);
    const CoverPicture back = DecodeAgain(encoded);
    if (!SameColours(back.Bitmap, rgb) || !SameAlpha(back.Extras.Alpha, extras.Alpha)) {
        throw PictureError(
            QStringLiteral("Failed to write '%1': the WebP file does not give back every pixel "
                           "exactly (is Qt's WebP image-format plugin installed?)")
                .arg(path));
    }
    ReplacingFile file(path);
    file.Write(encoded.constData(), encoded.size());
    file.Commit();
}

}  // namespace lumvault
