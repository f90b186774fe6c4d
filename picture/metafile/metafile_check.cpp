// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/metafile_check.h"

#include <cmath>
#include <cstdint>

#include "picture/little_endian.h"
#include "picture/metafile/emf_records.h"
#include "picture/metafile/metafile_bitmaps.h"
#include "picture/picture_error.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

[[noreturn]] void Damaged(const char* kind, const QString& path, const QString& why) {
    throw PictureError(
        QStringLiteral("Cannot read %1 picture '%2': %3").arg(QLatin1String(kind), path, why));
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::int64_t kPlaceableSize = 22;
constexpr std::int64_t kWmfHeaderSize = 18;
constexpr std::uint16_t kWmfEof = 0x0000;

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::int64_t kEmfMinHeaderSize = 88;

// 96 dots per inch, 2540 hundredths of a millimetre per inch.
int FrameToPixels(std::int64_t hundredthsOfMm) {
    return static_cast<int>(std::lround(static_cast<double>(hundredthsOfMm) * 96.0 / 2540.0));
}

// Where a WMF record's packed bitmap (header, colours, pixels) starts, counted from the record's
// start; 0 for records without one. The blits without a bitmap carry one more word instead.
std::int64_t WmfBitmapPlace(std::uint16_t function, std::int64_t recordBytes) {
    constexpr std::uint16_t kDibBitBlt = 0x0940;
    constexpr std::uint16_t kDibStretchBlt = 0x0B41;
    constexpr std::uint16_t kStretchDib = 0x0F43;
    constexpr std::uint16_t kSetDibToDev = 0x0D33;
    constexpr std::uint16_t kDibCreatePatternBrush = 0x0142;
    const bool withoutBitmap = recordBytes == ((function >> 8) + 3) * 2;
    switch (function) {
        case kDibBitBlt:
            return withoutBitmap ? 0 : 22;
        case kDibStretchBlt:
            return withoutBitmap ? 0 : 26;
        case kStretchDib:
            return 28;
        case kSetDibToDev:
            return 24;
        case kDibCreatePatternBrush:
            return 10;
        default:
            return 0;
    }
}

// The EMF records that carry bitmaps, and where each keeps the place and size of its bitmap's
// header and of its pixels (offBmi, cbBmi, offBits, cbBits, counted from the record's start).
struct EmfBitmapFields {
    std::uint32_t Type;
    std::uint32_t Source;  // 0: none
    std::uint32_t Mask;    // 0: none
    // A blit may draw without a source bitmap; a pattern brush is its bitmap.
    bool PatternBrush = false;
};
constexpr EmfBitmapFields kEmfBitmapRecords[] = {
    {76, 84, 0},    // EMR_BITBLT
    {77, 84, 0},    // EMR_STRETCHBLT
    {78, 84, 112},  // EMR_MASKBLT
    {79, 96, 124},  // EMR_PLGBLT
    {80, 48, 0},    // EMR_SETDIBITSTODEVICE
    {81, 48, 0},    // EMR_STRETCHDIBITS
    {emf::kCreateMonoBrush, 16, 0, true},
    {emf::kCreateDibPatternBrush, 16, 0, true},
    {114, 84, 0},  // EMR_ALPHABLEND
    {116, 84, 0},  // EMR_TRANSPARENTBLT
};

void CheckEmfBitmap(const LittleEndianBytes& bytes, std::int64_t at, std::int64_t recordBytes,
                    std::int64_t fields, bool patternBrush, MetafileBitmaps& bitmaps) {
    if (fields + 16 > recordBytes) {
        if (patternBrush) bitmaps.Damaged(at);
        return;  // a blit too short to hold a bitmap
    }
    const std::int64_t headerAt = bytes.U32(at + fields);
    const std::int64_t headerBytes = bytes.U32(at + fields + 4);
    const std::int64_t bitsAt = bytes.U32(at + fields + 8);
    const std::int64_t bitsBytes = bytes.U32(at + fields + 12);
    if (headerBytes == 0) {
        if (patternBrush) bitmaps.Damaged(at);
        return;  // a blit without a source bitmap
    }
    if (headerAt + headerBytes > recordBytes || bitsAt + bitsBytes > recordBytes) {
        bitmaps.Damaged(at);
    }
    bitmaps.Check(bytes.At(at + headerAt), headerBytes, bitsBytes, at);
}

void CheckEmfBitmaps(const LittleEndianBytes& bytes, std::int64_t at, std::uint32_t type,
                     std::int64_t recordBytes, MetafileBitmaps& bitmaps) {
    for (const EmfBitmapFields& record : kEmfBitmapRecords) {
        if (record.Type != type) continue;
        CheckEmfBitmap(bytes, at, recordBytes, record.Source, record.PatternBrush, bitmaps);
        if (record.Mask != 0) {
            CheckEmfBitmap(bytes, at, recordBytes, record.Mask, record.PatternBrush, bitmaps);
        }
    }
}

}  // namespace

