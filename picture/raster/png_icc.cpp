// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/png_icc.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "picture/icc_profile.h"

namespace lumvault {
namespace {

constexpr qsizetype kSignatureSize = 8;
constexpr qsizetype kChunkOverhead = 12;  // length, type, CRC

std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at;
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

void AppendU32(QByteArray& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(static_cast<char>(value >> shift));
}

// A zlib stream unpacked whole, or empty when it is damaged, incomplete or too large.
QByteArray Inflate(const char* data, qsizetype size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    QByteArray out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = static_cast<qsizetype>(sizeof buffer - stream.avail_out);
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
    qsizetype at = kSignatureSize;
    while (at + kChunkOverhead <= png.size()) {
        const std::uint32_t length = U32(png, at);
        if (length > static_cast<std::uint32_t>(png.size() - at - kChunkOverhead)) return {};
        const char* type = png.constData() + at + 4;
        const char* data = type + 4;
        if (std::memcmp(type, "iCCP", 4) == 0) {
            // A name of 1 to 79 Latin-1 characters, a zero byte, the compression method (0:
            // zlib), then the compressed profile.
            const char* end = static_cast<const char*>(std::memchr(data, 0, length));
            if (end == nullptr || end == data || end + 2 > data + length || end[1] != 0) return {};
            return Inflate(end + 2, data + length - (end + 2));
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return {};
        at += kChunkOverhead + length;
    }
    return {};
}

QByteArray WithPngIccProfile(const QByteArray& png, const QByteArray& profile) {
    if (profile.isEmpty() || png.size() < kSignatureSize + kChunkOverhead) return png;
    const QByteArray compressed = Deflate(profile);
    if (compressed.isEmpty()) return png;
    QByteArray chunk;
    chunk.append("iCCP", 4);
    chunk.append("ICC profile", 11);
    chunk.append('\0');  // the name's end
    chunk.append('\0');  // compression method 0, zlib
    chunk.append(compressed);

    const qsizetype afterHeader = kSignatureSize + kChunkOverhead + U32(png, kSignatureSize);
    if (afterHeader > png.size()) return png;
    QByteArray result;
    result.reserve(png.size() + chunk.size() + 8);
    result.append(png.constData(), afterHeader);
    AppendU32(result, static_cast<std::uint32_t>(chunk.size() - 4));
    result.append(chunk);
    AppendU32(result,
              static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()),
                                               static_cast<uInt>(chunk.size()))));
    result.append(png.constData() + afterHeader, png.size() - afterHeader);
    return result;
}

}  // namespace lumvault
