// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/picture/png_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <cstdint>

#include "picture/cover_metadata.h"

namespace lumvault::test {
namespace {

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: a test needs no table.
std::uint32_t Crc32(const QByteArray& bytes) {
    // The register starts as all ones and is inverted at the end, as the standard asks; without
    // the first, leading zero bytes would not change the result.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        // The subtraction makes a mask: all ones when the low bit is set, zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void Put32(QByteArray& bytes, std::uint32_t v) {
    // Big-endian, as PNG stores its numbers: 13 becomes 00 00 00 0D. The cast keeps the low byte
    // of each shift.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(static_cast<char>(v >> shift));
}

std::uint32_t Get32(const QByteArray& bytes, qsizetype at) {
    std::uint32_t v = 0;
    // Without the cast a signed char such as 0x89 would spread its sign over the upper bytes. The
    // caller makes sure that four bytes are there.
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

QByteArray PngChunkBytes(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    // The length counts the data alone, while the CRC covers type and data, so an empty chunk
    // still takes 12 bytes.
    Put32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type + data);
    Put32(chunk, Crc32(type + data));
    return chunk;
}

std::vector<TestChunk> ChunksOf(const QByteArray& png) {
    std::vector<TestChunk> chunks;
    EXPECT_TRUE(png.startsWith(kSignature));
    for (qsizetype at = 8; at < png.size();) {
        // Length, type and CRC take 4 bytes each; fewer than 12 left cannot be a chunk, and Get32
        // would read past the end.
        if (png.size() - at < 12) {
            ADD_FAILURE() << "the file ends inside a chunk at " << at;
            break;
        }
        const std::uint32_t length = Get32(png, at);
        if (length > png.size() - at - 12) {
            ADD_FAILURE() << "a chunk at " << at << " runs past the end";
            break;
        }
        chunks.push_back({png.mid(at + 4, 4).toStdString(), png.mid(at + 8, length)});
        // A wrong CRC fails the test but does not stop the walk; the chunk is already in the
        // result.
        EXPECT_EQ(Get32(png, at + 8 + length), Crc32(png.mid(at + 4, 4 + length)))
            << "CRC of the " << chunks.back().Type << " chunk at " << at;
        // An IHDR at 8 with 13 bytes of data leads to 8 + 12 + 13 = 33.
        at += 12 + static_cast<qsizetype>(length);
    }
    return chunks;
}

QByteArray PngOf(const std::vector<TestChunk>& chunks) {
    QByteArray png = kSignature;
    for (const TestChunk& chunk : chunks) {
        png.append(PngChunkBytes(QByteArray::fromStdString(chunk.Type), chunk.Data));
    }
    return png;
}

std::string ChunkTypes(const QByteArray& png) {
    std::string types;
    for (const TestChunk& chunk : ChunksOf(png)) types += (types.empty() ? "" : " ") + chunk.Type;
    return types;
}

std::vector<int> IdatLengths(const QByteArray& png) {
    std::vector<int> lengths;
    for (const TestChunk& chunk : ChunksOf(png)) {
        if (chunk.Type == "IDAT") lengths.push_back(static_cast<int>(chunk.Data.size()));
    }
    return lengths;
}

QByteArray EncodeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

QByteArray WithIdatLengths(const QByteArray& png, const std::vector<int>& firstLengths) {
    std::vector<TestChunk> before, after;
    QByteArray data;
    for (const TestChunk& chunk : ChunksOf(png)) {
        if (chunk.Type == "IDAT") {
            // The IDAT chunks hold one continuous compressed stream, so their data can be joined
            // and cut anew at any byte.
            data.append(chunk.Data);
        } else {
            (data.isEmpty() ? before : after).push_back(chunk);
        }
    }
    std::vector<TestChunk> chunks = before;
    qsizetype at = 0;
    // Lengths {5000, 100000} give three chunks, the third with what remains; an empty list gives a
    // single chunk.
    for (const int length : firstLengths) {
        chunks.push_back({"IDAT", data.mid(at, length)});
        at += length;
    }
    EXPECT_LT(at, data.size()) << "the IDAT data is too short for the lengths asked";
    chunks.push_back({"IDAT", data.mid(at)});
    chunks.insert(chunks.end(), after.begin(), after.end());
    return PngOf(chunks);
}

QByteArray WithChunk(const QByteArray& png, const std::string& type, const QByteArray& data) {
    std::vector<TestChunk> chunks;
    for (const TestChunk& chunk : ChunksOf(png)) {
        // Here chunks is the output so far, so the test holds only at the start of a run of IDATs.
        // Null data just removes the type, while empty but non-null data adds a chunk of length
        // zero.
        if (chunk.Type == "IDAT" && !data.isNull() &&
            (chunks.empty() || chunks.back().Type != "IDAT")) {
            chunks.push_back({type, data});
        }
        if (chunk.Type != type) chunks.push_back(chunk);
    }
    return PngOf(chunks);
}

// EXIF and XMP as a cover's reading gives them (through a PNG with an eXIf and an iTXt chunk).
CoverMetadata SomeCoverMetadata() {
    // A little-endian TIFF header whose directory starts at offset 8. The explicit size keeps the
    // zero bytes.
    QByteArray exif("II*\0\x08\0\0\0", 8);
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) exif.append(static_cast<char>(v >> (8 * i)));
    };
    put(1, 2);
    // Type 2 is ASCII, and its count of 7 includes the closing zero. The text follows the header,
    // entry count, one entry and next-directory offset: 8 + 2 + 12 + 4 = 26.
    put(315, 2), put(2, 2), put(7, 4), put(26, 4);  // artist, at offset 26
    put(0, 4);
    exif.append("Tester", 7);
    // The five zeros end the keyword, mark the text as uncompressed (flag and method), and leave
    // language and translated keyword empty.
    const QByteArray xmp =
        QByteArray("XML:com.adobe.xmp") + QByteArray(5, '\0') +
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"x/test\"/>"
        "</rdf:RDF></x:xmpmeta>";
    QImage picture(4, 4, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    const QByteArray png = test::WithChunk(
        test::WithChunk(test::EncodeWithQt(picture, "png"), "eXIf", exif), "iTXt", xmp);
    CoverMetadata metadata = ReadCoverMetadata(png, QStringLiteral("metadata.png"));
    // Were either empty, a test comparing metadata after a round trip could pass with nothing
    // kept.
    EXPECT_FALSE(metadata.Exif.isEmpty());
    EXPECT_FALSE(metadata.Xmp.isEmpty());
    return metadata;
}

QByteArray ReadBytes(const std::filesystem::path& path) {
    QFile file(Q(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(Q(path));
    // ASSERT returns from this function only, so the calling test runs on after a failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace lumvault::test
