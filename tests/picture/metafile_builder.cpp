// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/picture/metafile_builder.h"

#include <QString>
#include <algorithm>

namespace lumvault::test {
namespace {

// Assembles WMF and EMF files in memory from little-endian words, low byte first. Records in both
// formats state their own size, which WmfFromBytes and EmfRecord work out from the finished
// parameters. The drawing functions return bytes ready to be passed to Wmf or Emf, which join them
// in the given order, close them with an end record and put the header in front; the header holds
// the total size, so the body is built first. Fonts, pens and brushes come with the record that
// selects them, so they apply to the shapes listed after them.
void Append16(QByteArray& bytes, std::uint32_t value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8 & 0xFF));
}
void Append32(QByteArray& bytes, std::uint32_t value) {
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

// WMF sizes count 16-bit words: two for the size itself, one for the function, then the
// parameters. Five parameter bytes are padded to six, which gives 3 + 3 = 6 words.
QByteArray WmfFromBytes(std::uint16_t function, QByteArray params) {
    if (params.size() % 2 != 0) params.append('\0');
    QByteArray record;
    Append32(record, static_cast<std::uint32_t>(3 + params.size() / 2));
    Append16(record, function);
    return record + params;
}

QByteArray WmfSelect(int index) {
    return WmfRecord(0x012D, {static_cast<std::int16_t>(index)});
}

QByteArray Words(const std::vector<std::int32_t>& values) {
    QByteArray bytes;
    for (const std::int32_t v : values) Append32(bytes, static_cast<std::uint32_t>(v));
    return bytes;
}

// Handle 1 is the one EmfFont, EmfPen and EmfBrush create their object under; handle 0 stands for
// the metafile itself.
QByteArray EmfSelect() {
    return EmfRecord(37, Words({1}));
}

// EXTTEXTOUTW or A: bounds, graphics mode, scales, reference point, length, offset of the
// string, options, clipping rectangle, offset of the advances; then the string and advances.
QByteArray EmfText(std::uint32_t type, QPoint at, int chars, QByteArray string) {
    // Pads to a multiple of four: for 5 bytes, -5 & 3 is 3, which makes 8.
    string.append(-string.size() & 3, '\0');
    // Where the string starts, counted from the start of the record: 8 bytes of type and size, 20
    // of bounds and mode, 8 of scales and 40 of the words below.
    constexpr int kFixed = 76;
    QByteArray payload = Words({at.x(), at.y(), at.x() + 8 * chars, at.y() + 16, 1});
    // The length is explicit because the literal begins with a zero byte, which would otherwise
    // end it.
    payload += QByteArray("\x00\x00\x80\x3F\x00\x00\x80\x3F", 8);  // scales 1.0
    // chars counts characters, not bytes. The advances follow the padded string, so a 5-byte
    // string puts them at 76 + 8 = 84.
    payload += Words({at.x(), at.y(), chars, kFixed, 0, 0, 0, -1, -1,
                      kFixed + static_cast<std::int32_t>(string.size())});
    payload += string;
    for (int i = 0; i < chars; ++i) payload += Words({8});
    return EmfRecord(type, payload);
}

}  // namespace

QByteArray WmfRecord(std::uint16_t function, const std::vector<std::int16_t>& words) {
    QByteArray params;
    for (const std::int16_t w : words) Append16(params, static_cast<std::uint16_t>(w));
    return WmfFromBytes(function, params);
}

