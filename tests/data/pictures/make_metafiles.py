#!/usr/bin/env python3
"""Writes the small metafile fixtures drawing.wmf, drawing.emf and glyph_text.emf.

drawing.wmf and drawing.emf hold the same drawing on a 1 x 2/3 inch page (96 x 64 pixels at 96 dots per inch): a red
rectangle in the upper left quarter, a blue ellipse in the lower right quarter and a green
triangle in the upper right quarter, all filled and without outline, and a short black text
below the rectangle, on an undrawn (white) page. The tests probe the middle of each shape and
undrawn places clear of the text, whose look depends on the fonts at hand. glyph_text.emf is
drawing.emf with its text given as glyph numbers instead of characters, as Windows programs
often write it.

The records follow the published Windows Metafile (MS-WMF) and Enhanced Metafile (MS-EMF)
formats; only the handful of records needed for the drawing are written.

Run from this folder: python3 make_metafiles.py
"""
import struct

RED, GREEN, BLUE = 0x0000FF, 0x00FF00, 0xFF0000  # COLORREF is 0x00BBGGRR

# The page in logical units: 1440 x 960 twips = 1 x 2/3 inch.
PAGE_W, PAGE_H = 1440, 960
RECT = (0, 0, 720, 480)  # left, top, right, bottom
ELLIPSE = (720, 480, 1440, 960)
TRIANGLE = [(900, 60), (1380, 60), (1140, 420)]
TEXT = "Hi"
TEXT_AT = (60, 540)  # top left corner of the text
TEXT_HEIGHT = 180  # 12 pixels


# --- Windows Metafile ------------------------------------------------------------------------

def wmf_record(function, *words):
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words)
    size_words = 3 + len(body) // 2
    return struct.pack("<IH", size_words, function) + body


def wmf_colorref(colour):
    return (colour & 0xFFFF, colour >> 16)


