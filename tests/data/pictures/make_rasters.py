#!/usr/bin/env python3
"""Writes the raster picture fixtures of this folder from five small patterns.

The tests compute the same patterns (tests/picture/fixture_patterns.cpp) and compare every
loaded fixture with its pattern, exactly or within a mean difference for JPEG and lossy WebP;
fixtures.txt lists which fixture holds which pattern.

Most files are written by ImageMagick's convert (apt-get install imagemagick), which writes BMP
with core, info and V5 headers, JPEG, TIFF, PNG and WebP the way common programs do. The few BMP
kinds it does not write (rows stored from the top, 32 bits without alpha, 8-bit indexes without
compression, RLE4, and 16 bits without bit fields, which its BMP3 writer gets wrong by leaving
out the masks) are written here following the published BMP layout.

Run from this folder: python3 make_rasters.py
"""
import os
import struct
import subprocess
import tempfile

CONVERT = "convert"


def rich(x, y):
    return ((6 * x + y) & 255, (11 * y + x) & 255, (x * y + 40) & 255)


def rich_alpha(x, y):
    return 0 if (x + y) % 5 == 0 else 255


def rich_half_alpha(x, y):
    return 128 if (x + y) % 5 == 0 else 255


EIGHT_COLOURS = [(255 * (i & 1), 255 * ((i >> 1) & 1), 255 * ((i >> 2) & 1)) for i in range(8)]


def eight_index(x, y):
    return ((x // 5) + (y // 4)) % 8


def eight(x, y):
    return EIGHT_COLOURS[eight_index(x, y)]


def mono(x, y):
    return (255, 255, 255) if ((x // 3) + (y // 2)) % 2 == 0 else (0, 0, 0)


def smooth(x, y):
    return (3 * x, 4 * y, 200 - x - y)


def grey(x, y):
    v = 2 * x + 2 * y
    return (v, v, v)


SMALL = (37, 23)  # odd width: rows need padding in BMP
PHOTO = (64, 48)


def write_ppm(path, size, pattern):
    w, h = size
    pixels = bytes(c for y in range(h) for x in range(w) for c in pattern(x, y))
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + pixels)


def write_pam_alpha(path, size, pattern, alpha):
    w, h = size
    pixels = bytes(c for y in range(h) for x in range(w) for c in pattern(x, y) + (alpha(x, y),))
    header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h)
    with open(path, "wb") as f:
        f.write(header.encode() + pixels)


def convert(source, target, *options):
    # No time stamps in PNG files, so running the script again gives the same bytes.
    quiet = ["-define", "png:exclude-chunks=date,time"] if target.endswith(".png") else []
    subprocess.run([CONVERT, source, *options, *quiet, target], check=True)


# --- BMP kinds written directly -----------------------------------------------------------

def bmp_file(width, height, bpp, pixel_data, palette=b"", compression=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(pixel_data),
                       2835, 2835, len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixel_data), 0, 0, offset)
    return header + info + palette + pixel_data


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bmp_rows(size, encode_row, top_down=False):
    w, h = size
    rows = range(h) if top_down else range(h - 1, -1, -1)
    return b"".join(padded(encode_row(y)) for y in rows)


def eight_palette():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in EIGHT_COLOURS)


