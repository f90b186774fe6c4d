// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/png_layout.h"

#include <algorithm>

#include "picture/raster/png_chunks.h"

namespace lumvault {
namespace {

// Carries a cover's PNG layout over to a newly written file. ReadPngLayout walks the chunks once
// and records what it finds in CoverExtras; WithIdatChunksOf takes the IDAT size from there and
// repacks the compressed data, copying the bytes before and after it unchanged. Nothing is
// decompressed: a PNG decoder joins the IDAT data into one stream wherever it was cut.
constexpr qsizetype kHeaderBytes = 13;
constexpr int kColourTypeAt = 9;
constexpr std::uint8_t kPaletteColourType = 3;
constexpr qsizetype kPhysicalSizeBytes = 9;

// Reads through uint8_t because plain char may be signed, and a byte of 0x80 or more would then
// spread its sign upwards. The bytes 00 00 0B 13 give 2835.
std::uint32_t BigEndian32(const char* at) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(at);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// pHYs: pixels a unit across and down, then the unit (0: unknown, 1: the metre).
void ReadPhysicalSize(const PngChunk& chunk, CoverExtras& extras) {
    if (chunk.Length != kPhysicalSizeBytes) return;
    const auto unit = static_cast<std::uint8_t>(chunk.Data[8]);
    if (unit > 1) return;
    extras.Density = PixelDensity{BigEndian32(chunk.Data), BigEndian32(chunk.Data + 4), unit == 1};
}

}  // namespace

void ReadPngLayout(const QByteArray& png, CoverExtras& extras) {
    int idatChunks = 0;
    std::uint32_t firstIdatBytes = 0;
    for (PngChunkWalk walk(png); walk.AtChunk(); walk.Next()) {
        const PngChunk& chunk = walk.Chunk();
        if (!chunk.Whole || chunk.Is("IEND")) break;
        if (chunk.Is("IHDR") && chunk.Length == kHeaderBytes) {
            extras.PaletteCover =
                static_cast<std::uint8_t>(chunk.Data[kColourTypeAt]) == kPaletteColourType;
        } else if (chunk.Is("pHYs")) {
            ReadPhysicalSize(chunk, extras);
        } else if (chunk.Is("IDAT")) {
            if (idatChunks++ == 0) firstIdatBytes = chunk.Length;
        }
    }
    // A lone IDAT chunk sets no size to follow, so the maximum is recorded. Of several, the first
    // counts, as the last is usually shorter: 8192, 8192, 3616 gives 8192, while a first chunk of
    // 500 is raised to 1024.
    if (idatChunks == 1) extras.PngIdatChunkBytes = kMaxPngChunkBytes;
    if (idatChunks > 1) {
        extras.PngIdatChunkBytes =
            std::clamp(firstIdatBytes, kMinFollowedIdatChunkBytes, kMaxPngChunkBytes);
    }
}

QByteArray WithIdatChunksOf(const QByteArray& png, std::uint32_t chunkBytes) {
    if (chunkBytes == 0) return png;
    qsizetype first = -1;  // where the IDAT chunks start and end in png
    qsizetype end = -1;
    qsizetype dataBytes = 0;
    for (PngChunkWalk walk(png); walk.AtChunk(); walk.Next()) {
        if (!walk.Chunk().Whole) return png;
        if (!walk.Chunk().Is("IDAT")) continue;
        if (first < 0) first = walk.Chunk().Start;
        end = walk.Chunk().End();
        dataBytes += walk.Chunk().Length;
    }
    // This also catches a file without IDAT chunks, where first and end are still -1.
    if (dataBytes == 0) return png;
    // Rounded up for the shorter last chunk: 20000 bytes at 8192 make 3 chunks, the last of 3616.
    const qsizetype chunks = (dataBytes + chunkBytes - 1) / chunkBytes;
    QByteArray result;
    result.reserve(png.size() - (end - first) + dataBytes + chunks * kPngChunkOverhead);
    result.append(png.constData(), first);
    // The data of the old chunks, piece by piece, into chunks of the new size.
    PngChunkWalk from(png);
    while (from.Chunk().Start != first) from.Next();
    qsizetype taken = 0;  // of the current old chunk's data
    for (qsizetype left = dataBytes; left > 0;) {
        const auto length = static_cast<std::uint32_t>(std::min<qsizetype>(left, chunkBytes));
        const qsizetype typeAt = BeginPngChunk(result, "IDAT", length);
        for (qsizetype need = length; need > 0;) {
            // Moves on only while bytes are still needed, so the walk stays within the IDAT run;
            // continue tests again, which skips empty chunks. Old chunks of 5000 and 5000 cut at
            // 8192 give 5000 + 3192, then 1808.
            if (taken == from.Chunk().Length) {
                from.Next();
                taken = 0;
                continue;
            }
            const qsizetype piece = std::min<qsizetype>(need, from.Chunk().Length - taken);
            result.append(from.Chunk().Data + taken, piece);
            taken += piece;
            need -= piece;
        }
        EndPngChunk(result, typeAt);
        left -= length;
    }
    result.append(png.constData() + end, png.size() - end);
    return result;
}

}  // namespace lumvault
