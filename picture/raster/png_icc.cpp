// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/png_icc.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "picture/icc_profile.h"
#include "picture/raster/png_chunks.h"

namespace lumvault {
namespace {

// A zlib stream unpacked whole, or empty when it is damaged, incomplete or too large.
QByteArray Inflate(const char* data, qsizetype size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    QByteArray out;
    char buffer[16384];
    int status = Z_OK;
    // When the input ends before the stream does, inflate can make no progress and returns
    // Z_BUF_ERROR, which ends the loop and gives an empty result.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = static_cast<qsizetype>(sizeof buffer - stream.avail_out);
        // Tested before appending, so out never grows past the limit; exactly kMaxIccProfileBytes
        // still passes. Z_MEM_ERROR serves here as a status other than Z_STREAM_END, so the result
        // is empty.
        if (static_cast<std::size_t>(out.size() + produced) > kMaxIccProfileBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(buffer, produced);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

QByteArray Deflate(const QByteArray& data) {
    // Room for the worst case; compress2 sets size to the length really written, and out is cut to
    // it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

}  // namespace

QByteArray PngIccProfile(const QByteArray& png) {
    for (PngChunkWalk walk(png); walk.AtChunk(); walk.Next()) {
        const PngChunk& chunk = walk.Chunk();
        // iCCP must stand before the first IDAT, so the search ends there. Requiring a whole chunk
        // keeps the memchr below inside the file's bytes.
        if (!chunk.Whole || chunk.Is("IDAT") || chunk.Is("IEND")) return {};
        if (!chunk.Is("iCCP")) continue;
        // A name of 1 to 79 Latin-1 characters, a zero byte, the compression method (0: zlib),
        // then the compressed profile.
        const char* data = chunk.Data;
        const char* end = static_cast<const char*>(std::memchr(data, 0, chunk.Length));
        if (end == nullptr || end == data || end + 2 > data + chunk.Length || end[1] != 0) {
            return {};
        }
        return Inflate(end + 2, data + chunk.Length - (end + 2));
    }
    return {};
}

// An empty profile, a missing or cut first chunk, or a failed compression gives png back
// unchanged.
QByteArray WithPngIccProfile(const QByteArray& png, const QByteArray& profile) {
    const PngChunkWalk walk(png);
    if (profile.isEmpty() || !walk.AtChunk() || !walk.Chunk().Whole) return png;
    const QByteArray compressed = Deflate(profile);
    if (compressed.isEmpty()) return png;
    // The name takes 11 bytes and two zeros follow, so the stream starts at offset 13;
    // PngIccProfile finds end at 11 and unpacks from end + 2.
    QByteArray data("ICC profile");
    data.append('\0');  // the name's end
    data.append('\0');  // compression method 0, zlib
    data.append(compressed);

    // A PNG starts with IHDR, and iCCP must come after it but before PLTE and IDAT, so it goes
    // directly behind the first chunk.
    const qsizetype afterHeader = walk.Chunk().End();
    QByteArray result;
    result.reserve(png.size() + data.size() + kPngChunkOverhead);
    result.append(png.constData(), afterHeader);
    AppendPngChunk(result, "iCCP", data.constData(), data.size());
    result.append(png.constData() + afterHeader, png.size() - afterHeader);
    return result;
}

}  // namespace lumvault
