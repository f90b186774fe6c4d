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

}  // namespace lumvault
