// SPDX-License-Identifier: GPL-2.0-or-later
// Metadata that cannot be kept is named, not dropped without a word.
#include "picture/cover_metadata.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>

#include "tests/picture/png_files.h"

namespace lumvault {
namespace {

// A small grey PNG with one more chunk after the signature and the header chunk.
QByteArray PngWithChunk(const QByteArray& type, const QByteArray& data) {
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    QByteArray png = test::EncodeWithQt(picture, "png");
    png.insert(33, test::PngChunkBytes(type, data));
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
