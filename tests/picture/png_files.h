// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// PNG files for the picture tests, taken apart into chunks and put together again, written
// here rather than through the program's own chunk code so that the tests check it.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/cover_picture.h"

namespace lumvault::test {

struct TestChunk {
    std::string Type;
    QByteArray Data;
};

// A whole chunk: length, type, data and CRC.
QByteArray PngChunkBytes(const QByteArray& type, const QByteArray& data);

// The chunks of a PNG file after its signature; a file that ends inside one fails the test.
std::vector<TestChunk> ChunksOf(const QByteArray& png);
// The signature and the chunks.
QByteArray PngOf(const std::vector<TestChunk>& chunks);
// The types of the chunks in order, as "IHDR pHYs IDAT IEND".
std::string ChunkTypes(const QByteArray& png);
// The lengths of the IDAT chunks in order.
std::vector<int> IdatLengths(const QByteArray& png);

// The picture encoded by Qt's writer in the given format ("png", "bmp", ...).
QByteArray EncodeWithQt(const QImage& image, const char* format);

// The PNG with its IDAT data cut into chunks of the given lengths, the last one taking the rest.
QByteArray WithIdatLengths(const QByteArray& png, const std::vector<int>& firstLengths);
// The PNG without chunks of the type, and with a chunk of it before the first IDAT when data
// is not null.
QByteArray WithChunk(const QByteArray& png, const std::string& type, const QByteArray& data);

// An artist in EXIF and a format in XMP, as reading a cover's metadata gives them.
CoverMetadata SomeCoverMetadata();

QByteArray ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes);
QString Q(const std::filesystem::path& path);

}  // namespace lumvault::test
