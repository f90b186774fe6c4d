// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/working_format.h"

#include <cstdint>

namespace lumvault {
namespace {

// Copies three of every four bytes; the byte order of the source is given by the offsets.
QImage DropFourthByte(const QImage& source, int red, int green, int blue) {
    QImage result(source.size(), QImage::Format_RGB888);
    if (result.isNull()) return result;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.constScanLine(y);
        std::uint8_t* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x, in += 4, out += 3) {
            out[0] = in[red];
            out[1] = in[green];
            out[2] = in[blue];
        }
    }
    return result;
}

// QRgb values are 0xAARRGGBB in native order; on a little-endian machine that is B, G, R, A
// in memory, on a big-endian one A, R, G, B.
constexpr bool kLittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr int kQRgbRed = kLittleEndian ? 2 : 1;
constexpr int kQRgbGreen = kLittleEndian ? 1 : 2;
constexpr int kQRgbBlue = kLittleEndian ? 0 : 3;
constexpr int kQRgbAlpha = kLittleEndian ? 3 : 0;

}  // namespace

QImage ToWorkingFormat(const QImage& image) {
    if (image.isNull()) return {};
    switch (image.format()) {
        case QImage::Format_RGB888:
            return image;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return DropFourthByte(image, kQRgbRed, kQRgbGreen, kQRgbBlue);
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            return DropFourthByte(image, 0, 1, 2);
        default:
            break;
    }
    if (image.hasAlphaChannel()) {
        // Straight (not premultiplied) colours, so the alpha can be dropped as a plain byte.
        const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
        if (straight.isNull()) return {};
        return DropFourthByte(straight, kQRgbRed, kQRgbGreen, kQRgbBlue);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

CoverPicture SplitAlpha(const QImage& image) {
    if (!image.hasAlphaChannel()) return {ToWorkingFormat(image), {}};
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    if (straight.isNull()) return {};
    CoverPicture split;
    split.Bitmap = ToWorkingFormat(straight);
    split.Extras.Alpha = QImage(straight.size(), QImage::Format_Alpha8);
    if (split.Bitmap.isNull() || split.Extras.Alpha.isNull()) return {};
    for (int y = 0; y < straight.height(); ++y) {
        const std::uint8_t* in = straight.constScanLine(y) + kQRgbAlpha;
        std::uint8_t* out = split.Extras.Alpha.scanLine(y);
        for (int x = 0; x < straight.width(); ++x, in += 4) out[x] = *in;
    }
    return split;
}

QImage JoinAlpha(const QImage& rgb888, const QImage& alpha) {
    if (alpha.isNull()) return rgb888;
    QImage joined(rgb888.size(), QImage::Format_ARGB32);
    if (joined.isNull()) return joined;
    for (int y = 0; y < rgb888.height(); ++y) {
        const std::uint8_t* in = rgb888.constScanLine(y);
        const std::uint8_t* a = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(joined.scanLine(y));
        for (int x = 0; x < rgb888.width(); ++x, in += 3) out[x] = qRgba(in[0], in[1], in[2], a[x]);
    }
    return joined;
}

}  // namespace lumvault