void CheckWmfStructure(const QByteArray& data, const QString& path) {
    const LittleEndianBytes bytes(data);
    if (bytes.Size() < kPlaceableSize + kWmfHeaderSize) {
        Damaged("WMF", path, QStringLiteral("not a WMF file"));
    }
    // Only the placeable header says how large the picture is meant to be; libwmf's guess for
    // files without one ignores the drawing's proportions.
    if (bytes.U32(0) != kPlaceableKey) {
        Damaged("WMF", path,
                QStringLiteral("not a placeable WMF file (without that header a "
                               "metafile has no size)"));
    }
    if (bytes.U16(14) == 0) Damaged("WMF", path, QStringLiteral("its size has no unit"));
    MetafileBitmaps bitmaps("WMF", path, bytes.Size());
    std::int64_t at = kPlaceableSize;
    const std::uint16_t type = bytes.U16(at);
    const std::uint16_t headerWords = bytes.U16(at + 2);
    const std::uint16_t version = bytes.U16(at + 4);
    if ((type != 1 && type != 2) || headerWords != kWmfHeaderSize / 2 ||
        (version != 0x0100 && version != 0x0300)) {
        Damaged("WMF", path, QStringLiteral("not a WMF file"));
    }
    // libwmf reserves a buffer of the header's largest-record size before it reads a record, so
    // a damaged header could make it ask for gigabytes; and a record larger than that buffer
    // must not reach it either.
    const std::int64_t largestRecordBytes = std::int64_t{bytes.U32(at + 12)} * 2;
    if (largestRecordBytes > bytes.Size()) {
        Damaged("WMF", path,
                QStringLiteral("the header claims records of %1 bytes in a file of %2 bytes")
                    .arg(largestRecordBytes)
                    .arg(bytes.Size()));
    }
    at += kWmfHeaderSize;
    for (;;) {
        if (at + 6 > bytes.Size()) Damaged("WMF", path, QStringLiteral("the file is truncated"));
        const std::int64_t recordBytes = std::int64_t{bytes.U32(at)} * 2;
        const std::uint16_t function = bytes.U16(at + 4);
        if (recordBytes < 6 || recordBytes > largestRecordBytes) {
            Damaged("WMF", path, QStringLiteral("a record at byte %1 is damaged").arg(at));
        }
        if (at + recordBytes > bytes.Size()) {
            Damaged("WMF", path, QStringLiteral("the file is truncated"));
        }
        if (function == kWmfEof) return;
        const std::int64_t dibAt = WmfBitmapPlace(function, recordBytes);
        if (dibAt != 0) {
            bitmaps.Check(bytes.At(at + dibAt), recordBytes - dibAt, recordBytes - dibAt, at);
        }
        at += recordBytes;
    }
}

QSize CheckEmfStructure(const QByteArray& data, const QString& path) {
    const LittleEndianBytes bytes(data);
    if (bytes.Size() < kEmfMinHeaderSize || bytes.U32(0) != emf::kHeader ||
        bytes.U32(40) != kEmfSignature) {
        Damaged("EMF", path, QStringLiteral("not an EMF file"));
    }
    MetafileBitmaps bitmaps("EMF", path, bytes.Size());
    std::int64_t at = 0;
    for (;;) {
        if (at + 8 > bytes.Size()) Damaged("EMF", path, QStringLiteral("the file is truncated"));
        const std::uint32_t type = bytes.U32(at);
        const std::int64_t recordBytes = bytes.U32(at + 4);
        if (recordBytes < 8 || recordBytes % 4 != 0 ||
            (at == 0 && recordBytes < kEmfMinHeaderSize)) {
            Damaged("EMF", path, QStringLiteral("a record at byte %1 is damaged").arg(at));
        }
        if (at + recordBytes > bytes.Size()) {
            Damaged("EMF", path, QStringLiteral("the file is truncated"));
        }
        if (type == emf::kEof) break;
        CheckEmfBitmaps(bytes, at, type, recordBytes, bitmaps);
        at += recordBytes;
    }

    // The header's description, nDescription UTF-16 characters at offDescription (both 0 when
    // there is none): libemf2svg converts it without checking that it lies inside the header
    // record, and with a count of 0 it reads on to the first zero character, so a description
    // that is not wholly inside the header makes it read past the file.
    const std::int64_t headerBytes = bytes.U32(4);
    const std::int64_t descriptionChars = bytes.U32(60);
    const std::int64_t descriptionAt = bytes.U32(64);
    if ((descriptionChars == 0) != (descriptionAt == 0) ||
        (descriptionChars != 0 &&
         (descriptionAt < kEmfMinHeaderSize || descriptionAt > headerBytes ||
          descriptionChars > (headerBytes - descriptionAt) / 2))) {
        Damaged("EMF", path, QStringLiteral("its description lies outside its header"));
    }

    // Both rectangles are inclusive at both ends.
    const std::int64_t frameWidth = std::int64_t{bytes.I32(32)} - bytes.I32(24) + 1;
    const std::int64_t frameHeight = std::int64_t{bytes.I32(36)} - bytes.I32(28) + 1;
    std::int64_t width = FrameToPixels(frameWidth);
    std::int64_t height = FrameToPixels(frameHeight);
    if (frameWidth <= 1 || frameHeight <= 1) {
        width = std::int64_t{bytes.I32(16)} - bytes.I32(8) + 1;
        height = std::int64_t{bytes.I32(20)} - bytes.I32(12) + 1;
    }
    CheckMetafilePageSize(width, height, path);
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace lumvault
