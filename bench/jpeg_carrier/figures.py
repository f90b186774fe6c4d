"""What is measured on a stego JPEG besides time: PSNR of the decoded pixels, the coefficient
comparison of lumvault-bench-jpeg-diff, and the fewest changes any binary code needs."""
import math
import re
import subprocess

import numpy as np
from PIL import Image

_DIFF_LINE = re.compile(r"^(?P<label>[^:]+):\s*(?P<value>.*)$")


def psnr(cover, stego):
    """PSNR in dB of stego's decoded RGB pixels against cover's, peak 255; inf when equal."""
    with Image.open(cover) as a, Image.open(stego) as b:
        x = np.asarray(a.convert("RGB"), dtype=np.float64)
        y = np.asarray(b.convert("RGB"), dtype=np.float64)
    if x.shape != y.shape:
        return float("nan")
    mse = np.mean((x - y) ** 2)
    return float("inf") if mse == 0 else 10 * math.log10(255.0 ** 2 / mse)


def coefficient_diff(tool, cover, stego, file_bytes):
    """The "label: value" lines of lumvault-bench-jpeg-diff as a dict; counts as ints. With the
    hidden file's size, the tool adds the least a sealed hide of it changes under UERD costs."""
    result = subprocess.run([tool, cover, stego, str(file_bytes)], check=True,
                            capture_output=True, text=True)
    lines = {}
    for line in result.stdout.splitlines():
        match = _DIFF_LINE.match(line)
        if match:
            value = match["value"]
            lines[match["label"]] = int(value) if value.isdigit() else value
    return lines


def binary_entropy(p):
    if p <= 0 or p >= 1:
        return 0.0
    return -p * math.log2(p) - (1 - p) * math.log2(1 - p)


def inverse_binary_entropy(h):
    """The p in [0, 1/2] with H(p) = h, by bisection (H rises on that half)."""
    if h >= 1:
        return 0.5
    low, high = 0.0, 0.5
    for _ in range(100):
        middle = (low + high) / 2
        if binary_entropy(middle) < h:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def fewest_changes(bits, positions):
    """n * Hinv(m / n): the fewest changes with which any binary code puts m bits into n
    positions (each position one bit, a change flipping it); None when m exceeds n."""
    if positions <= 0 or bits > positions:
        return None
    return positions * inverse_binary_entropy(bits / positions)