QByteArray Wmf(const std::vector<QByteArray>& records, int width, int height) {
    QByteArray body = WmfRecord(0x0103, {8});                      // SETMAPMODE
    body += WmfRecord(0x020B, {0, 0});                             // SETWINDOWORG
    // WMF stores most parameters in reverse order, hence the height before the width.
    body += WmfRecord(0x020C, {static_cast<std::int16_t>(height),  // SETWINDOWEXT
                               static_cast<std::int16_t>(width)});
    std::uint32_t largest = 3;
    for (const QByteArray& record : records) {
        body += record;
        largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(record.size() / 2));
    }
    body += WmfRecord(0x0000, {});
    QByteArray placeable;
    Append32(placeable, 0x9AC6CDD7);
    for (const int word : {0, 0, 0, width, height, 96}) {
        Append16(placeable, static_cast<std::uint32_t>(word));
    }
    Append32(placeable, 0);
    // The checksum is the XOR of the ten words before it, so it is computed before being appended.
    // Without the unsigned casts a byte such as 0xD7 would be sign-extended and overwrite the high
    // half of its word.
    std::uint16_t checksum = 0;
    for (int i = 0; i < placeable.size(); i += 2) {
        checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(placeable[i]) |
                                               static_cast<unsigned char>(placeable[i + 1]) << 8);
    }
    Append16(placeable, checksum);
    QByteArray header;
    for (const std::uint32_t word : {1U, 9U, 0x0300U}) Append16(header, word);
    // The total is in words and covers this 9-word header and the body, but not the placeable
    // prefix.
    Append32(header, static_cast<std::uint32_t>(9 + body.size() / 2));
    // The object table has four slots, so the index given to WmfFont, WmfPen or WmfBrush runs from
    // 0 to 3.
    Append16(header, 4);  // objects
    Append32(header, largest);
    Append16(header, 0);
    return placeable + header + body;
}

QByteArray WmfFont(int index, int height, const QByteArray& face) {
    QByteArray logfont;
    // A negative height asks for the character height rather than the cell height.
    for (const int word : {-height, 0, 0, 0, 400}) {
        Append16(logfont, static_cast<std::uint16_t>(word));
    }
    logfont.append(8, '\0');
    // The name is cut to 31 bytes to leave room for the terminator in a 32-byte field.
    logfont += face.left(31);
    logfont.append('\0');
    // The creating record holds no index, so a wrong one here would select a different object.
    return WmfFromBytes(0x02FB, logfont) + WmfSelect(index);
}

QByteArray WmfPen(int index, int style, int width) {
    return WmfRecord(0x02FA, {static_cast<std::int16_t>(style), static_cast<std::int16_t>(width), 0,
                              0, 0}) +
           WmfSelect(index);
}

QByteArray WmfBrush(int index, std::uint32_t colourRef) {
    // The colour is split low word first: 0x00FF8040 is written as 0x8040, then 0x00FF.
    return WmfRecord(0x02FC, {0, static_cast<std::int16_t>(colourRef & 0xFFFF),
                              static_cast<std::int16_t>(colourRef >> 16), 0}) +
           WmfSelect(index);
}

// The stored length leaves out the padding, which only brings the coordinates to a word boundary.
// "Hello" takes 2 + 5 + 1 bytes, then y and x, 12 in all.
QByteArray WmfTextOut(QPoint at, const QByteArray& text) {
    QByteArray params;
    Append16(params, static_cast<std::uint32_t>(text.size()));
    params += text;
    if (params.size() % 2 != 0) params.append('\0');
    Append16(params, static_cast<std::uint16_t>(at.y()));
    Append16(params, static_cast<std::uint16_t>(at.x()));
    return WmfFromBytes(0x0521, params);
}

QByteArray WmfPolygon(const std::vector<QPoint>& points) {
    // The points keep their x, y order here, unlike the reversed parameters of the other shapes.
    std::vector<std::int16_t> words = {static_cast<std::int16_t>(points.size())};
    for (const QPoint& p : points) {
        words.push_back(static_cast<std::int16_t>(p.x()));
        words.push_back(static_cast<std::int16_t>(p.y()));
    }
    return WmfRecord(0x0324, words);
}

QByteArray WmfRectangle(const QRect& box) {
    return WmfRecord(
        0x041B, {static_cast<std::int16_t>(box.bottom()), static_cast<std::int16_t>(box.right()),
                 static_cast<std::int16_t>(box.top()), static_cast<std::int16_t>(box.left())});
}

QByteArray WmfEllipse(const QRect& box) {
    return WmfRecord(
        0x0418, {static_cast<std::int16_t>(box.bottom()), static_cast<std::int16_t>(box.right()),
                 static_cast<std::int16_t>(box.top()), static_cast<std::int16_t>(box.left())});
}

