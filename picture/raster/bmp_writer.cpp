// SPDX-License-Identifier: GPL-2.0-or-later
// SaveBitmapAsBmp: the 24-bit uncompressed BMP writer.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_saver.h"
#include "picture/replacing_file.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// The header's fields are signed, 0 for unstated. The bitmap's own density is not used: Qt
// gives every picture one (3937 pixels a metre), which the cover may not have had.
std::uint32_t PelsPerMetre(const std::optional<PixelDensity>& density, std::uint32_t value) {
    return density && density->PerMetre && value <= 0x7FFFFFFF ? value : 0;
}

}  // namespace

void SaveBitmapAsBmp(const QImage& image, const QString& path, const CoverExtras& extras) {
    const QImage rgb = ToWorkingFormat(image);
    if (rgb.isNull()) {
        throw PictureError(QStringLiteral("Cannot save '%1': there is no picture").arg(path));
    }
    const std::uint64_t width = static_cast<std::uint64_t>(rgb.width());
    const std::uint64_t height = static_cast<std::uint64_t>(rgb.height());
    const std::uint64_t stride = (width * 3 + 3) / 4 * 4;  // rows padded to 4 bytes
    const std::uint64_t pixelBytes = stride * height;
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + pixelBytes;
    if (fileSize > 0xFFFFFFFFu) {
        throw PictureError(
            QStringLiteral("Cannot save '%1': the picture is too large for a BMP file").arg(path));
    }

    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> header{};
    header[0] = 'B';
    header[1] = 'M';
    Put32(&header[2], static_cast<std::uint32_t>(fileSize));
    Put32(&header[10], kFileHeaderSize + kInfoHeaderSize);
    std::uint8_t* info = &header[kFileHeaderSize];
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(width));
    Put32(info + 8, static_cast<std::uint32_t>(height));  // positive: bottom row first
    Put16(info + 12, 1);                                  // planes
    Put16(info + 14, 24);                                 // bits per pixel
    Put32(info + 16, 0);                                  // BI_RGB, uncompressed
    Put32(info + 20, static_cast<std::uint32_t>(pixelBytes));
    Put32(info + 24, PelsPerMetre(extras.Density, extras.Density ? extras.Density->X : 0));
    Put32(info + 28, PelsPerMetre(extras.Density, extras.Density ? extras.Density->Y : 0));

    ReplacingFile file(path);
    file.Write(header.data(), header.size());
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const std::uint8_t* in = rgb.constScanLine(y);
        for (std::uint64_t x = 0; x < width; ++x, in += 3) {
            row[x * 3] = in[2];  // BMP pixels are blue, green, red
            row[x * 3 + 1] = in[1];
            row[x * 3 + 2] = in[0];
        }
        file.Write(row.data(), static_cast<qint64>(row.size()));
    }
    file.Commit();
}

}  // namespace lumvault
