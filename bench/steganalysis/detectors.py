"""Steganalysis detectors, each turning an 8-bit colour picture (H x W x 3 uint8 array) into one
score. Every score is oriented so that a stego picture is expected to score higher.

The three LSB-replacement detectors estimate the fraction of samples carrying a payload bit and
work on each colour channel alone; their channel estimates are averaged. The HCF detectors aim at
+-1 embedding; the clipped-area count at what +-1 embedding must do inside saturated areas.
"""
import numpy as np


def _channels(picture):
    return [picture[:, :, c].astype(np.int64) for c in range(picture.shape[2])]


def _smaller_root(a, b, c):
    """The root of a*x^2 + b*x + c nearest zero; the real part when the roots are complex."""
    if abs(a) < 1e-12:
        return -c / b if abs(b) > 1e-12 else 0.0
    disc = b * b - 4 * a * c
    if disc < 0:
        return -b / (2 * a)
    roots = ((-b + np.sqrt(disc)) / (2 * a), (-b - np.sqrt(disc)) / (2 * a))
    return min(roots, key=abs)


# --- Sample pairs analysis (Dumitrescu, Wu, Wang 2003) -------------------------------------------

def _spa_counts(u, v):
    """Per m = |u//2 - v//2|: the pairs whose smaller-half sample is odd and larger even (X of
    difference 2m-1), the reverse (Y of difference 2m+1), and the rest (D of difference 2m); for
    m = 0, pairs of equal samples are D and unequal ones Y."""
    hu, hv = u >> 1, v >> 1
    m = np.abs(hu - hv)
    lo_lsb = np.where(hu < hv, u, v) & 1
    hi_lsb = np.where(hu < hv, v, u) & 1
    x = (m > 0) & (lo_lsb == 1) & (hi_lsb == 0)
    y = np.where(m > 0, (lo_lsb == 0) & (hi_lsb == 1), u != v)
    size = 128
    c = np.bincount(m, minlength=size).astype(float)
    xs = np.bincount(m, weights=x, minlength=size)
    ys = np.bincount(m, weights=y, minlength=size)
    return c, xs, ys, c - xs - ys


def _spa_balance(q, c, x, y, d):
    """(1-2q)^2 times (sum of Y_{2m+1} - sum of X_{2m+1}) of the cover, m = 0..126, estimated from
    the stego counts when each sample was flipped with probability q. Quadratic in q."""
    s = 1 - 2 * q
    flip = 2 * q * (1 - q)
    d_cover = d - flip * c  # times s^2
    delta = (y - x) * s  # times s^2, m >= 1
    y_cover = (c * s * s - d_cover + delta) / 2
    x_cover = (c * s * s - d_cover - delta) / 2
    y_cover[0] = c[0] * s * s - d_cover[0]
    return y_cover[:127].sum() - x_cover[1:128].sum()


def _spa_channel(channel):
    pairs = [(channel[:, :-1].ravel(), channel[:, 1:].ravel()),
             (channel[:-1, :].ravel(), channel[1:, :].ravel())]
    counts = [_spa_counts(u, v) for u, v in pairs]
    c, x, y, d = (sum(parts) for parts in zip(*counts))
    g0, g1, g2 = (_spa_balance(q, c, x, y, d) for q in (0.0, 0.25, 0.5))
    # The quadratic through the three points, in q.
    a = 8 * (g0 - 2 * g1 + g2)
    b = -6 * g0 + 8 * g1 - 2 * g2
    return 2 * _smaller_root(a, b, g0)


def sample_pairs(picture):
    """Estimated payload rate (bits per sample) by sample pairs analysis, over horizontally and
    vertically adjacent pairs."""
    return float(np.mean([_spa_channel(ch) for ch in _channels(picture)]))


# --- RS analysis (Fridrich, Goljan, Du 2001) -----------------------------------------------------

_MASK = np.array([0, 1, 1, 0], dtype=bool)


def _flip_positive(values):
    return values ^ 1


def _flip_negative(values):
    return np.where(values & 1, values + 1, values - 1)


def _regular_singular(groups):
    """Fractions of regular and singular groups under the mask M and under -M."""
    smooth = np.abs(np.diff(groups, axis=1)).sum(axis=1)
    result = []
    for flip in (_flip_positive, _flip_negative):
        flipped = groups.copy()
        flipped[:, _MASK] = flip(groups[:, _MASK])
        changed = np.abs(np.diff(flipped, axis=1)).sum(axis=1)
        result.append(((changed > smooth).mean(), (changed < smooth).mean()))
    return result


def _rs_channel(channel):
    width = channel.shape[1] // 4 * 4
    groups = channel[:, :width].reshape(-1, 4)
    (rm, sm), (rnm, snm) = _regular_singular(groups)
    (rm1, sm1), (rnm1, snm1) = _regular_singular(groups ^ 1)
    d0, d1 = rm - sm, rm1 - sm1
    dn0, dn1 = rnm - snm, rnm1 - snm1
    x = _smaller_root(2 * (d1 + d0), dn0 - dn1 - d1 - 3 * d0, d0 - dn0)
    return x / (x - 0.5) if abs(x - 0.5) > 1e-12 else 1.0


