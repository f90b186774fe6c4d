#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_picture_webp: the WebP fixtures and damaged variants of them.

    make_webp_corpus.py [FOLDER]     (default: corpus/picture_webp beside this script)

webp_lossless.webp, webp_lossless_alpha.webp, webp_lossy.webp
                            copies of tests/data/pictures/ (made by make_rasters.py there)
extended_icc.webp           the lossless picture in the extended layout (VP8X) with an ICCP
                            chunk of 64 bytes before it, as files with a colour profile are
                            laid out
icc_past_end.webp           the same, its ICCP chunk claiming more bytes than the file holds
riff_past_end.webp          the lossless picture whose RIFF size claims 1000 bytes more
claims_16384.webp           the lossless picture whose header claims 16384 x 16384 pixels
cut_in_half.webp            the first half of the picture with alpha
"""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "..", "data", "pictures")
FIXTURES = ("webp_lossless.webp", "webp_lossless_alpha.webp", "webp_lossy.webp")


def read(name):
    with open(os.path.join(PICTURES, name), "rb") as f:
        return f.read()


def chunk(fourcc, payload):
    padding = b"\0" * (len(payload) % 2)
    return fourcc + struct.pack("<I", len(payload)) + payload + padding


def riff(body):
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body


def vp8l_size(webp):
    """Width and height of a simple lossless file (RIFF, WEBP, VP8L at byte 12)."""
    assert webp[12:16] == b"VP8L" and webp[20] == 0x2F
    bits = struct.unpack("<I", webp[21:25])[0]
    return (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1


def extended(webp, icc_chunk):
    width, height = vp8l_size(webp)
    flags = 0x20  # ICC profile present
    vp8x = struct.pack("<B3x", flags) + struct.pack("<I", width - 1)[:3] + \
        struct.pack("<I", height - 1)[:3]
    return riff(chunk(b"VP8X", vp8x) + icc_chunk + webp[12:])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "picture_webp")
    os.makedirs(folder, exist_ok=True)
    for name in FIXTURES:
        shutil.copyfile(os.path.join(PICTURES, name), os.path.join(folder, name))

    lossless = read("webp_lossless.webp")
    profile = bytes(range(64))
    damaged = {}
    damaged["extended_icc.webp"] = extended(lossless, chunk(b"ICCP", profile))
    damaged["icc_past_end.webp"] = extended(
        lossless, b"ICCP" + struct.pack("<I", 1 << 20) + profile)

    past_end = bytearray(lossless)
    struct.pack_into("<I", past_end, 4, len(lossless) - 8 + 1000)
    damaged["riff_past_end.webp"] = bytes(past_end)

    huge = bytearray(lossless)
    bits = struct.unpack_from("<I", huge, 21)[0]
    struct.pack_into("<I", huge, 21, (bits & ~0x0FFFFFFF) | 16383 | 16383 << 14)
    damaged["claims_16384.webp"] = bytes(huge)

    alpha = read("webp_lossless_alpha.webp")
    damaged["cut_in_half.webp"] = alpha[: len(alpha) // 2]

    for name, data in damaged.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
