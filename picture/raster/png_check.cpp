// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/png_check.h"

#include <cstdint>
#include <cstring>

#include "picture/picture_error.h"

namespace lumvault {

void CheckPngChunks(const QByteArray& data, const QString& path) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    constexpr qsizetype kSignatureBytes = 8;
    if (data.size() < kSignatureBytes || std::memcmp(data.constData(), kSignature, 8) != 0) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    qsizetype at = kSignatureBytes;
    // Each chunk: length (4 bytes, big-endian), type (4), data, CRC (4).
    while (data.size() - at >= 8) {
        const std::uint64_t length = (std::uint64_t{bytes[at]} << 24) |
                                     (std::uint64_t{bytes[at + 1]} << 16) |
                                     (std::uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        const auto room = static_cast<std::uint64_t>(data.size() - at - 8);
        if (length > room) {
            throw PictureError(
                QStringLiteral(
                    "Cannot read PNG picture '%1': a chunk runs past the end of the file")
                    .arg(path));
        }
        if (end) return;
        at += 8 + static_cast<qsizetype>(length) + 4;
    }
}

}  // namespace lumvault
