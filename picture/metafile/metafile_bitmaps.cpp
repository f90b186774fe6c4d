// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/metafile_bitmaps.h"

#include <cstdlib>

#include "picture/picture_error.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

// Vets the size each bitmap header claims, using only header fields and never decoding pixels.
// Check reads the dimensions from either header layout, tests them against the picture limits and
// the room in the record, then adds them to a running total for the file. That total lives in the
// object, so one instance has to serve all the bitmaps of a file. Every refusal leaves as a
// PictureError through Refuse.
constexpr std::int64_t kCoreHeaderSize = 12;
constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr std::uint32_t kBitFields = 3;     // BI_BITFIELDS

// Built byte by byte, so the value is little-endian on any host and b needs no alignment.
std::uint32_t U16(const std::uint8_t* b) {
    return b[0] | std::uint32_t{b[1]} << 8;
}
std::uint32_t U32(const std::uint8_t* b) {
    return U16(b) | U16(b + 2) << 16;
}
std::int32_t I32(const std::uint8_t* b) {
    return static_cast<std::int32_t>(U32(b));
}

}  // namespace

// Only the pointer kind is kept, so its string must outlive this object; the callers pass
// literals.
MetafileBitmaps::MetafileBitmaps(const char* kind, const QString& path, std::int64_t fileBytes)
    : kind_(kind), path_(path), fileBytes_(fileBytes) {}

void MetafileBitmaps::Refuse(const QString& why) const {
    throw PictureError(
        QStringLiteral("Cannot read %1 picture '%2': %3").arg(QLatin1String(kind_), path_, why));
}

void MetafileBitmaps::Damaged(std::int64_t at) const {
    Refuse(QStringLiteral("the bitmap of the record at byte %1 is damaged").arg(at));
}

void MetafileBitmaps::Check(const std::uint8_t* header, std::int64_t headerRoom,
                            std::int64_t bitsRoom, std::int64_t at) {
    const auto damaged = [this, at] { Damaged(at); };
    // The size field itself takes four bytes, and it decides which layout is read below.
    if (headerRoom < 4) damaged();
    const std::int64_t headerSize = U32(header);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kUncompressed;
    if (headerSize == kCoreHeaderSize && headerRoom >= kCoreHeaderSize) {
        width = U16(header + 4);
        height = U16(header + 6);
        bitsPerPixel = U16(header + 10);
    } else if (headerSize >= kInfoHeaderSize && headerRoom >= headerSize) {
        width = I32(header + 4);
        // Widened before the sign is dropped, so even -2147483648 becomes 2147483648 without
        // overflow.
        height = std::llabs(I32(header + 8));  // negative: rows stored from the top
        bitsPerPixel = U16(header + 14);
        compression = U32(header + 16);
    } else {
        damaged();
    }
    // Only the longer header can get here with a negative width, as the core header's fields are
    // unsigned.
    if (width < 0) damaged();

    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        Refuse(QStringLiteral("the record at byte %1 holds a bitmap of %2 x %3 pixels, larger "
                              "than any picture this program reads")
                   .arg(at)
                   .arg(width)
                   .arg(height));
    }
    if (compression == kUncompressed || compression == kBitFields) {
        // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
        // words, so 12 bytes.
        const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        if (rowBytes * height > bitsRoom) {
            Refuse(QStringLiteral("the bitmap of the record at byte %1 claims %2 x %3 pixels, "
                                  "more than its record holds; the file is damaged")
                       .arg(at)
                       .arg(width)
                       .arg(height));
        }
    }
    // Compressed bitmaps skip the row test, so this total also bounds what many small records of
    // them can claim together.
    pixels_ += width * height;
    if (pixels_ > kMetafileBitmapPixels + kMetafilePixelsPerFileByte * fileBytes_) {
        Refuse(QStringLiteral("its bitmaps claim %1 pixels, more than a file of %2 bytes can "
                              "hold; the file is damaged")
                   .arg(pixels_)
                   .arg(fileBytes_));
    }
}

}  // namespace lumvault