def rs_analysis(picture):
    """Estimated payload rate by RS analysis: groups of 4 horizontally adjacent samples, mask
    [0 1 1 0], smoothness as the sum of absolute neighbour differences."""
    return float(np.mean([_rs_channel(ch) for ch in _channels(picture)]))


# --- Weighted stego (Fridrich & Goljan 2004; Ker & Boehme 2008) ---------------------------------

def _ws_channel(channel):
    s = channel.astype(float)
    centre = s[1:-1, 1:-1]
    north, south = s[:-2, 1:-1], s[2:, 1:-1]
    west, east = s[1:-1, :-2], s[1:-1, 2:]
    corners = s[:-2, :-2] + s[:-2, 2:] + s[2:, :-2] + s[2:, 2:]
    # Ker and Boehme's predictor, better than the four-neighbour mean of the original.
    prediction = (2 * (north + south + west + east) - corners) / 4
    four = np.stack([north, south, west, east])
    weights = 1 / (5 + four.var(axis=0))  # moderated weights
    lsb_sign = np.where(channel[1:-1, 1:-1] & 1, 1.0, -1.0)  # s - s with its LSB flipped
    return 2 * float((weights * lsb_sign * (centre - prediction)).sum() / weights.sum())


def weighted_stego(picture):
    """Estimated payload rate by weighted stego analysis (no bias correction)."""
    return float(np.mean([_ws_channel(ch) for ch in _channels(picture)]))


# --- Calibrated HCF centre of mass (Ker 2005) ----------------------------------------------------

def _downsample(channel):
    h, w = channel.shape[0] // 2 * 2, channel.shape[1] // 2 * 2
    c = channel[:h, :w]
    return (c[0::2, 0::2] + c[0::2, 1::2] + c[1::2, 0::2] + c[1::2, 1::2]) // 4


def _hcf_com(channel):
    hcf = np.abs(np.fft.fft(np.bincount(channel.ravel(), minlength=256)))[:129]
    return (np.arange(129) * hcf).sum() / hcf.sum()


def _adjacency_hcf_com(channel):
    pairs = channel[:, :-1].ravel() * 256 + channel[:, 1:].ravel()
    histogram = np.bincount(pairs, minlength=256 * 256).reshape(256, 256).astype(float)
    hcf = np.abs(np.fft.fft2(histogram))[:129, :129]
    k = np.arange(129)
    return ((k[:, None] + k[None, :]) * hcf).sum() / hcf.sum()


def _calibrated(com, picture):
    """Minus the mean over channels of C(picture) / C(picture downsampled 2x2): +-1 embedding
    lowers the picture's centre of mass much more than the downsampled one's."""
    ratios = [com(ch) / com(_downsample(ch)) for ch in _channels(picture)]
    return -float(np.mean(ratios))


def hcf_com(picture):
    return _calibrated(_hcf_com, picture)


def adjacency_hcf_com(picture):
    return _calibrated(_adjacency_hcf_com, picture)


# --- Clipped-area count --------------------------------------------------------------------------

def _plateau_counts(channel, level, inner):
    """Interior samples whose 8 neighbours all equal level, and those of them that equal inner."""
    c = channel
    h, w = c.shape
    surrounded = np.ones((h - 2, w - 2), dtype=bool)
    for dy in (0, 1, 2):
        for dx in (0, 1, 2):
            if (dy, dx) != (1, 1):
                surrounded &= c[dy:dy + h - 2, dx:dx + w - 2] == level
    return int(surrounded.sum()), int((surrounded & (c[1:-1, 1:-1] == inner)).sum())


def clipped_count(picture):
    """Fraction of samples inside 255 (0) plateaus that are 254 (1). A +-1 change of a 255 can
    only go down, so +-1 embedding leaves isolated 254s in clipped skies where a camera leaves
    none. Counted over all channels together; 0 for a picture without plateaus."""
    plateau = odd = 0
    for ch in _channels(picture):
        for level, inner in ((255, 254), (0, 1)):
            size, found = _plateau_counts(ch, level, inner)
            plateau += size
            odd += found
    return odd / plateau if plateau else 0.0


def plateau_size(picture):
    """Fraction of samples inside 255 or 0 plateaus (for telling which covers have them)."""
    total = sum(_plateau_counts(ch, level, level)[0]
                for ch in _channels(picture) for level in (255, 0))
    return total / picture.size


DETECTORS = {
    "SPA": sample_pairs,
    "RS": rs_analysis,
    "WS": weighted_stego,
    "HCF-COM": hcf_com,
    "HCF-COM 2D": adjacency_hcf_com,
    "clipped": clipped_count,
}
