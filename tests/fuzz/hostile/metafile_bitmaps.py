#!/usr/bin/env python3
"""Writes the small metafiles whose embedded bitmaps, or page, claim a huge picture, and those
whose pattern brushes made libemf2svg read past its memory.

    metafile_bitmaps.py FOLDER

stretchdib_rle8_20000.wmf   a 400 x 300 placeable WMF whose STRETCHDIB record holds an RLE8
                            bitmap claiming 20000 x 20000 pixels, coded as only its end mark
stretchdibits_rle8_20000.emf  the same bitmap in an EMF's STRETCHDIBITS record
frame_20000_in_111k.emf     an EMF of 111 KB (a long comment) whose frame claims 20000 x 20000
                            pixels at 96 dots per inch, drawing nothing
brush_header_after_pixels.emf  a pattern brush whose bitmap header follows 256 bytes of pixels
                            near the end of the file: libemf2svg copies 256 bytes from the header
brush_longer_than_kept.emf  two pattern brushes with the same header, the second with 4000
                            more pixel bytes: libemf2svg compares it with its copy of the first
                            over its own length
"""
import os
import struct
import sys

SRCCOPY = 0x00CC0020


def rle8_bitmap(side):
    """BITMAPINFOHEADER, 256 grey colours and RLE8 data that is only the end-of-bitmap mark."""
    bits = bytes([0, 1])
    header = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(bits), 3780, 3780, 256, 0)
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    return header + palette, bits


def wmf_record(function, params):
    assert len(params) % 2 == 0
    return struct.pack("<IH", (6 + len(params)) // 2, function) + params


def placeable_wmf(records, width, height):
    body = b"".join(records) + wmf_record(0x0000, b"")
    largest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 0, largest, 0)
    words = struct.pack("<IhhhhhH", 0x9AC6CDD7, 0, 0, 0, width, height, 96)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", words):
        checksum ^= word
    return words + struct.pack("<IH", 0, checksum) + header + body


def stretchdib_wmf(side):
    info, bits = rle8_bitmap(side)
    params = struct.pack("<IHhhhhhhhh", SRCCOPY, 0, side, side, 0, 0, 300, 400, 0, 0)
    records = [
        wmf_record(0x020B, struct.pack("<hh", 0, 0)),      # SETWINDOWORG
        wmf_record(0x020C, struct.pack("<hh", 300, 400)),  # SETWINDOWEXT
        wmf_record(0x0F43, params + info + bits),          # STRETCHDIB
    ]
    return placeable_wmf(records, 400, 300)


def emf(records, width, height):
    """An EMF whose frame is width x height pixels at 96 dots per inch."""
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    body = b"".join(records) + eof
    frame_right = round(width * 2540 / 96) - 1
    frame_bottom = round(height * 2540 / 96) - 1
    size = 88 + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, width - 1, height - 1, 0, 0,
                         frame_right, frame_bottom, 0x464D4520, 0x10000, size,
                         len(records) + 2, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    assert len(header) == 88
    return header + body


def stretchdibits_emf(side):
    info, bits = rle8_bitmap(side)
    fixed = 80
    data = info + bits
    data += bytes(-len(data) % 4)
    record = struct.pack("<II4i6iIIIIIIii", 81, fixed + len(data), 0, 0, 399, 299,
                         0, 0, 0, 0, side, side, fixed, len(info), fixed + len(info), len(bits),
                         0, SRCCOPY, 400, 300)
    assert len(record) == fixed
    return emf([record + data], 400, 300)


def large_frame_emf(side, file_bytes):
    comment_bytes = file_bytes - 88 - 20
    comment = struct.pack("<III", 70, comment_bytes, comment_bytes - 12) + bytes(comment_bytes - 12)
    return emf([comment], side, side)


def mono_bitmap(height):
    """An 8 x height one-bit bitmap: BITMAPINFOHEADER, two colours and blank rows."""
    bits = bytes(4 * height)
    header = struct.pack("<IiiHHIIiiII", 40, 8, height, 1, 1, 0, len(bits), 0, 0, 2, 0)
    return header + struct.pack("<8B", 0, 0, 0, 0, 255, 255, 255, 0), bits


def pattern_brush(handle, info, bits, header_first=True):
    """CREATEDIBPATTERNBRUSHPT: handle, usage, then where the header and the pixels lie."""
    fixed = 32
    if header_first:
        info_at, bits_at, data = fixed, fixed + len(info), info + bits
    else:
        bits_at, info_at, data = fixed, fixed + len(bits), bits + info
    return struct.pack("<IIIIIIII", 94, fixed + len(data), handle, 0, info_at, len(info),
                       bits_at, len(bits)) + data


def brush_header_after_pixels_emf():
    info, bits = mono_bitmap(64)
    return emf([pattern_brush(1, info, bits, header_first=False)], 100, 100)


def brush_longer_than_kept_emf():
    info, bits = mono_bitmap(8)
    return emf([pattern_brush(1, info, bits), pattern_brush(2, info, bits + bytes(4000))], 100, 100)


def main():
    folder = sys.argv[1]
    files = {
        "stretchdib_rle8_20000.wmf": stretchdib_wmf(20000),
        "stretchdibits_rle8_20000.emf": stretchdibits_emf(20000),
        "frame_20000_in_111k.emf": large_frame_emf(20000, 111 * 1024),
        "brush_header_after_pixels.emf": brush_header_after_pixels_emf(),
        "brush_longer_than_kept.emf": brush_longer_than_kept_emf(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
