// SPDX-License-Identifier: GPL-2.0-or-later
// libemf2svg keeps a copy of every pattern brush's bitmap, cbBits bytes long from where the
// bitmap's header starts, and compares later brushes with those copies over the later brush's
// cbBits. The copy it is given must keep both inside memory it owns: every brush the same
// cbBits, and room for that many bytes after both the header and the pixels.
#include "picture/metafile/emf_for_converter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

#include "picture/little_endian.h"
#include "picture/metafile/metafile_check.h"
#include "picture/picture_error.h"
#include "picture/picture_loader.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    return LittleEndianBytes(bytes).U32(at);
}

void Append32(QByteArray& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>(value >> 8 * i));
}

QByteArray Record(std::uint32_t type, const QByteArray& payload) {
    QByteArray record;
    Append32(record, type);
    Append32(record, static_cast<std::uint32_t>(8 + payload.size()));
    return record + payload;
}

// A CREATEDIBPATTERNBRUSHPT of a side x side 24-bit bitmap whose pixel bytes all hold fill.
QByteArray PatternBrush(std::uint32_t handle, int side, char fill, bool headerFirst) {
    const int rowBytes = (3 * side + 3) / 4 * 4;
    const QByteArray bits(rowBytes * side, fill);
    QByteArray info;
    for (const std::uint32_t field : {40U, std::uint32_t(side), std::uint32_t(side)}) {
        Append32(info, field);
    }
    info.append("\x01\x00\x18\x00", 4);  // one plane, 24 bits a pixel
    Append32(info, 0);                   // no compression
    Append32(info, static_cast<std::uint32_t>(bits.size()));
    info.append(16, '\0');
    constexpr std::uint32_t kFixed = 32;
    const std::uint32_t infoAt = headerFirst ? kFixed : kFixed + bits.size();
    const std::uint32_t bitsAt = headerFirst ? kFixed + info.size() : kFixed;
    QByteArray payload;
    for (const std::uint32_t field :
         {handle, 0U, infoAt, std::uint32_t(info.size()), bitsAt, std::uint32_t(bits.size())}) {
        Append32(payload, field);
    }
    payload += headerFirst ? info + bits : bits + info;
    return Record(94, payload);
}

// A 96 x 64 pixel page holding records, the header in front and the end-of-file record last.
QByteArray Emf(const std::vector<QByteArray>& records) {
    QByteArray body;
    for (const QByteArray& record : records) body += record;
    QByteArray eof;
    for (const std::uint32_t field : {0U, 16U, 20U}) Append32(eof, field);
    body += Record(14, eof);
    QByteArray header;
    for (const std::int32_t field : {0, 0, 95, 63, 0, 0, 2539, 1692}) {
        Append32(header, static_cast<std::uint32_t>(field));
    }
    Append32(header, 0x464D4520);  // " EMF"
    Append32(header, 0x10000);
    Append32(header, static_cast<std::uint32_t>(88 + body.size()));
    Append32(header, static_cast<std::uint32_t>(records.size() + 2));
    // room for handles 1 to 7, no description, no palette; the reference device in pixels and
    // millimetres
    for (const std::uint32_t field : {8U, 0U, 0U, 0U, 1024U, 768U, 320U, 240U}) {
        Append32(header, field);
    }
    return Record(1, header) + body;
}

struct Brush {
    qsizetype At;
    QByteArray Pixels;  // as they were before
};

// The brushes of a file built by Emf(): where each starts and its pixel bytes.
std::vector<Brush> Brushes(const QByteArray& emf) {
    std::vector<Brush> brushes;
    for (qsizetype at = 0; U32(emf, at) != 14; at += U32(emf, at + 4)) {
        if (U32(emf, at) == 94) {
            brushes.push_back({at, emf.mid(at + U32(emf, at + 24), U32(emf, at + 28))});
        }
    }
    return brushes;
}

