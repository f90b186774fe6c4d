// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/picture_data_bytes.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "picture/raster/png_chunks.h"

namespace lumvault {
namespace {

// A byte-at-a-time reader over a device, through a buffer.
class ByteReader final {
  public:
    explicit ByteReader(QIODevice& device) : device_(device) {}
    // -1 at the end.
    int Next() {
        // At the end of the device the refill leaves an empty buffer with at_ at 0, so a further
        // call tries to read again instead of indexing past the buffer.
        if (at_ == buffer_.size()) {
            buffer_ = device_.read(64 * 1024);
            at_ = 0;
            if (buffer_.isEmpty()) return -1;
        }
        // Through unsigned char, a stored 0xFF comes out as 255; as a signed char it would be -1
        // and look like the end.
        return static_cast<unsigned char>(buffer_[at_++]);
    }

  private:
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

constexpr int kMarker = 0xFF;
constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

bool IsRestart(int marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Reads b[at] to b[at + 3] without a bounds check, so the caller must know that four bytes are
// there.
std::uint32_t LittleEndian32(const QByteArray& b, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

}  // namespace

// Walks the markers from the start and adds up bytes only while inScan is set, so the scans of a
// progressive file are summed. In a scan, 12 FF 00 34 FF D9 counts 1 + 2 + 1 = 4. Every way out of
// the loop reaches the seek that restores the position.
std::int64_t JpegDataBytes(QIODevice& file, std::int64_t enough) {
    const qint64 position = file.pos();
    file.seek(0);
    ByteReader in(file);
    std::int64_t count = 0;
    bool inScan = false;
    int byte = in.Next();
    while (byte >= 0 && count < enough) {
        if (byte != kMarker) {
            count += inScan;
            byte = in.Next();
            continue;
        }
        int marker = in.Next();
        while (marker == kMarker) marker = in.Next();  // fill bytes
        if (marker < 0) break;
        if (marker == 0x00 || IsRestart(marker)) {  // a coded 0xFF, a restart: inside a scan
            count += inScan ? 2 : 0;
            byte = in.Next();
            continue;
        }
        // Any other marker ends the scan, and only a start-of-scan header below turns counting on
        // again.
        inScan = false;
        if (marker == kEndOfImage) break;
        if (marker == kStartOfImage || marker == 0x01) {  // markers without a length
            byte = in.Next();
            continue;
        }
        // A segment with a length: skipped, and a scan's data follows a start-of-scan.
        const int high = in.Next();
        const int low = in.Next();
        if (high < 0 || low < 0) break;
        // The length includes its own two bytes, already read: a length of 16 leaves 14 to skip,
        // and one below 2 skips nothing.
        for (int skip = (high << 8 | low) - 2; skip > 0; --skip) {
            if (in.Next() < 0) break;
        }
        inScan = marker == kStartOfScan;
        byte = in.Next();
    }
    file.seek(position);
    // A coded 0xFF adds two at once, so count can pass enough by one.
    return std::min(count, enough);
}

std::int64_t PngDataBytes(const QByteArray& png) {
    std::int64_t count = 0;
    for (PngChunkWalk walk(png); walk.AtChunk(); walk.Next()) {
        if (walk.Chunk().Is("IDAT")) count += walk.Chunk().DataInFile;
        // Chunks after IEND are not counted, even if they are named IDAT.
        if (walk.Chunk().Is("IEND")) break;
    }
    return count;
}

std::int64_t WebpDataBytes(const QByteArray& webp) {
    constexpr qsizetype kRiffHeaderBytes = 12;  // "RIFF", size, "WEBP"
    std::int64_t count = 0;
    for (qsizetype at = kRiffHeaderBytes; webp.size() - at >= 8;) {
        const std::int64_t length = LittleEndian32(webp, at + 4);
        const char* id = webp.constData() + at;
        if (std::memcmp(id, "VP8 ", 4) == 0 || std::memcmp(id, "VP8L", 4) == 0) {
            // A chunk may claim more than the file holds, so only the bytes present after its
            // 8-byte header count.
            count += std::min<std::int64_t>(length, webp.size() - at - 8);
        }
        // Chunks are padded to an even length: one of 5 bytes advances 8 + 5 + 1 = 14. Limiting
        // the step to the file size still ends the loop on an oversized length and keeps the sum
        // within qsizetype.
        at +=
            8 + static_cast<qsizetype>(std::min<std::int64_t>(length + (length & 1), webp.size()));
    }
    return count;
}

std::int64_t TiffDataBytes(TIFF* tif, std::int64_t fileBytes) {
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint32_t parts = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // [from, to) inside the file
    spans.reserve(parts);
    for (std::uint32_t p = 0; p < parts; ++p) {
        // Clamped while still unsigned, since a huge 64-bit offset or length would turn negative
        // in the cast. An offset past the end becomes an empty span at fileBytes.
        const auto from = static_cast<std::int64_t>(std::min<std::uint64_t>(
            TIFFGetStrileOffset(tif, p), static_cast<std::uint64_t>(fileBytes)));
        const auto length = static_cast<std::int64_t>(std::min<std::uint64_t>(
            TIFFGetStrileByteCount(tif, p), static_cast<std::uint64_t>(fileBytes)));
        spans.emplace_back(from, std::min(fileBytes, from + length));
    }
    // Sorted by start, the spans need one pass, with reached as the end of what has been counted.
    // [10, 30), [20, 50) and [20, 50) again add 20, 20 and 0, which makes 40.
    std::sort(spans.begin(), spans.end());
    std::int64_t count = 0;
    std::int64_t reached = 0;
    for (const auto& [from, to] : spans) {
        const std::int64_t start = std::max(from, reached);
        if (to > start) count += to - start;
        reached = std::max(reached, to);
    }
    return count;
}

}  // namespace lumvault
