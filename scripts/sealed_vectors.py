#!/usr/bin/env python3
"""Writes tests/data/sealed/vectors.txt: test vectors of the sealed container format.

A second implementation of docs/sealed-format.md, written from the document alone and calling
libsodium through ctypes, so the vectors check the program against the document rather than
against itself. Everything is fixed except the secret stream's 24-byte header, which libsodium
draws at random: a new run gives another Stream and LowBits, equally valid.

    python3 scripts/sealed_vectors.py [OUTPUT]                 writes every record anew
    python3 scripts/sealed_vectors.py --append-jpeg [OUTPUT]   replaces or adds only the jpeg
                                                               record, keeping the others
                                                               byte for byte
"""
import ctypes
import ctypes.util
import pathlib
import struct
import sys

sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
if sodium.sodium_init() < 0:
    sys.exit("libsodium does not start")

ULL = ctypes.c_ulonglong
OPSLIMIT = 3
MEMLIMIT = 256 * 1024 * 1024
ARGON2ID13 = 2
ROUNDS = 8
SALT_BITS = 128
SALT_POSITION_KEY = b"lumvault sealed salt positions 1"
CHUNK = 65536
ABYTES = 17
TAG_MESSAGE = 0
TAG_FINAL = 3


def chacha20_ietf_stream(length, key):
    out = ctypes.create_string_buffer(length)
    sodium.crypto_stream_chacha20_ietf(out, ULL(length), bytes(12), key)
    return out.raw


class Permutation:
    """The Feistel network with cycle walking over 0..domain-1."""

    def __init__(self, key, domain):
        assert domain >= 1
        self.domain = domain
        self.half = 1
        while 4 ** self.half < domain:
            self.half += 1
        self.mask = (1 << self.half) - 1
        words = ROUNDS << self.half
        stream = chacha20_ietf_stream(4 * words, key)
        self.table = struct.unpack("<%dI" % words, stream)

    def network(self, x):
        left, right = x >> self.half, x & self.mask
        for r in range(ROUNDS):
            f = self.table[(r << self.half) + right] & self.mask
            left, right = right, left ^ f
        return (left << self.half) | right

    def __call__(self, x):
        y = self.network(x)
        while y >= self.domain:
            y = self.network(y)
        return y


def salt_positions(samples):
    p = Permutation(SALT_POSITION_KEY, samples)
    return [p(j) for j in range(SALT_BITS)]


def derive_keys(password, salt):
    out = ctypes.create_string_buffer(64)
    assert sodium.crypto_pwhash(out, ULL(64), password, ULL(len(password)), salt, ULL(OPSLIMIT),
                                ctypes.c_size_t(MEMLIMIT), ctypes.c_int(ARGON2ID13)) == 0
    return out.raw[:32], out.raw[32:]


class DataPositions:
    def __init__(self, position_key, samples):
        salt = sorted(salt_positions(samples))
        self.before = [s - k for k, s in enumerate(salt)]
        self.permutation = Permutation(position_key, samples - SALT_BITS)

    def __call__(self, i):
        rank = self.permutation(i)
        return rank + sum(1 for b in self.before if b <= rank)


def info_message(name, size, seconds, nanoseconds, version=1):
    assert len(name) <= 255 and nanoseconds < 10**9
    return (bytes([version, len(name)]) + name + bytes(255 - len(name)) +
            struct.pack("<Qqi", size, seconds, nanoseconds))


# Version 2: the stream as the syndrome of the data positions' low bits.
HEIGHT = 7
RATE_GROUP = 32
RATE_BITS = 16
RATE_SAMPLES = RATE_GROUP * RATE_BITS
COLUMN_KEY = b"lumvault sealed trellis columns2"


def trellis_columns(width):
    return [0x41 | (b & 0x3E) for b in chacha20_ietf_stream(width, COLUMN_KEY)]