TEST(EmfForConverter, GivesEveryPatternBrushTheRoomOfTheLargest) {
    const QString path = QStringLiteral("brushes.emf");
    struct Case {
        const char* Name;
        std::vector<QByteArray> Records;
    };
    const std::vector<Case> cases = {
        {"larger brush after a smaller one",
         {PatternBrush(1, 2, 'a', true), PatternBrush(2, 6, 'b', true)}},
        {"header after its pixels",
         {PatternBrush(1, 6, 'a', false), PatternBrush(2, 2, 'b', true)}},
        {"one brush, header after its pixels", {PatternBrush(1, 4, 'a', false)}},
        {"brushes among other records",
         {Record(37, QByteArray("\x08\x00\x00\x80", 4)), PatternBrush(1, 3, 'a', true),
          Record(43, QByteArray(16, '\0')), PatternBrush(2, 8, 'b', false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray original = Emf(c.Records);
        ASSERT_NO_THROW(CheckEmfStructure(original, path));
        const std::vector<Brush> before = Brushes(original);
        std::uint32_t largest = 0;
        for (const Brush& brush : before) {
            largest =
                std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(brush.Pixels.size()));
        }

        const QByteArray prepared = EmfForConverter(original, path);
        EXPECT_EQ(CheckEmfStructure(prepared, path), CheckEmfStructure(original, path));
        EXPECT_EQ(U32(prepared, 48), static_cast<std::uint32_t>(prepared.size()));
        const std::vector<Brush> after = Brushes(prepared);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            const qsizetype at = after[i].At;
            const std::uint32_t recordBytes = U32(prepared, at + 4);
            EXPECT_EQ(U32(prepared, at + 28), largest);
            EXPECT_LE(U32(prepared, at + 16) + largest, recordBytes);
            EXPECT_LE(U32(prepared, at + 24) + largest, recordBytes);
            EXPECT_EQ(after[i].Pixels.left(before[i].Pixels.size()), before[i].Pixels);
        }
    }
}

TEST(EmfForConverter, LeavesAFileWithoutPatternBrushesAsItIs) {
    const QByteArray plain = Emf({Record(43, QByteArray(16, '\0'))});
    EXPECT_EQ(EmfForConverter(plain, QStringLiteral("plain.emf")), plain);
}

TEST(EmfForConverter, RefusesBrushesThatWouldGrowTheFileBeyondBound) {
    // One brush of 1.5 MiB of pixels beside a hundred tiny ones: each tiny one would need room
    // for the large one's pixel bytes, 150 MiB in all.
    std::vector<QByteArray> records = {PatternBrush(1, 724, 'a', true)};
    for (std::uint32_t handle = 2; handle < 102; ++handle) {
        records.push_back(PatternBrush(handle, 1, 'b', true));
    }
    try {
        EmfForConverter(Emf(records), QStringLiteral("many.emf"));
        FAIL() << "the brushes were accepted";
    } catch (const PictureError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Cannot read EMF picture 'many.emf': its pattern brushes would "
                                 "take too much memory to draw"));
    }
}

// Two such brushes, the second larger and with its header after its pixels, as a file the
// loader draws: under AddressSanitizer any read past the library's memory fails this test.
TEST(EmfForConverter, AFileWithPatternBrushesOfDifferentSizesLoads) {
    const test::TempDir dir;
    const QString path = QString::fromStdString((dir / "brushes.emf").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The rectangles are empty: what is drawn is not the point (libemf2svg fills with a pattern
    // brush in black, whatever its bitmap).
    file.write(Emf({PatternBrush(1, 2, 'a', true), Record(43, QByteArray(16, '\0')),
                    PatternBrush(2, 6, 'b', false), Record(43, QByteArray(16, '\0'))}));
    file.close();
    EXPECT_EQ(LoadCoverPicture(path).size(), QSize(96, 64));
}

}  // namespace
}  // namespace lumvault