def write_direct_bmps():
    w, h = SMALL

    def bgr(y):
        return b"".join(bytes(reversed(rich(x, y))) for x in range(w))

    def bgrx(y):  # the fourth byte is junk on purpose: readers must ignore it
        return b"".join(bytes(reversed(rich(x, y))) + b"\x7f" for x in range(w))

    def index8(y):
        return bytes(eight_index(x, y) for x in range(w))

    def rgb555(y):
        return b"".join(struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
                        for r, g, b in (eight(x, y) for x in range(w)))

    with open("bmp_v3_24_topdown.bmp", "wb") as f:
        f.write(bmp_file(w, -h, 24, bmp_rows(SMALL, bgr, top_down=True)))
    with open("bmp_v3_32.bmp", "wb") as f:
        f.write(bmp_file(w, h, 32, bmp_rows(SMALL, bgrx)))
    with open("bmp_v3_8.bmp", "wb") as f:
        f.write(bmp_file(w, h, 8, bmp_rows(SMALL, index8), eight_palette()))
    with open("bmp_v3_16.bmp", "wb") as f:
        f.write(bmp_file(w, h, 16, bmp_rows(SMALL, rgb555)))

    # RLE4: runs of equal indexes (two indexes a byte, alternating), 0,0 after each row and
    # 0,1 at the end.
    data = bytearray()
    for y in range(h - 1, -1, -1):
        x = 0
        while x < w:
            i = eight_index(x, y)
            run = 1
            while x + run < w and eight_index(x + run, y) == i and run < 255:
                run += 1
            data += bytes([run, i << 4 | i])
            x += run
        data += b"\0\0"
    data[-2:] = b"\0\1"
    with open("bmp_v3_rle4.bmp", "wb") as f:
        f.write(bmp_file(w, h, 4, bytes(data), eight_palette(), compression=2))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        src = {name: os.path.join(tmp, name) for name in
               ("rich.ppm", "rich_alpha.pam", "rich_half_alpha.pam", "eight.ppm", "mono.ppm",
                "smooth.ppm", "grey.ppm")}
        write_ppm(src["rich.ppm"], SMALL, rich)
        write_pam_alpha(src["rich_alpha.pam"], SMALL, rich, rich_alpha)
        write_pam_alpha(src["rich_half_alpha.pam"], SMALL, rich, rich_half_alpha)
        write_ppm(src["eight.ppm"], SMALL, eight)
        write_ppm(src["mono.ppm"], SMALL, mono)
        write_ppm(src["smooth.ppm"], PHOTO, smooth)
        write_ppm(src["grey.ppm"], PHOTO, grey)
        r, ra, e, m = src["rich.ppm"], src["rich_alpha.pam"], src["eight.ppm"], src["mono.ppm"]
        s, g = src["smooth.ppm"], src["grey.ppm"]

        # BMP: OS/2 core header (BMP2), info header (BMP3), V5 header (BMP).
        convert(r, "BMP2:bmp_core_24.bmp")
        convert(e, "BMP2:bmp_core_4.bmp", "-type", "Palette")
        convert(r, "BMP3:bmp_v3_24.bmp")
        convert(e, "BMP3:bmp_v3_4.bmp", "-type", "Palette")
        convert(m, "BMP3:bmp_v3_1.bmp", "-type", "Bilevel")
        convert(e, "BMP3:bmp_v3_rle8.bmp", "-type", "Palette", "-compress", "RLE")
        convert(r, "BMP:bmp_v5_24.bmp")
        convert(e, "BMP:bmp_v5_16.bmp", "-define", "bmp:subtype=RGB565")
        convert(ra, "BMP:bmp_v5_32_alpha.bmp")
        write_direct_bmps()

        # JPEG: baseline and progressive colour, greyscale, CMYK.
        convert(s, "jpeg_baseline.jpg", "-quality", "92")
        convert(s, "jpeg_progressive.jpeg", "-quality", "92", "-interlace", "JPEG")
        convert(g, "jpeg_grey.jpg", "-quality", "92", "-colorspace", "Gray")
        convert(s, "jpeg_cmyk.jpg", "-quality", "95", "-colorspace", "CMYK")

        # TIFF: plain, LZW, tiled Deflate, 16 bits a sample, alpha both ways, palette,
        # greyscale, bilevel, JPEG-compressed.
        convert(r, "tiff_none.tif", "-compress", "None")
        convert(r, "tiff_lzw.tiff", "-compress", "LZW")
        convert(r, "tiff_zip_tiled.tiff", "-compress", "Zip", "-define",
                "tiff:tile-geometry=16x16")
        convert(r, "tiff_16bit.tiff", "-depth", "16", "-compress", "None")
        convert(ra, "tiff_alpha_unassociated.tiff", "-define", "tiff:alpha=unassociated")
        convert(ra, "tiff_alpha_associated.tiff", "-define", "tiff:alpha=associated")
        convert(e, "tiff_palette.tiff", "-type", "Palette")
        convert(g, "tiff_grey.tif", "-colorspace", "Gray")
        convert(m, "tiff_bilevel.tif", "-type", "Bilevel", "-depth", "1")
        convert(s, "tiff_jpeg.tiff", "-compress", "JPEG", "-quality", "92")

        # PNG: RGB, palette, alpha, 16-bit greyscale.
        convert(r, "png_rgb.png")
        convert(e, "PNG8:png_palette.png")
        convert(ra, "PNG32:png_alpha.png")
        convert(g, "png_grey16.png", "-colorspace", "Gray", "-depth", "16", "-define",
                "png:bit-depth=16")

        # WebP: lossless RGB, lossless with alpha, lossy. The alpha is half, not 0: convert
        # lets libwebp replace the colours of wholly transparent pixels.
        convert(r, "webp_lossless.webp", "-define", "webp:lossless=true")
        convert(src["rich_half_alpha.pam"], "webp_lossless_alpha.webp", "-define",
                "webp:lossless=true")
        convert(s, "webp_lossy.webp", "-quality", "90")


if __name__ == "__main__":
    main()
