#include "picture/emf_for_converter.h"

#include <algorithm>
#include <cstdint>

#include "picture/emf_records.h"
#include "picture/little_endian.h"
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

}  // namespace

QByteArray EmfForConverter(const QByteArray& data, const QString& path) {
    QByteArray emf = EvenPatternBrushes(data, path);
    emf.detach();  // libemf2svg takes the buffer as writable; this copy is its own
    HideGlyphIndexText(emf);
    return emf;
}

}  // namespace lumvault
