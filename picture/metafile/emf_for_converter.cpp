// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/emf_for_converter.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "picture/little_endian.h"
#include "picture/metafile/emf_records.h"
#include "picture/metafile/emf_text_mask.h"
#include "picture/picture_error.h"

namespace lumvault {
namespace {

// Calls visit(at, type, size) for every record before the end-of-file record, and returns
// where that one starts. The chain has been checked whole, so every record lies in the file.
template <typename Visit>
qsizetype ForEachRecord(const LittleEndianBytes& bytes, Visit visit) {
    qsizetype at = 0;
    while (at + 8 <= bytes.Size()) {
        const std::uint32_t type = bytes.U32(at + emf::kTypeAt);
        const std::uint32_t size = bytes.U32(at + emf::kSizeAt);
        if (type == emf::kEof || size < 8) break;
        visit(at, type, size);
        at += size;
    }
    return at;
}

// libemf2svg turns text given as glyph indexes (ETO_GLYPH_INDEX) back into characters through
// fontconfig and then calls FcFini, which pulls fontconfig away from under Qt and aborts the
// program. Such text runs are turned into comment records, which every reader skips: the
// picture loses that text rather than the program its life. emf is rewritten in place, so it
// must not share its bytes.
void HideGlyphIndexText(QByteArray& emf) {
    constexpr qsizetype kOptionsAt = 52;  // type, size, bounds, mode, scales, point, length, offset
    constexpr std::uint32_t kGlyphIndex = 0x10;
    const LittleEndianBytes bytes(emf);
    ForEachRecord(bytes, [&](qsizetype at, std::uint32_t type, std::uint32_t size) {
        if ((type == emf::kExtTextOutA || type == emf::kExtTextOutW) && size >= kOptionsAt + 4 &&
            (bytes.U32(at + kOptionsAt) & kGlyphIndex) != 0) {
            PutLittleEndian32(emf, at, emf::kComment);
            PutLittleEndian32(emf, at + 8, size - 12);  // the comment's data length
            PutLittleEndian32(emf, at + 12, 0);  // no identifier of embedded records (EMF+, GDIC)
        }
    });
}

// Where a pattern brush record keeps its bitmap, counted from the record's start (the checks
// have found both parts inside the record).
constexpr qsizetype kBrushHeaderAt = 16;     // offBmi
constexpr qsizetype kBrushBitsAt = 24;       // offBits
constexpr qsizetype kBrushBitsBytesAt = 28;  // cbBits

bool IsPatternBrush(std::uint32_t type) {
    return type == emf::kCreateMonoBrush || type == emf::kCreateDibPatternBrush;
}

// The room a pattern brush needs once its pixel data is counted as bitsBytes long.
qsizetype BrushRecordBytes(const LittleEndianBytes& bytes, qsizetype at, std::uint32_t size,
                           std::int64_t bitsBytes) {
    const std::int64_t from =
        std::max(bytes.U32(at + kBrushHeaderAt), bytes.U32(at + kBrushBitsAt));
    const std::int64_t needed = (from + bitsBytes + 3) / 4 * 4;
    return static_cast<qsizetype>(std::max<std::int64_t>(size, needed));
}

// The most the copy for libemf2svg may grow by. Real metafiles hold a few small pattern brushes
// and grow by nothing or a few kilobytes; this bound only stops a file that holds thousands of
// brushes beside one huge one.
constexpr std::int64_t kMostBrushPadding = std::int64_t{64} << 20;

// libemf2svg keeps a copy of each pattern brush's bitmap: cbBits bytes, taken from where the
// bitmap's header starts. It compares every later brush with the copies it keeps, over the
// later brush's cbBits. So a brush whose header lies after its pixels has it copy past the
// record, and a brush with more pixel bytes than one kept before has it compare past that
// copy's end. Giving every brush the same cbBits, the largest in the file, with zero bytes
// after its record's own bytes where it has no room for them, keeps both inside memory the
// library owns. The pixels the brushes draw stay the same.
QByteArray EvenPatternBrushes(const QByteArray& emf, const QString& path) {
    const LittleEndianBytes bytes(emf);
    std::int64_t largest = -1;
    std::int64_t brushes = 0;
    ForEachRecord(bytes, [&](qsizetype at, std::uint32_t type, std::uint32_t) {
        if (!IsPatternBrush(type)) return;
        largest = std::max<std::int64_t>(largest, bytes.U32(at + kBrushBitsBytesAt));
        ++brushes;
    });
    if (brushes == 0) return emf;

    std::int64_t grown = 0;
    ForEachRecord(bytes, [&](qsizetype at, std::uint32_t type, std::uint32_t size) {
        if (IsPatternBrush(type)) grown += BrushRecordBytes(bytes, at, size, largest) - size;
    });
    if (grown > kMostBrushPadding) {
        throw PictureError(QStringLiteral("Cannot read EMF picture '%1': its pattern brushes "
                                          "would take too much memory to draw")
                               .arg(path));
    }

    QByteArray even;
    even.reserve(emf.size() + static_cast<qsizetype>(grown));
    const qsizetype eofAt =
        ForEachRecord(bytes, [&](qsizetype at, std::uint32_t type, std::uint32_t size) {
            const qsizetype start = even.size();
            even.append(emf.constData() + at, size);
            if (!IsPatternBrush(type)) return;
            const qsizetype recordBytes = BrushRecordBytes(bytes, at, size, largest);
            even.append(recordBytes - size, '\0');
            PutLittleEndian32(even, start + emf::kSizeAt, static_cast<std::uint32_t>(recordBytes));
            PutLittleEndian32(even, start + kBrushBitsBytesAt, static_cast<std::uint32_t>(largest));
        });
    even.append(emf.constData() + eofAt, emf.size() - eofAt);
    PutLittleEndian32(even, emf::kHeaderFileBytesAt, static_cast<std::uint32_t>(even.size()));
    return even;
}

// Where a text record keeps its text: the number of characters and the offset of the string,
// counted from the record's start (EMR_EXTTEXTOUTA and W: bounds, graphics mode, scales, then
// the reference point).
constexpr qsizetype kTextCharsAt = 44;
constexpr qsizetype kTextStringAt = 48;
// EMR_EXTCREATEFONTINDIRECTW: the handle, then a LOGFONTW whose face name (32 UTF-16 units)
// follows 28 bytes of numbers.
constexpr qsizetype kFaceNameAt = 40;
constexpr qsizetype kFaceNameUnits = 32;

void MaskUtf16(QByteArray& emf, qsizetype at, qsizetype units, bool toEndOfString) {
    for (qsizetype i = 0; i < units; ++i) {
        const qsizetype place = at + 2 * i;
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(emf[place]) |
                                             static_cast<unsigned char>(emf[place + 1]) << 8);
        if (toEndOfString && c == 0) return;
        const char16_t masked = MaskedMarkup(c);
        emf[place] = static_cast<char>(masked & 0xFF);
        emf[place + 1] = static_cast<char>(masked >> 8);
    }
}

// The text of a record, where it lies wholly inside the record: its place and its length in
// units of unitBytes; {0, 0} otherwise (libemf2svg then has nothing sound to draw either).
std::pair<qsizetype, qsizetype> TextSpan(const LittleEndianBytes& bytes, qsizetype at,
                                         std::uint32_t size, qsizetype unitBytes) {
    if (size < kTextStringAt + 4) return {0, 0};
    const std::int64_t chars = bytes.U32(at + kTextCharsAt);
    const std::int64_t offset = bytes.U32(at + kTextStringAt);
    if (offset > size || chars > (size - offset) / unitBytes) return {0, 0};
    return {at + offset, chars};
}

// Text and font names with every character of markup replaced by its stand-in, for
// UnmaskedMarkup to put back into the SVG as character references. Single-byte text has no room
// for the stand-ins: each such record becomes its UTF-16 twin, the characters taken as Latin-1
// and written after the record's own bytes, where the string's offset now points.
QByteArray MaskMarkup(const QByteArray& emf) {
    const LittleEndianBytes bytes(emf);
    QByteArray masked;
    masked.reserve(emf.size());
    const qsizetype eofAt =
        ForEachRecord(bytes, [&](qsizetype at, std::uint32_t type, std::uint32_t size) {
            const qsizetype start = masked.size();
            masked.append(emf.constData() + at, size);
            if (type == emf::kExtTextOutW) {
                const auto [textAt, chars] = TextSpan(bytes, at, size, 2);
                MaskUtf16(masked, start + textAt - at, chars, false);
            } else if (type == emf::kExtTextOutA) {
                const auto [textAt, chars] = TextSpan(bytes, at, size, 1);
                QByteArray wide;
                for (qsizetype i = 0; i < chars; ++i) {
                    const char16_t c = MaskedMarkup(bytes.U8(textAt + i));
                    wide.append(static_cast<char>(c & 0xFF));
                    wide.append(static_cast<char>(c >> 8));
                }
                wide.append(-wide.size() & 3, '\0');
                PutLittleEndian32(masked, start + emf::kTypeAt, emf::kExtTextOutW);
                PutLittleEndian32(masked, start + kTextStringAt, size);
                PutLittleEndian32(masked, start + emf::kSizeAt,
                                  static_cast<std::uint32_t>(size + wide.size()));
                masked.append(wide);
            } else if (type == emf::kExtCreateFontIndirectW &&
                       size >= kFaceNameAt + 2 * kFaceNameUnits) {
                MaskUtf16(masked, start + kFaceNameAt, kFaceNameUnits, true);
            }
        });
    masked.append(emf.constData() + eofAt, emf.size() - eofAt);
    PutLittleEndian32(masked, emf::kHeaderFileBytesAt, static_cast<std::uint32_t>(masked.size()));
    return masked;
}

}  // namespace

QByteArray EmfForConverter(const QByteArray& data, const QString& path) {
    QByteArray emf = MaskMarkup(EvenPatternBrushes(data, path));
    emf.detach();  // libemf2svg takes the buffer as writable; this copy is its own
    HideGlyphIndexText(emf);
    return emf;
}

}  // namespace lumvault
