// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/png_chunks.h"

#include <zlib.h>

#include <algorithm>

namespace lumvault {
namespace {

// Reads PNG chunks in place and appends new ones. A walk keeps an offset: Read decodes the header
// there into chunk_, and Next steps over the chunk and reads again. For writing, BeginPngChunk,
// the data and EndPngChunk must follow in that order with nothing else appended, since the CRC
// covers everything from the type to the array's end.
std::uint32_t BigEndian32(const char* at) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(at);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

void AppendBigEndian32(QByteArray& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(static_cast<char>(value >> shift));
}

}  // namespace

bool HasPngSignature(const QByteArray& data) {
    return data.size() >= kPngSignatureBytes &&
           std::memcmp(data.constData(), "\x89PNG\r\n\x1a\n", kPngSignatureBytes) == 0;
}

PngChunkWalk::PngChunkWalk(const QByteArray& png) : png_(png) {
    Read();
}

void PngChunkWalk::Next() {
    // A chunk that runs past the end leaves nothing after it.
    at_ = chunk_.Whole ? chunk_.End() : png_.size();
    Read();
}

void PngChunkWalk::Read() {
    // At the end chunk_ keeps its old values, so Chunk() is meaningful only while AtChunk() holds.
    if (!AtChunk()) return;
    chunk_.Start = at_;
    chunk_.Length = BigEndian32(png_.constData() + at_);
    chunk_.Type = png_.constData() + at_ + 4;
    chunk_.Data = chunk_.Type + 4;
    const qsizetype room = png_.size() - at_ - 8;
    chunk_.DataInFile = std::min<qsizetype>(chunk_.Length, room);
    // With Length 10 and 12 bytes of room, DataInFile is 10 but Whole is false, as data and CRC
    // need 14.
    chunk_.Whole = qsizetype{chunk_.Length} + 4 <= room;
}

void AppendPngChunk(QByteArray& png, const char* type, const char* data, qsizetype size) {
    const qsizetype typeAt = BeginPngChunk(png, type, static_cast<std::uint32_t>(size));
    png.append(data, size);
    EndPngChunk(png, typeAt);
}

qsizetype BeginPngChunk(QByteArray& png, const char* type, std::uint32_t length) {
    AppendBigEndian32(png, length);
    // An offset rather than a pointer, because later appends may move the bytes.
    const qsizetype typeAt = png.size();
    png.append(type, 4);
    return typeAt;
}

void EndPngChunk(QByteArray& png, qsizetype typeAt) {
    const auto* bytes = reinterpret_cast<const Bytef*>(png.constData() + typeAt);
    uLong crc = crc32(0, nullptr, 0);
    for (qsizetype done = 0, total = png.size() - typeAt; done < total;) {
        // zlib counts in uInt, which can be narrower than qsizetype, so long data goes through in
        // parts of at most 1 GiB.
        const auto part = static_cast<uInt>(std::min<qsizetype>(total - done, qsizetype{1} << 30));
        crc = crc32(crc, bytes + done, part);
        done += part;
    }
    AppendBigEndian32(png, static_cast<std::uint32_t>(crc));
}

}  // namespace lumvault