def segment_bits(width):
    return max(1, (1 << 20) // width)


def syndrome(y, columns):
    """The stream bits of one segment from its low bits y (section 8.3)."""
    width, state, bits = len(columns), 0, []
    for t in range(len(y) // width):
        for j in range(width):
            if y[t * width + j]:
                state ^= columns[j]
        bits.append(state & 1)
        state >>= 1
    return bits


def embed_segment(x, message, columns):
    """Low bits y of fewest changes from x whose syndrome is message: the Viterbi algorithm
    over the 2^7 states, every sample costing the same."""
    width, states, inf = len(columns), 1 << HEIGHT, float("inf")
    cost = [0.0] + [inf] * (states - 1)
    paths = []
    for t, bit in enumerate(message):
        rows = min(HEIGHT, len(message) - t)
        for j in range(width):
            col = columns[j] & ((1 << rows) - 1)
            flip0 = 1.0 if x[t * width + j] else 0.0
            flip1 = 1.0 - flip0
            new, path = [0.0] * states, [0] * states
            for s in range(states):
                a, b = cost[s] + flip0, cost[s ^ col] + flip1
                new[s], path[s] = (b, 1) if b < a else (a, 0)
            cost = new
            paths.append(path)
        cost = [cost[2 * s + bit] for s in range(states // 2)] + [inf] * (states // 2)
    state = min(range(states), key=lambda s: cost[s])
    assert cost[state] < inf
    y = [0] * len(x)
    for t in reversed(range(len(message))):
        rows = min(HEIGHT, len(message) - t)
        state = ((state << 1) | message[t]) & (states - 1)
        for j in reversed(range(width)):
            e = t * width + j
            y[e] = paths[e][state]
            if y[e]:
                state ^= columns[j] & ((1 << rows) - 1)
    return y


def adaptive_low_bits(low, salt_pos, salt, positions, stream):
    """Sets the salt and writes the stream by version 2 into the low bits of the samples."""
    for j, s in enumerate(salt_pos):
        low[s] = (salt[j // 8] >> (j % 8)) & 1
    m = 8 * len(stream)
    places = len(low) - SALT_BITS
    width = min(65535, (places - RATE_SAMPLES) // m)
    assert width >= 1
    for k in range(RATE_BITS):
        group = [positions(RATE_GROUP * k + t) for t in range(RATE_GROUP)]
        if sum(low[s] for s in group) % 2 != (width >> k) & 1:
            low[group[0]] ^= 1
    columns = trellis_columns(width)
    bits = [(stream[i // 8] >> (i % 8)) & 1 for i in range(m)]
    per = segment_bits(width)
    for first in range(0, m, per):
        message = bits[first:first + per]
        places_of = [positions(RATE_SAMPLES + first * width + e)
                     for e in range(len(message) * width)]
        y = embed_segment([low[s] for s in places_of], message, columns)
        for s, bit in zip(places_of, y):
            low[s] = bit
    return width


def read_adaptive(low, positions, stream_bytes):
    """The first stream_bytes bytes of a version 2 stream, read as section 8 says."""
    width = 0
    for k in range(RATE_BITS):
        width |= (sum(low[positions(RATE_GROUP * k + t)] for t in range(RATE_GROUP)) % 2) << k
    columns, per, m, bits = trellis_columns(width), segment_bits(width), 8 * stream_bytes, []
    for first in range(0, m, per):
        k = min(per, m - first)
        bits += syndrome([low[positions(RATE_SAMPLES + first * width + e)]
                          for e in range(k * width)], columns)
    return width, bytes(sum(bits[8 * i + t] << t for t in range(8)) for i in range(stream_bytes))


def file_for_stream(stream_bytes):
    """The largest file a stream of that many bytes carries (section 9), or -1."""
    room = stream_bytes - 24 - 294
    if room < ABYTES:
        return -1
    whole, rest = divmod(room, CHUNK + ABYTES)
    return whole * CHUNK + max(0, rest - ABYTES)


# Version 3: a JPEG's AC coefficients. The vectors' frame is 128 x 128 pixels in 4:2:0, so Y has
# 16 x 16 blocks and Cb and Cr 8 x 8 each; a smaller frame has too few non-zero coefficients
# for the file at the largest rate (section 13.4).
JPEG_COMPONENTS = [(16, 16), (8, 8), (8, 8)]


def jpeg_cover(component, block, k):
    """The vectors' cover coefficient k (natural order) of a component's block."""
    if k == 0:
        return 100 + component
    if k > 20:
        return 0
    return (37 * (block * 64 + k) + 11 * component + 5) % 23 - 11


def jpeg_samples(components):
    """The cover's samples in the order of section 13.1: components in frame order, blocks row
    by row, sample r of a component coefficient 1 + r mod 63 of block r div 63."""
    values = []
    for c, (across, down) in enumerate(components):
        blocks = [[jpeg_cover(c, b, k) for k in range(64)] for b in range(across * down)]
        values += [blocks[r // 63][1 + r % 63] for r in range(63 * across * down)]
    return values


def pack_bits(bits):
    """Bit s at bit (s mod 8) of byte (s div 8), the last byte filled with zeros."""
    return bytes(sum(bits[8 * k + t] << t for t in range(8) if 8 * k + t < len(bits))
                 for k in range((len(bits) + 7) // 8))


def secret_stream(key, messages):
    """The header and each (plain, tag) message pushed in turn."""
    state = ctypes.create_string_buffer(sodium.crypto_secretstream_xchacha20poly1305_statebytes())
    header = ctypes.create_string_buffer(24)
    sodium.crypto_secretstream_xchacha20poly1305_init_push(state, header, key)
    out = header.raw
    for plain, tag in messages:
        cipher = ctypes.create_string_buffer(len(plain) + ABYTES)
        sodium.crypto_secretstream_xchacha20poly1305_push(
            state, cipher, None, plain, ULL(len(plain)), None, ULL(0), ctypes.c_ubyte(tag))
        out += cipher.raw
    return out


def hexs(b):
    return b.hex().upper()


def numbers(values):
    return " ".join(str(v) for v in values)


def file_lines(name, content, seconds, nanoseconds, stream, low_bytes):
    """The lines every picture record ends with: the file, the stream and the low bits."""
    return ["Name = " + hexs(name), "Size = %d" % len(content), "Seconds = %d" % seconds,
            "Nanoseconds = %d" % nanoseconds, "File = " + hexs(content),
            "Stream = " + hexs(stream), "LowBits = " + hexs(low_bytes), ""]


# The password, salt and file of every picture and JPEG record.
PASSWORD = "Schlüssel zum Tresor".encode()
SALT = bytes.fromhex("000102030405060708090A0B0C0D0E0F")
NAME = "Grüße – 🗝.txt".encode()
CONTENT = "Ein kleiner Text im Bild, nur mit dem Passwort lesbar.\n".encode()
SECONDS, NANOSECONDS = 1700000000, 500000000


def picture_records(encryption_key, position_key):
    """Every record but the JPEG's, as lines."""
    lines = [
        "# Sealed container format: test vectors (docs/sealed-format.md, \"Test vectors\").",
        "# Made by scripts/sealed_vectors.py, a second implementation of the document.",
        "# Numbers are decimal, byte strings upper-case hexadecimal.",
        "",
    ]

    for key, domain in [(SALT_POSITION_KEY, 1), (SALT_POSITION_KEY, 10),
                        (bytes(range(32)), 5760), (bytes(range(32, 64)), 1048577)]:
        p = Permutation(key, domain)
        lines += ["Kind = permutation", "Key = " + hexs(key), "Domain = %d" % domain,
                  "Images = " + numbers(p(x) for x in range(min(domain, 64))), ""]

    width, height = 48, 40
    samples = 3 * width * height
    cover = bytes((73 * s + 41) % 256 for s in range(samples))
    salt_pos = salt_positions(samples)
    lines += ["Kind = salt-positions", "Samples = %d" % samples,
              "Positions = " + numbers(salt_pos), ""]

    stream = secret_stream(encryption_key, [
        (info_message(NAME, len(CONTENT), SECONDS, NANOSECONDS), TAG_MESSAGE),
        (CONTENT, TAG_FINAL)])

    positions = DataPositions(position_key, samples)
    low = [c & 1 for c in cover]
    for j, s in enumerate(salt_pos):
        low[s] = (SALT[j // 8] >> (j % 8)) & 1
    for i in range(8 * len(stream)):
        low[positions(i)] = (stream[i // 8] >> (i % 8)) & 1
    low_bytes = bytes(sum(low[8 * k + t] << t for t in range(8)) for k in range(samples // 8))

    lines += [
        "Kind = picture",
        "Width = %d" % width,
        "Height = %d" % height,
        "Password = " + hexs(PASSWORD),
        "Salt = " + hexs(SALT),
        "EncryptionKey = " + hexs(encryption_key),
        "PositionKey = " + hexs(position_key),
        "DataPositions = " + numbers(positions(i) for i in range(64)),
    ] + file_lines(NAME, CONTENT, SECONDS, NANOSECONDS, stream, low_bytes)
    columns = trellis_columns(20)
    lines += ["Kind = trellis-columns", "Width = 20", "Columns = " + numbers(columns), ""]

    # Version 2 in a colour and a grey picture, same password, salt and file.
    for width, height, grey in [(64, 48, False), (128, 96, True)]:
        samples = width * height * (1 if grey else 3)
        cover = [(73 * s + 41) % 256 for s in range(samples)]
        stream = secret_stream(encryption_key, [
            (info_message(NAME, len(CONTENT), SECONDS, NANOSECONDS, 2), TAG_MESSAGE),
            (CONTENT, TAG_FINAL)])
        positions = DataPositions(position_key, samples)
        low = [c & 1 for c in cover]
        code_width = adaptive_low_bits(low, salt_positions(samples), SALT, positions, stream)
        assert read_adaptive(low, positions, len(stream)) == (code_width, stream)
        changed = sum(1 for c, b in zip(cover, low) if c & 1 != b)
        low_bytes = pack_bits(low)
        lines += [
            "Kind = adaptive-picture",
            "Width = %d" % width,
            "Height = %d" % height,
            "Grey = %d" % int(grey),
            "Salt = " + hexs(SALT),
            "DataPositions = " + numbers(positions(i) for i in range(64)),
            "CodeWidth = %d" % code_width,
            "Changed = %d" % changed,
        ] + file_lines(NAME, CONTENT, SECONDS, NANOSECONDS, stream, low_bytes)
    return lines


def jpeg_record(encryption_key, position_key):
    """The version 3 record: the file in the AC coefficients of JPEG_COMPONENTS' cover, every
    sample costing the same."""
    cover = jpeg_samples(JPEG_COMPONENTS)
    samples = len(cover)
    non_zero = sum(1 for v in cover if v != 0)
    assert len(CONTENT) <= file_for_stream(min(samples - SALT_BITS - RATE_SAMPLES,
                                               non_zero // 2) // 8), "the frame is too small"
    stream = secret_stream(encryption_key, [
        (info_message(NAME, len(CONTENT), SECONDS, NANOSECONDS, 3), TAG_MESSAGE),
        (CONTENT, TAG_FINAL)])
    positions = DataPositions(position_key, samples)
    low = [v & 1 for v in cover]  # Python's & is that of two's complement: -3 & 1 == 1
    code_width = adaptive_low_bits(low, salt_positions(samples), SALT, positions, stream)
    assert read_adaptive(low, positions, len(stream)) == (code_width, stream)
    return [
        "Kind = jpeg",
        "Components = " + " ".join("%dx%d" % size for size in JPEG_COMPONENTS),
        "Salt = " + hexs(SALT),
        "EncryptionKey = " + hexs(encryption_key),
        "PositionKey = " + hexs(position_key),
        "DataPositions = " + numbers(positions(i) for i in range(64)),
        "CodeWidth = %d" % code_width,
        "Changed = %d" % sum(1 for v, b in zip(cover, low) if v & 1 != b),
    ] + file_lines(NAME, CONTENT, SECONDS, NANOSECONDS, stream, pack_bits(low))


def without_jpeg_record(text):
    """The vectors' text without any jpeg record, ending as the writer ends it."""
    kept = [r for r in text.split("\n\n") if not r.startswith("Kind = jpeg\n")]
    return "\n\n".join(kept).rstrip("\n") + "\n"


def main():
    args = sys.argv[1:]
    append = "--append-jpeg" in args
    if append:
        args.remove("--append-jpeg")
    target = pathlib.Path(args[0] if args else
                          pathlib.Path(__file__).resolve().parent.parent /
                          "tests/data/sealed/vectors.txt")
    encryption_key, position_key = derive_keys(PASSWORD, SALT)
    jpeg = "\n".join(jpeg_record(encryption_key, position_key))
    if append:
        target.write_text(without_jpeg_record(target.read_text()) + "\n" + jpeg)
    else:
        target.write_text("\n".join(picture_records(encryption_key, position_key)) + "\n" + jpeg)
    print("wrote", target)


if __name__ == "__main__":
    main()
