// SPDX-License-Identifier: GPL-2.0-or-later
// Metadata that cannot be kept is named, not dropped without a word.
#include "picture/cover_metadata.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>

namespace lumvault {
namespace {

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: a test needs no table.
std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    chunk.append(type + data);
    put32(Crc32(type + data));
    return chunk;
}

// A small PNG with an XMP packet that is no XML: an iTXt chunk with the keyword
// XML:com.adobe.xmp, uncompressed, no language and no translated keyword.
QByteArray PngWithBrokenXmp() {
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    const QByteArray text = QByteArray("XML:com.adobe.xmp") + QByteArray(5, '\0') +
                            QByteArray("<x:xmpmeta this is <<< not xml");
    png.insert(33, Chunk("iTXt", text));  // after the signature and the header chunk
    return png;
}

TEST(CoverMetadata, AnXmpPacketThatCannotBeReadIsNamedAsLeftBehind) {
    const CoverMetadata metadata =
        ReadCoverMetadata(PngWithBrokenXmp(), QStringLiteral("broken-xmp.png"));
    EXPECT_TRUE(metadata.Xmp.isEmpty());
    EXPECT_EQ(metadata.LeftBehind, QStringList{QStringLiteral("its XMP, which cannot be read")});
}

}  // namespace
}  // namespace lumvault
