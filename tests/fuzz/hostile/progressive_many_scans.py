#!/usr/bin/env python3
"""Makes a progressive JPEG that repeats its last AC refinement scan many times.

    progressive_many_scans.py OUTPUT [SIDE [SCANS]]

A blank SIDE x SIDE grey picture (default 4000) is coded by cjpeg with three scans (DC, AC first
pass, AC refinement); the refinement scan, a few dozen bytes of end-of-band runs, is then
repeated until the file has SCANS scans (default 1000). Each repeat makes a decoder pass over
every block of the picture again, so the small file costs seconds of decoding unless the
reader bounds the work.
"""
import os
import subprocess
import sys
import tempfile


def segments(data):
    """Splits a JPEG into (marker, bytes) pieces; a scan's piece holds its entropy-coded data."""
    pieces = []
    at = 2  # after SOI
    while at < len(data):
        assert data[at] == 0xFF, "marker expected at %d" % at
        marker = data[at + 1]
        if marker == 0xD9:  # EOI
            pieces.append((marker, data[at:at + 2]))
            break
        length = int.from_bytes(data[at + 2:at + 4], "big")
        end = at + 2 + length
        if marker == 0xDA:  # SOS: the coded data runs to the next marker other than a stuffed byte
            while not (data[end] == 0xFF and data[end + 1] not in (0x00,) and
                       not 0xD0 <= data[end + 1] <= 0xD7):
                end += 1
        pieces.append((marker, data[at:end]))
        at = end
    return pieces


def main():
    output = sys.argv[1]
    side = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    scans = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    with tempfile.TemporaryDirectory() as work:
        pgm = os.path.join(work, "blank.pgm")
        with open(pgm, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (side, side) + bytes([128]) * (side * side))
        script = os.path.join(work, "scans.txt")
        with open(script, "w") as f:
            f.write("0: 0 0 0 0;\n0: 1 63 0 1;\n0: 1 63 1 0;\n")
        coded = os.path.join(work, "coded.jpg")
        subprocess.run(["cjpeg", "-scans", script, "-outfile", coded, pgm], check=True)
        with open(coded, "rb") as f:
            data = f.read()
    pieces = segments(data)
    sos = [i for i, (marker, _) in enumerate(pieces) if marker == 0xDA]
    refinement = pieces[sos[-1]][1]
    body = b"".join(piece for _, piece in pieces[:-1])
    with open(output, "wb") as f:
        f.write(b"\xFF\xD8" + body + refinement * (scans - len(sos)) + b"\xFF\xD9")


if __name__ == "__main__":
    main()
