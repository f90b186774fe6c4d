"""Makes the cover pictures: 512 x 512 colour PNGs cut from camera photographs that Debian ships
as desktop wallpapers, the same on every Debian 12 machine with those packages installed.

Each photograph is cropped and shrunk by averaging f x f blocks (f = 2 to 4), which takes the
JPEG block traces of the originals away. A few more covers are overexposed or underexposed
crops, so that the set holds large clipped areas (pure 255 or 0) as real photographs sometimes
have them and these ones mostly do not.
"""
import os

import numpy as np
from PIL import Image

SIZE = 512

LOMIRI_16 = ("lomiri-wallpapers-16.04", "/usr/share/backgrounds")
LOMIRI_20 = ("lomiri-wallpapers-20.04", "/usr/share/backgrounds")
MATE = ("mate-backgrounds", "/usr/share/backgrounds/mate/nature")
PLASMA = ("plasma-workspace-wallpapers", "/usr/share/wallpapers")

# Only the photographs: these packages also hold renders and drawings, left out.
PHOTOGRAPHS = [
    (LOMIRI_16, name + ".jpg") for name in (
        "Bridge_by_Sander_Klootwijk", "Dragonfly_by_Bolly", "Picture_0B_by_freespace",
        "Picture_1A_by_freespace", "Wine_by_Jakkub_Mede", "aitzgorri_by_Aitzol_Berasategi",
        "analogpattern_by_Peter_Nerlich", "free_by_Peter_Nerlich",
        "friends_by_Aitzol_Berasategi", "greentock_by_Peter_Nerlich",
        "life_by_Aitzol_Berasategi", "picosdeeuropa_by_Aitzol_Berasategi",
        "seeding_by_Clements_Engelhardt", "sunset_by_Aitzol_Berasategi")
] + [(LOMIRI_20, "Kleiber_by_Lukas_Baubkus.jpg")] + [
    (MATE, name + ".jpg") for name in (
        "Aqua", "Blinds", "Dune", "FreshFlower", "Garden", "GreenMeadow", "LadyBird",
        "RainDrops", "Storm", "TwoWings", "Wood", "YellowFlower")
] + [
    (PLASMA, name + "/contents/images/2560x1600.jpg") for name in (
        "BytheWater", "ColdRipple", "ColorfulCups", "DarkestHour", "EveningGlow", "FallenLeaf",
        "Kite", "OneStandsOut", "Path", "summer_1am")
]

# Clipped covers: (photograph, where the crop sits (0 top or left, 1 bottom or right), what to
# clip, the fraction of samples to clip). Shrunk by 2 from a larger area than the plain cover of
# the same photograph, so the two share no pixels one to one.
CLIPPED = [
    ((LOMIRI_16, "Bridge_by_Sander_Klootwijk.jpg"), (0.2, 0.0), "bright", 0.30),
    ((LOMIRI_16, "picosdeeuropa_by_Aitzol_Berasategi.jpg"), (0.6, 0.0), "bright", 0.25),
    ((LOMIRI_16, "sunset_by_Aitzol_Berasategi.jpg"), (0.5, 0.3), "both", 0.20),
    ((PLASMA, "Kite/contents/images/2560x1600.jpg"), (0.0, 0.0), "bright", 0.35),
    ((PLASMA, "Path/contents/images/2560x1600.jpg"), (1.0, 1.0), "dark", 0.25),
    ((PLASMA, "EveningGlow/contents/images/2560x1600.jpg"), (0.0, 1.0), "both", 0.20),
]


def source_path(source):
    (_, folder), name = source
    return os.path.join(folder, name)


def cover_name(source, suffix=""):
    stem = os.path.basename(source[1]) if source[0] is not PLASMA else source[1].split("/")[0]
    return os.path.splitext(stem)[0] + suffix + ".png"


def _crop(path, span, anchor):
    """A span x span crop at anchor, as floats."""
    with Image.open(path) as image:
        pixels = np.asarray(image.convert("RGB"), dtype=np.float64)
    height, width = pixels.shape[:2]
    if min(height, width) < span:
        raise ValueError(f"{path} is smaller than {span} x {span}")
    top = round((height - span) * anchor[1])
    left = round((width - span) * anchor[0])
    return pixels[top:top + span, left:left + span]


def _shrink(pixels, factor):
    """The SIZE x SIZE averages of factor x factor blocks."""
    return pixels.reshape(SIZE, factor, SIZE, factor, 3).mean(axis=(1, 3))


def _largest_factor(path):
    with Image.open(path) as image:
        return max(2, min(4, min(image.size) // SIZE))


def _clip(pixels, kind, fraction):
    """Exposure changed so that about fraction of the samples end at 255 (bright), at 0 (dark),
    or half of it each (both). Done on the full-size 8-bit samples, as a camera would, so that
    the gaps the gain leaves in their histogram are averaged away by the shrinking."""
    if kind == "bright":
        white = np.quantile(pixels, 1 - fraction)
        scaled = pixels * (255 / white)
    elif kind == "dark":
        black = np.quantile(pixels, fraction)
        scaled = (pixels - black) * (255 / (255 - black))
    else:
        black, white = np.quantile(pixels, [fraction / 2, 1 - fraction / 2])
        scaled = (pixels - black) * (255 / (white - black))
    return np.clip(np.floor(scaled + 0.5), 0, 255)


def _save(pixels, path):
    rounded = np.clip(np.floor(pixels + 0.5), 0, 255).astype(np.uint8)
    Image.fromarray(rounded, "RGB").save(path, format="PNG")


def check_sources():
    """The packages whose photographs are missing, with no duplicates."""
    sources = PHOTOGRAPHS + [c[0] for c in CLIPPED]
    return sorted({s[0][0] for s in sources if not os.path.exists(source_path(s))})


def make_covers(folder):
    """Writes every cover into folder (those already there are kept); returns their paths."""
    os.makedirs(folder, exist_ok=True)
    jobs = [(cover_name(s), s, None) for s in PHOTOGRAPHS]
    jobs += [(cover_name(c[0], "_clipped"), c[0], c[1:]) for c in CLIPPED]
    paths = []
    for name, source, clipping in jobs:
        path = os.path.join(folder, name)
        paths.append(path)
        if os.path.exists(path):
            continue
        if clipping is None:
            factor = _largest_factor(source_path(source))
            pixels = _shrink(_crop(source_path(source), SIZE * factor, (0.5, 0.5)), factor)
        else:
            anchor, kind, fraction = clipping
            crop = _crop(source_path(source), SIZE * 2, anchor)
            pixels = _shrink(_clip(crop, kind, fraction), 2)
        _save(pixels, path + ".part")
        os.replace(path + ".part", path)
    return paths
