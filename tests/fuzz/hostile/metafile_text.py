#!/usr/bin/env python3
"""Writes small metafiles whose text or font name holds SVG markup that, written into the
converters' SVG as it is, adds an image of a file of the user's to the drawing.

    metafile_text.py FOLDER [FILE]

FILE (default /etc/hostname) is the file the markup names.

text_adds_image.wmf        a TEXTOUT record whose text closes the text element and opens an
                           image element
text_adds_image.emf        the same text in an EXTTEXTOUTW record, ending libemf2svg's CDATA
                           section first
ansi_text_adds_image.emf   the same in an EXTTEXTOUTA record
font_adds_image.emf        a font whose face name closes the font-family attribute and the text
                           element's tag
"""
import os
import struct
import sys

from metafile_bitmaps import emf, wmf_record


def placeable_wmf(records, width, height, objects):
    body = b"".join(records) + wmf_record(0x0000, b"")
    largest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, objects, largest, 0)
    words = struct.pack("<IhhhhhH", 0x9AC6CDD7, 0, 0, 0, width, height, 96)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", words):
        checksum ^= word
    return words + struct.pack("<IH", 0, checksum) + header + body


def even(data):
    return data + b"\0" * (len(data) % 2)


def text_wmf(text):
    logfont = struct.pack("<hhhhh8B", -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + b"Arial\0"
    records = [
        wmf_record(0x020B, struct.pack("<hh", 0, 0)),      # SETWINDOWORG
        wmf_record(0x020C, struct.pack("<hh", 64, 96)),    # SETWINDOWEXT
        wmf_record(0x02FB, even(logfont)),                 # CREATEFONTINDIRECT
        wmf_record(0x012D, struct.pack("<H", 0)),          # SELECTOBJECT
        wmf_record(0x0521, struct.pack("<H", len(text)) + even(text) + struct.pack("<hh", 40, 2)),
    ]
    return placeable_wmf(records, 96, 64, 1)


def text_emf(records):
    data = bytearray(emf(records, 96, 64))
    struct.pack_into("<H", data, 56, 2)  # nHandles: the font and the reserved 0
    return bytes(data)


def emf_font(face):
    name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
    payload = struct.pack("<Iiiiii8B", 1, -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + name
    return (struct.pack("<II", 82, 8 + len(payload)) + payload +
            struct.pack("<III", 37, 12, 1))  # SELECTOBJECT


def emf_text(record_type, chars, count):
    chars += b"\0" * (-len(chars) % 4)
    fixed = 76
    payload = struct.pack("<4iIff", 2, 40, 2 + 8 * count, 56, 1, 1.0, 1.0)
    payload += struct.pack("<iiIII4iI", 2, 40, count, fixed, 0, 0, 0, -1, -1, fixed + len(chars))
    payload += chars + struct.pack("<%dI" % count, *([8] * count))
    return struct.pack("<II", record_type, 8 + len(payload)) + payload


def main():
    folder = sys.argv[1]
    target = sys.argv[2] if len(sys.argv) > 2 else "/etc/hostname"
    image = '<image x="0" y="0" width="96" height="64" xlink:href="%s"/>' % target
    text = "</text>" + image + "<text>"
    cdata = "]]></text>" + image + "<text><![CDATA["
    face = '"/>' + '<image href="%s"/>' % target[:12]
    files = {
        "text_adds_image.wmf": text_wmf(text.encode("latin-1")),
        "text_adds_image.emf": text_emf([emf_font("Arial"),
                                         emf_text(84, cdata.encode("utf-16-le"), len(cdata))]),
        "ansi_text_adds_image.emf": text_emf([emf_font("Arial"),
                                              emf_text(83, cdata.encode("latin-1"), len(cdata))]),
        "font_adds_image.emf": text_emf([emf_font(face), emf_text(84, "Hi".encode("utf-16-le"), 2)]),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