def make_wmf():
    records = []
    records.append(wmf_record(0x0103, 8))  # SETMAPMODE MM_ANISOTROPIC
    records.append(wmf_record(0x020B, 0, 0))  # SETWINDOWORG y, x
    records.append(wmf_record(0x020C, PAGE_H, PAGE_W))  # SETWINDOWEXT y, x
    # A null pen (PS_NULL) so the shapes have no outline; object index 0.
    records.append(wmf_record(0x02FA, 5, 0, 0, *wmf_colorref(0)))  # CREATEPENINDIRECT
    records.append(wmf_record(0x012D, 0))  # SELECTOBJECT
    shapes = [
        (RED, 0x041B, RECT),  # RECTANGLE
        (BLUE, 0x0418, ELLIPSE),  # ELLIPSE
        (GREEN, None, TRIANGLE),  # POLYGON
    ]
    for colour, function, shape in shapes:
        # A solid brush (BS_SOLID) takes the lowest free object index, which is 1 each time
        # because the previous brush is deleted before the next is made.
        records.append(wmf_record(0x02FC, 0, *wmf_colorref(colour), 0))  # CREATEBRUSHINDIRECT
        records.append(wmf_record(0x012D, 1))  # SELECTOBJECT
        if function is None:
            points = [c for p in shape for c in p]
            records.append(wmf_record(0x0324, len(shape), *points))  # POLYGON
        else:
            left, top, right, bottom = shape
            records.append(wmf_record(function, bottom, right, top, left))
        records.append(wmf_record(0x01F0, 1))  # DELETEOBJECT
    # LOGFONT: height, width, escapement, orientation, weight, then eight bytes (italic,
    # underline, strike-out, charset, precisions, quality, pitch and family), then the face name.
    face = b"Arial\0"
    logfont = struct.pack("<hhhhh8B", -TEXT_HEIGHT, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + face
    records.append(wmf_record(0x02FB, *struct.unpack("<%dH" % (len(logfont) // 2), logfont)))
    records.append(wmf_record(0x012D, 1))  # SELECTOBJECT the font
    records.append(wmf_record(0x0102, 1))  # SETBKMODE TRANSPARENT
    records.append(wmf_record(0x0209, *wmf_colorref(0)))  # SETTEXTCOLOR black
    text = TEXT.encode("ascii")
    text_words = struct.unpack("<%dH" % ((len(text) + 1) // 2), text + b"\0" * (len(text) % 2))
    records.append(wmf_record(0x0521, len(text), *text_words, TEXT_AT[1], TEXT_AT[0]))  # TEXTOUT
    records.append(wmf_record(0x01F0, 1))  # DELETEOBJECT the font
    records.append(wmf_record(0x0000))  # EOF
    body = b"".join(records)
    header_words = 9
    total_words = header_words + len(body) // 2
    max_record = max(struct.unpack_from("<I", r)[0] for r in records)
    meta_header = struct.pack("<HHHIHIH", 1, header_words, 0x0300, total_words, 2, max_record, 0)

    # The placeable header gives the page in logical units and the units per inch.
    words = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, PAGE_W, PAGE_H, 1440, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", words):
        checksum ^= w
    placeable = words + struct.pack("<H", checksum)
    return placeable + meta_header + body


# --- Enhanced Metafile -----------------------------------------------------------------------

def emf_record(rtype, payload):
    return struct.pack("<II", rtype, 8 + len(payload)) + payload


def make_emf(glyph_indexes=False):
    # Logical units are reference-device pixels: a 96 dpi device of 1024 x 768 pixels. The page
    # is 96 x 64 pixels; the frame says the same in hundredths of a millimetre.
    dev_w, dev_h = 1024, 768
    page_px = (96, 64)
    frame = (0, 0, round(page_px[0] * 2540 / 96) - 1, round(page_px[1] * 2540 / 96) - 1)
    scale = page_px[0] / PAGE_W  # twips to pixels

    def px(v):
        return round(v * scale)

    records = []
    records.append(emf_record(37, struct.pack("<I", 0x80000008)))  # SELECTOBJECT NULL_PEN
    handle = 1
    shapes = [(RED, 43, RECT), (BLUE, 42, ELLIPSE), (GREEN, 86, TRIANGLE)]
    for colour, rtype, shape in shapes:
        records.append(emf_record(39, struct.pack("<IIII", handle, 0, colour, 0)))  # brush
        records.append(emf_record(37, struct.pack("<I", handle)))  # SELECTOBJECT
        if rtype == 86:  # POLYGON16
            xs = [px(x) for x, _ in shape]
            ys = [px(y) for _, y in shape]
            bounds = struct.pack("<iiii", min(xs), min(ys), max(xs), max(ys))
            points = b"".join(struct.pack("<hh", x, y) for x, y in zip(xs, ys))
            records.append(emf_record(86, bounds + struct.pack("<I", len(shape)) + points))
        else:
            records.append(emf_record(rtype, struct.pack("<iiii", *(px(v) for v in shape))))
        records.append(emf_record(40, struct.pack("<I", handle)))  # DELETEOBJECT
    # EXTCREATEFONTINDIRECTW with a LOGFONTW (as above, 32 UTF-16 units of face name).
    face = "Arial".encode("utf-16-le").ljust(64, b"\0")
    logfont = struct.pack("<iiiii8B", -px(TEXT_HEIGHT), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
    records.append(emf_record(82, struct.pack("<I", handle) + logfont + face))
    records.append(emf_record(37, struct.pack("<I", handle)))  # SELECTOBJECT the font
    records.append(emf_record(18, struct.pack("<I", 1)))  # SETBKMODE TRANSPARENT
    records.append(emf_record(24, struct.pack("<I", 0)))  # SETTEXTCOLOR black
    # EXTTEXTOUTW: bounds, graphics mode, scales, then the text: reference point, length,
    # offset of the string, options, clipping rectangle, offset of the advances.
    x, y = px(TEXT_AT[0]), px(TEXT_AT[1])
    chars = TEXT.encode("utf-16-le")
    chars += b"\0" * (-len(chars) % 4)
    fixed = 8 + 16 + 12 + 40
    advances = struct.pack("<%dI" % len(TEXT), *([7] * len(TEXT)))
    payload = struct.pack("<iiii", x, y, x + 7 * len(TEXT), y + px(TEXT_HEIGHT))
    payload += struct.pack("<Iff", 1, 1.0, 1.0)
    options = 0x10 if glyph_indexes else 0  # ETO_GLYPH_INDEX: the "string" holds glyph numbers
    payload += struct.pack("<iiIII", x, y, len(TEXT), fixed, options)
    payload += struct.pack("<iiii", 0, 0, -1, -1)
    payload += struct.pack("<I", fixed + len(chars))
    records.append(emf_record(84, payload + chars + advances))
    records.append(emf_record(40, struct.pack("<I", handle)))  # DELETEOBJECT the font
    records.append(emf_record(14, struct.pack("<III", 0, 16, 20)))  # EOF

    header_size = 108
    n_records = len(records) + 1
    n_bytes = header_size + sum(len(r) for r in records)
    header = struct.pack(
        "<II iiii iiii IIIIHHIII ii ii III ii",
        1, header_size,
        0, 0, page_px[0] - 1, page_px[1] - 1,  # bounds, inclusive, in device pixels
        *frame,
        0x464D4520, 0x00010000, n_bytes, n_records, 2, 0, 0, 0, 0,
        dev_w, dev_h,
        round(dev_w * 25.4 / 96), round(dev_h * 25.4 / 96),  # millimetres
        0, 0, 0,  # no pixel format, no OpenGL
        round(dev_w * 25400 / 96), round(dev_h * 25400 / 96),  # micrometres
    )
    assert len(header) == header_size
    return header + b"".join(records)


if __name__ == "__main__":
    with open("drawing.wmf", "wb") as f:
        f.write(make_wmf())
    with open("drawing.emf", "wb") as f:
        f.write(make_emf())
    with open("glyph_text.emf", "wb") as f:
        f.write(make_emf(glyph_indexes=True))
