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

// A small grey PNG with one more chunk after the signature and the header chunk.
QByteArray PngWithChunk(const QByteArray& type, const QByteArray& data) {
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    png.insert(33, Chunk(type, data));
    return png;
}

// A small PNG with an XMP packet that is no XML: an iTXt chunk with the keyword
// XML:com.adobe.xmp, uncompressed, no language and no translated keyword.
QByteArray PngWithBrokenXmp() {
    const QByteArray text = QByteArray("XML:com.adobe.xmp") + QByteArray(5, '\0') +
                            QByteArray("<x:xmpmeta this is <<< not xml");
    return PngWithChunk("iTXt", text);
}

// A small PNG whose eXIf chunk holds an artist and a description of descriptionBytes.
QByteArray PngWithExif(std::uint32_t descriptionBytes) {
    QByteArray exif("II*\0\x08\0\0\0", 8);
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) exif.append(static_cast<char>(v >> (8 * i)));
    };
    put(2, 2);
    put(270, 2), put(2, 2), put(descriptionBytes, 4), put(8 + 2 + 24 + 4, 4);  // description
    put(315, 2), put(2, 2), put(3, 4), exif.append("me\0\0", 4);               // artist
    put(0, 4);
    exif.append(QByteArray(static_cast<qsizetype>(descriptionBytes) - 1, 'd')).append('\0');
    return PngWithChunk("eXIf", exif);
}

TEST(CoverMetadata, ExifTagsTooLargeToKeepAreCountedAsLeftBehind) {
    const CoverMetadata small = ReadCoverMetadata(PngWithExif(100), QStringLiteral("small.png"));
    EXPECT_FALSE(small.Exif.isEmpty());
    EXPECT_TRUE(small.LeftBehind.isEmpty()) << small.LeftBehind.join(u'\n').toStdString();

    const CoverMetadata large =
        ReadCoverMetadata(PngWithExif(std::uint32_t{8} << 20), QStringLiteral("large.png"));
    EXPECT_FALSE(large.Exif.isEmpty());  // the artist is kept
    EXPECT_EQ(large.LeftBehind,
              QStringList{QStringLiteral("1 of its 2 EXIF tags, which do not fit")});
}

TEST(CoverMetadata, AnXmpPacketThatCannotBeReadIsNamedAsLeftBehind) {
    const CoverMetadata metadata =
        ReadCoverMetadata(PngWithBrokenXmp(), QStringLiteral("broken-xmp.png"));
    EXPECT_TRUE(metadata.Xmp.isEmpty());
    EXPECT_EQ(metadata.LeftBehind, QStringList{QStringLiteral("its XMP, which cannot be read")});
}

}  // namespace
}  // namespace lumvault
