#!/usr/bin/env python3
"""Writes files under 100 KB that are mostly comments, unknown chunks or padding around a few
kilobytes of picture data claiming a picture of hundreds of megapixels.

    padded_pictures.py FOLDER

progressive_20000_comments.jpg  a blank 20000 x 20000 progressive JPEG of one AC scan coded as
                                end-of-band runs, padded with COM segments to 97 KB
g4_20000_padded.tif             a blank 20000 x 20000 CCITT G4 TIFF (one bit a row), padded
                                after its strip to 97 KB
lossless_16383_unknown_chunk.webp  a lossless WebP whose header claims 16383 x 16383, with an
                                unknown chunk of 97 KB
two_bit_20000_text.png          a blank 2-bit 20000 x 20000 PNG whose IDAT holds a few rows,
                                padded with a tEXt chunk to 97 KB
"""
import os
import struct
import sys
import zlib

FILE_BYTES = 97 * 1024


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = self.acc << 1 | (value >> i & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)  # a coded 0xFF is followed by a zero
                self.acc = 0
                self.count = 0

    def flush(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def progressive_jpeg(side):
    """One grey component and one AC scan (coefficients 1 to 63) of EOB14 runs: every block
    decodes blank without a DC scan."""
    blocks = ((side + 7) // 8) ** 2
    quant = segment(0xDB, bytes([0]) + bytes([1] * 64))
    frame = segment(0xC2, struct.pack(">BHHB", 8, side, side, 1) + bytes([1, 0x11, 0]))
    # An AC table (class 1, id 0) with one code of one bit: EOB14, a run of 2^14 + 14 bits.
    table = segment(0xC4, bytes([0x10]) + bytes([1] + [0] * 15) + bytes([0xE0]))
    scan = segment(0xDA, bytes([1, 1, 0x00, 1, 63, 0]))
    bits = Bits()
    left = blocks
    while left > 0:
        run = min(left, 32767)
        if run < 16384:  # the last run: as many blocks as are left, EOB14 cannot say fewer
            run = 16384
        bits.put(0, 1)
        bits.put(run - 16384, 14)
        left -= run
    body = quant + frame + table + scan + bits.flush()
    padding = b""
    while 4 + len(body) + len(padding) + 2 + 4 <= FILE_BYTES:
        length = min(0xFFFF, FILE_BYTES - 4 - len(body) - len(padding) - 2)
        padding += segment(0xFE, b"x" * (length - 2))
    return b"\xFF\xD8" + padding + body + b"\xFF\xD9"


def g4_tiff(side):
    strip = b"\xFF" * (side // 8)  # a one-bit "vertical 0" code for every blank row
    tags = [(256, 4, side), (257, 4, side), (258, 3, 1), (259, 3, 4), (262, 3, 0),
            (273, 4, 0), (277, 3, 1), (278, 4, side), (279, 4, len(strip))]
    ifd_bytes = 2 + 12 * len(tags) + 4
    strip_at = 8 + ifd_bytes
    ifd = struct.pack("<H", len(tags))
    for tag, kind, value in tags:
        if tag == 273:
            value = strip_at
        ifd += struct.pack("<HHII", tag, kind, 1, value) if kind == 4 else \
            struct.pack("<HHIHH", tag, kind, 1, value, 0)
    data = b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + strip
    return data + bytes(FILE_BYTES - len(data))


def lossless_webp(side, fixture):
    with open(fixture, "rb") as f:
        webp = bytearray(f.read())
    assert webp[12:16] == b"VP8L"
    flags = struct.unpack_from("<I", webp, 21)[0] & 0xF0000000
    struct.pack_into("<I", webp, 21, (side - 1) | (side - 1) << 14 | flags)
    length = (FILE_BYTES - len(webp) - 8) & ~1
    webp += b"PADD" + struct.pack("<I", length) + bytes(length)
    struct.pack_into("<I", webp, 4, len(webp) - 8)
    return bytes(webp)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def two_bit_png(side):
    header = png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 2, 0, 0, 0, 0))
    rows = zlib.compress(bytes((1 + side // 4) * 64), 9)  # the first 64 rows only
    data = png_chunk(b"IDAT", rows)
    end = png_chunk(b"IEND", b"")
    text_bytes = FILE_BYTES - 8 - len(header) - len(data) - len(end) - 12
    text = png_chunk(b"tEXt", b"Comment\0" + b"x" * (text_bytes - 8))
    return b"\x89PNG\r\n\x1a\n" + header + text + data + end


def main():
    folder = sys.argv[1]
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                           "pictures", "webp_lossless.webp")
    files = {
        "progressive_20000_comments.jpg": progressive_jpeg(20000),
        "g4_20000_padded.tif": g4_tiff(20000),
        "lossless_16383_unknown_chunk.webp": lossless_webp(16383, fixture),
        "two_bit_20000_text.png": two_bit_png(20000),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
