"""Hides files in the covers with lumvault-cli: how much room a cover has, and the hide itself."""
import os
import re
import subprocess
import zlib

import numpy as np

# Fixed so that a run is repeatable; long enough that the program does not warn about it.
PASSWORD = "steganalysis bench password"

_ROOM_LINE = re.compile(r"^\s*(?P<label>[^:]+?)\s*:\s*(?P<bytes>\d+)\s*bytes\b")


def room_lines(cli, picture):
    """The labelled lines of 'capacity': label -> bytes. Lines of any other shape are skipped,
    so that lines added later do not break the parsing."""
    result = subprocess.run([cli, "capacity", "--image", picture], check=True,
                            capture_output=True, text=True)
    lines = {}
    for line in result.stdout.splitlines():
        match = _ROOM_LINE.match(line)
        if match:
            lines[match["label"]] = int(match["bytes"])
    return lines


def pick_room(lines, wanted):
    """The bytes of the line whose label is wanted, or else the one line whose label contains
    it (both without regard to case)."""
    exact = [label for label in lines if label.lower() == wanted.lower()]
    found = exact or [label for label in lines if wanted.lower() in label.lower()]
    if len(found) != 1:
        listed = "; ".join(f"{label}: {size}" for label, size in lines.items())
        raise ValueError(f"'{wanted}' matches {len(found)} of the capacity lines ({listed})")
    return lines[found[0]]


def payload(size, *key):
    """Random bytes that are the same for the same key on every run."""
    seed = zlib.crc32("/".join(map(str, key)).encode())
    return np.random.default_rng(seed).bytes(size)


def hide(cli, cover, out, container, size, workdir):
    """Hides a random file of size bytes in cover with the fixed password; writes out (PNG)."""
    stem = os.path.splitext(os.path.basename(out))[0]
    key = (os.path.basename(cover), container, size)
    data = os.path.join(workdir, f"{stem}-{container}-{size}.bin")
    with open(data, "wb") as file:
        file.write(payload(size, *key))
    part = out[:-len(".png")] + ".part.png"
    command = [cli, "hide", "--cover", cover, "--file", data, "--out", part,
               "--password-file", os.path.join(workdir, "password"),
               "--settings", os.path.join(workdir, "settings.ini"),
               "--format", container, "--quiet", "--force"]
    try:
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed: {result.stderr.strip()}")
        os.replace(part, out)
    finally:
        os.remove(data)


def prepare_workdir(workdir):
    """The password file and an empty settings file, so that no user's settings leak in."""
    os.makedirs(workdir, exist_ok=True)
    with open(os.path.join(workdir, "password"), "w") as file:
        file.write(PASSWORD)
    open(os.path.join(workdir, "settings.ini"), "w").close()