// EMF sizes are in bytes and include these 8. Nothing is padded here, so the payload must already
// be a multiple of four bytes long.
QByteArray EmfRecord(std::uint32_t type, const QByteArray& payload) {
    QByteArray record;
    Append32(record, type);
    Append32(record, static_cast<std::uint32_t>(8 + payload.size()));
    return record + payload;
}

QByteArray Emf(const std::vector<QByteArray>& records, int width, int height) {
    QByteArray body;
    for (const QByteArray& record : records) body += record;
    // The last word repeats the size of this record, 8 + 12 = 20.
    body += EmfRecord(14, Words({0, 16, 20}));
    // The frame is in hundredths of a millimetre with inclusive edges: 96 pixels are one inch,
    // 2540 units, so the edge is 2539.
    const int frameRight = static_cast<int>(width * 2540.0 / 96 + 0.5) - 1;
    const int frameBottom = static_cast<int>(height * 2540.0 / 96 + 0.5) - 1;
    QByteArray header = Words({0, 0, width - 1, height - 1, 0, 0, frameRight, frameBottom,
                               0x464D4520, 0x10000, static_cast<std::int32_t>(88 + body.size()),
                               static_cast<std::int32_t>(records.size() + 2)});
    Append16(header, 8);  // handles
    Append16(header, 0);
    header += Words({0, 0, 0, 1024, 768, 320, 240});
    return EmfRecord(1, header) + body;
}

QByteArray EmfFont(int height, const QString& face) {
    QByteArray payload = Words({1, -height, 0, 0, 0, 400});
    payload.append(8, '\0');
    // The field is fixed at 32 UTF-16 units; filling it with zeros and copying at most 31 keeps
    // the name terminated.
    QByteArray name(64, '\0');
    const QString shortFace = face.left(31);
    for (qsizetype i = 0; i < shortFace.size(); ++i) {
        name[2 * i] = static_cast<char>(shortFace[i].unicode() & 0xFF);
        name[2 * i + 1] = static_cast<char>(shortFace[i].unicode() >> 8);
    }
    return EmfRecord(82, payload + name) + EmfSelect();
}

QByteArray EmfPen(int style, int width) {
    return EmfRecord(38, Words({1, style, width, 0, 0})) + EmfSelect();
}

QByteArray EmfBrush(std::uint32_t colourRef) {
    return EmfRecord(39, Words({1, 0, static_cast<std::int32_t>(colourRef), 0})) + EmfSelect();
}

QByteArray EmfTextW(QPoint at, const QString& text) {
    QByteArray string;
    for (const QChar c : text) Append16(string, c.unicode());
    // The count is in UTF-16 units, half the number of bytes in string.
    return EmfText(84, at, static_cast<int>(text.size()), string);
}

QByteArray EmfTextA(QPoint at, const QByteArray& text) {
    return EmfText(83, at, static_cast<int>(text.size()), text);
}

QByteArray EmfPolygon(const std::vector<QPoint>& points) {
    // The bounds start inside out so that the first point replaces all four: (2, 3) and (10, 1)
    // give 2, 1, 10, 3.
    int left = 0x7FFF, top = 0x7FFF, right = -0x8000, bottom = -0x8000;
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    QByteArray payload =
        Words({left, top, right, bottom, static_cast<std::int32_t>(points.size())});
    for (const QPoint& p : points) {
        Append16(payload, static_cast<std::uint16_t>(p.x()));
        Append16(payload, static_cast<std::uint16_t>(p.y()));
    }
    payload.append(-payload.size() & 3, '\0');
    return EmfRecord(86, payload);  // POLYGON16
}

QByteArray EmfRectangle(const QRect& box) {
    // EMF takes the edges in natural order as 32-bit values, where WmfRectangle writes them
    // reversed in 16 bits.
    return EmfRecord(43, Words({box.left(), box.top(), box.right(), box.bottom()}));
}

QByteArray EmfEllipse(const QRect& box) {
    // QRect's right() and bottom() are inclusive, so a box 10 wide from 0 is written as 0 to 9.
    return EmfRecord(42, Words({box.left(), box.top(), box.right(), box.bottom()}));
}

}  // namespace lumvault::test
