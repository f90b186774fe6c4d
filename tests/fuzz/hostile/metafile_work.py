#!/usr/bin/env python3
"""Writes small metafiles that ask Qt's painter for a minute or more of work.

    metafile_work.py FOLDER

zigzag_500.wmf          2 KB: a 4000 x 4000 page holding one filled and outlined polygon whose
                        500 corners run from the top of the page to its bottom and back
rectangles_7000.wmf     98 KB: 7000 full-page rectangles
ellipses_3000.wmf       42 KB: 3000 full-page ellipses
zigzag_500.emf          the zig-zag polygon in an EMF's POLYGON16 record
"""
import os
import struct
import sys

from metafile_bitmaps import emf, wmf_record
from metafile_text import placeable_wmf

SIDE = 4000


def zigzag(corners):
    return [(i * SIDE // corners, 0 if i % 2 == 0 else SIDE - 1) for i in range(corners)]


def paint_wmf(records):
    """A black pen and a red brush (objects 0 and 1), then the records, on the page."""
    setup = [
        wmf_record(0x020B, struct.pack("<hh", 0, 0)),          # SETWINDOWORG
        wmf_record(0x020C, struct.pack("<hh", SIDE, SIDE)),    # SETWINDOWEXT
        wmf_record(0x02FA, struct.pack("<HhhI", 0, 1, 0, 0)),  # CREATEPENINDIRECT
        wmf_record(0x012D, struct.pack("<H", 0)),
        wmf_record(0x02FC, struct.pack("<HIH", 0, 0xFF, 0)),   # CREATEBRUSHINDIRECT
        wmf_record(0x012D, struct.pack("<H", 1)),
    ]
    return placeable_wmf(setup + records, SIDE, SIDE, 2)


def wmf_polygon(points):
    flat = [c for p in points for c in p]
    return wmf_record(0x0324, struct.pack("<H%dh" % len(flat), len(points), *flat))


def box(function):
    return wmf_record(function, struct.pack("<hhhh", SIDE - 1, SIDE - 1, 0, 0))


def emf_polygon(points):
    flat = [c for p in points for c in p]
    payload = struct.pack("<4iI", 0, 0, SIDE - 1, SIDE - 1, len(points))
    payload += struct.pack("<%dh" % len(flat), *flat)
    payload += b"\0" * (-len(payload) % 4)
    return struct.pack("<II", 86, 8 + len(payload)) + payload


def emf_paint(records):
    setup = [
        struct.pack("<IIIIIII", 38, 28, 1, 0, 1, 0, 0),    # CREATEPEN, black, one pixel wide
        struct.pack("<III", 37, 12, 1),                   # SELECTOBJECT
        struct.pack("<IIIIII", 39, 24, 2, 0, 0xFF, 0),    # CREATEBRUSHINDIRECT, red
        struct.pack("<III", 37, 12, 2),
    ]
    data = bytearray(emf(setup + records, SIDE, SIDE))
    struct.pack_into("<H", data, 56, 3)  # nHandles: the two objects and the reserved 0
    return bytes(data)


def main():
    folder = sys.argv[1]
    files = {
        "zigzag_500.wmf": paint_wmf([wmf_polygon(zigzag(500))]),
        "rectangles_7000.wmf": paint_wmf([box(0x041B)] * 7000),
        "ellipses_3000.wmf": paint_wmf([box(0x0418)] * 3000),
        "zigzag_500.emf": emf_paint([emf_polygon(zigzag(500))]),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
