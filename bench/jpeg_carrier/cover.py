"""The cover and the payloads: a 12-megapixel JPEG as a camera writes it, and random files.

The cover is the centre 4000 x 3000 of a 4224 x 3168 phone-camera photograph that Debian's
lomiri-wallpapers-16.04 ships, at its own resolution (no scaling, so its noise and detail stay
as the camera made them), saved by Pillow at quality 92 with 4:2:0 sampling. The crop starts
84 rows down, which is not a multiple of 8: the new blocks do not line up with the original's,
so the cover is not an aligned recompression of it.
"""
import os

import numpy as np
from PIL import Image

PACKAGE = "lomiri-wallpapers-16.04"
SOURCE = "/usr/share/backgrounds/Dragonfly_by_Bolly.jpg"
WIDTH, HEIGHT = 4000, 3000
QUALITY = 92
SUBSAMPLING_420 = 2  # Pillow's code for 4:2:0


def make_cover(path):
    """Writes the cover at path unless it is there already; returns path."""
    if os.path.exists(path):
        return path
    if not os.path.exists(SOURCE):
        raise SystemExit(f"{SOURCE} is missing; install {PACKAGE} (bash scripts/setup --bench)")
    with Image.open(SOURCE) as image:
        pixels = image.convert("RGB")
    left = (pixels.width - WIDTH) // 2
    top = (pixels.height - HEIGHT) // 2
    cropped = pixels.crop((left, top, left + WIDTH, top + HEIGHT))
    part = path + ".part"
    cropped.save(part, format="JPEG", quality=QUALITY, subsampling=SUBSAMPLING_420)
    os.replace(part, path)
    return path


def make_payload(path, size):
    """Writes size random bytes at path, the same on every run; returns path."""
    if not os.path.exists(path) or os.path.getsize(path) != size:
        with open(path, "wb") as file:
            file.write(np.random.default_rng(size).bytes(size))
    return path


def cut_payload(source, path, size):
    """The first size bytes of source, written at path: a smaller file of the same kind, for when
    a tool cannot carry the whole payload."""
    with open(source, "rb") as file:
        data = file.read(size)
    with open(path, "wb") as file:
        file.write(data)
    return path
