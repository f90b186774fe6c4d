// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/bmp_check.h"

#include <cstdint>
#include <cstdlib>

#include "picture/little_endian.h"
#include "picture/picture_error.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

// Parses a BMP's headers and measures its pixel data against the file's length without decoding a
// pixel. CheckBmpStructure brings both header forms into one BmpLayout, tests size, depth,
// compression and data offset in turn, then either computes the bytes needed or has
// RleStreamIsComplete walk the commands. Length tests come before the reads they cover, so their
// order matters. Damaged turns each failure found here into an exception, so later steps can rely
// on the earlier ones having passed.
constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

[[noreturn]] void Damaged(const QString& path, const QString& why) {
    throw PictureError(QStringLiteral("Cannot read BMP picture '%1': %2").arg(path, why));
}

struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for rows stored from the top
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
};

// Walks an RLE stream (two-byte commands; 0,0 ends a row, 0,1 ends the picture, 0,2 moves,
// 0,n copies n literal pixels padded to an even byte count). A stream without the end mark is
// accepted when it has reached the last row, as some writers stop there.
bool RleStreamIsComplete(const LittleEndianBytes& bytes, std::int64_t at, const BmpLayout& bmp) {
    const bool fourBit = bmp.compression == kRle4;
    std::int64_t row = 0;
    while (row < bmp.height) {
        // Each command, and each operand below, is checked against the end of the data before it
        // is read; running out means the stream is incomplete.
        if (at + 2 > bytes.Size()) return false;
        const std::uint8_t count = bytes.U8(at);
        const std::uint8_t code = bytes.U8(at + 1);
        at += 2;
        if (count != 0) continue;  // a run of one repeated value
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (at + 2 > bytes.Size()) return false;
            // The first operand byte moves sideways and is skipped, as only rows are tracked. A
            // move may carry row past the height, which ends the loop as complete.
            row += bytes.U8(at + 1);
            at += 2;
        } else {
            // Two 4-bit pixels share a byte: 5 literals take (5 + 1) / 2 = 3 bytes, padded to 4.
            // At 8 bits they take 5, padded to 6.
            std::int64_t literal = fourBit ? (code + 1) / 2 : code;
            literal += literal & 1;
            if (at + literal > bytes.Size()) return false;
            at += literal;
        }
    }
    return true;
}

}  // namespace

BmpHeaderFacts CheckBmpStructure(const QByteArray& data, const QString& path) {
    const LittleEndianBytes bytes(data);
    // The extra 4 bytes are the info header's own size field, read below to tell the header forms
    // apart.
    if (bytes.Size() < kFileHeaderSize + 4 || bytes.U8(0) != 'B' || bytes.U8(1) != 'M') {
        Damaged(path, QStringLiteral("not a BMP file"));
    }
    const std::int64_t pixelOffset = bytes.U32(10);
    const std::uint32_t headerSize = bytes.U32(kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) {
        Damaged(path, QStringLiteral("unknown header of %1 bytes").arg(headerSize));
    }
    // The sum is 64-bit, so a huge header size cannot wrap round and pass.
    if (kFileHeaderSize + headerSize > bytes.Size()) {
        Damaged(path, QStringLiteral("the file ends inside its header"));
    }

    BmpLayout bmp;
    BmpHeaderFacts facts;
    const std::int64_t h = kFileHeaderSize;
    std::uint16_t planes = 0;
    if (headerSize == kCoreHeaderSize) {
        bmp.width = bytes.U16(h + 4);
        bmp.height = bytes.U16(h + 6);
        planes = bytes.U16(h + 8);
        bmp.bitCount = bytes.U16(h + 10);
    } else {
        // The casts restore the sign: a stored 0xFFFFFFFE is a height of -2, two rows from the
        // top. The core header's 16-bit sizes are unsigned, so they never give a top-down picture.
        bmp.width = static_cast<std::int32_t>(bytes.U32(h + 4));
        bmp.height = static_cast<std::int32_t>(bytes.U32(h + 8));
        planes = bytes.U16(h + 12);
        bmp.bitCount = bytes.U16(h + 14);
        bmp.compression = bytes.U32(h + 16);
        facts.XPelsPerMetre = bytes.I32(h + 24);
        facts.YPelsPerMetre = bytes.I32(h + 28);
    }
    facts.BitsPerPixel = bmp.bitCount;
    const bool topDown = bmp.height < 0;
    // The sign is kept in topDown first, as the row counts below need a positive height. In 64
    // bits even -2147483648 has a positive counterpart.
    bmp.height = std::llabs(bmp.height);
    // The pixels follow their offset; a palette or a gap before them carries none.
    CheckPictureSize(bmp.width, bmp.height, path,
                     std::max<std::int64_t>(bytes.Size() - pixelOffset, 0));

    switch (bmp.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            Damaged(path, QStringLiteral("%1 bits per pixel").arg(bmp.bitCount));
    }
    const bool compressionFits =
        bmp.compression == kRgb || (bmp.compression == kRle8 && bmp.bitCount == 8) ||
        (bmp.compression == kRle4 && bmp.bitCount == 4) ||
        (bmp.compression == kBitFields && (bmp.bitCount == 16 || bmp.bitCount == 32));
    if (planes != 1 || !compressionFits ||
        (topDown && bmp.compression != kRgb && bmp.compression != kBitFields)) {
        Damaged(path, QStringLiteral("unsupported kind of BMP (compression %1, %2 bits per "
                                     "pixel, %3 planes)")
                          .arg(bmp.compression)
                          .arg(bmp.bitCount)
                          .arg(planes));
    }
    // With a 40-byte header the smallest offset accepted is 14 + 40 = 54.
    if (pixelOffset < kFileHeaderSize + headerSize) {
        Damaged(path,
                QStringLiteral("the pixel data offset %1 lies inside the header").arg(pixelOffset));
    }
    if (pixelOffset > bytes.Size()) Damaged(path, QStringLiteral("the file is truncated"));

    bool complete = false;
    if (bmp.compression == kRle8 || bmp.compression == kRle4) {
        complete = RleStreamIsComplete(bytes, pixelOffset, bmp);
    } else {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
        // so 16 bytes.
        const std::int64_t stride = (bmp.width * bmp.bitCount + 31) / 32 * 4;
        complete = pixelOffset + stride * bmp.height <= bytes.Size();
    }
    if (!complete) Damaged(path, QStringLiteral("the file is truncated"));
    return facts;
}

}  // namespace lumvault
