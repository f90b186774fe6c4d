"""The two programs compared, lumvault-cli and steghide, as commands to hide, reveal and ask the
room, and a runner that times a command from outside: wall clock, processor time and peak
resident memory of that one process (through GNU time)."""
import collections
import os
import re
import subprocess
import tempfile
import time

# Fixed so that a run is repeatable; long enough that lumvault-cli does not warn about it.
PASSWORD = "jpeg carrier bench password"

Run = collections.namedtuple("Run", "ok wall cpu peak_mib output")

_ROOM_LINE = re.compile(r"^\s*(?P<label>[^:]+?)\s*:\s*(?P<bytes>\d+)\s*bytes\b")
_STEGHIDE_CAPACITY = re.compile(r"capacity:\s*(?P<amount>[\d.]+)\s*(?P<unit>Byte|KB|MB)")
_UNITS = {"Byte": 1, "KB": 1024, "MB": 1024 * 1024}


def timed(command):
    """Runs command with no input; its output and errors are kept together in Run.output.

    GNU time starts the command and reads its resource usage: a process forked from this one
    would count this process's memory in its own peak (Linux keeps the peak across exec)."""
    with tempfile.TemporaryFile() as output, tempfile.NamedTemporaryFile("r") as usage:
        started = time.monotonic()
        result = subprocess.run(["/usr/bin/time", "-q", "-f", "%U %S %M", "-o", usage.name]
                                + command, stdin=subprocess.DEVNULL, stdout=output,
                                stderr=subprocess.STDOUT)
        wall = time.monotonic() - started
        output.seek(0)
        text = output.read().decode(errors="replace").strip()
        user, system, peak_kib = usage.read().split()[-3:]
    return Run(result.returncode == 0, wall, float(user) + float(system), int(peak_kib) / 1024,
               text)


def _only_file(folder):
    names = os.listdir(folder)
    return os.path.join(folder, names[0]) if len(names) == 1 else None


class Lumvault:
    name = "lumvault-cli"

    def __init__(self, cli, workdir):
        self.cli = cli
        self.password = os.path.join(workdir, "password")
        self.settings = os.path.join(workdir, "settings.ini")
        with open(self.password, "w") as file:
            file.write(PASSWORD)
        open(self.settings, "w").close()  # empty, so that no user's settings leak in

    def version(self):
        return subprocess.run([self.cli, "--version"], capture_output=True,
                              text=True).stdout.strip()

    def hide(self, cover, payload, out):
        return [self.cli, "hide", "--cover", cover, "--file", payload, "--out", out,
                "--password-file", self.password, "--settings", self.settings, "--quiet",
                "--force"]

    def reveal(self, stego, folder):
        """The command, and where the file it reveals ends (None for not one file)."""
        command = [self.cli, "reveal", "--image", stego, "--out", folder, "--password-file",
                   self.password, "--settings", self.settings, "--quiet", "--force",
                   "--no-search"]
        return command, lambda: _only_file(folder)

    def room(self, cover):
        """The labelled lines of 'capacity' (label -> bytes); lines of other shapes skipped."""
        result = subprocess.run([self.cli, "capacity", "--image", cover], capture_output=True,
                                text=True)
        lines = {}
        for line in result.stdout.splitlines():
            match = _ROOM_LINE.match(line)
            if match:
                lines[match["label"]] = int(match["bytes"])
        return lines


class Steghide:
    name = "steghide"

    def version(self):
        result = subprocess.run(["steghide", "--version"], capture_output=True, text=True)
        return result.stdout.strip().splitlines()[0]

    def hide(self, cover, payload, out):
        return ["steghide", "embed", "-cf", cover, "-ef", payload, "-sf", out, "-p", PASSWORD,
                "-f", "-q"]

    def reveal(self, stego, folder):
        out = os.path.join(folder, "x")
        command = ["steghide", "extract", "-sf", stego, "-p", PASSWORD, "-xf", out, "-f", "-q"]
        return command, lambda: out if os.path.exists(out) else None

    def room(self, cover):
        """The capacity 'steghide info' states, in bytes (it rounds to a tenth of a KiB), and
        the line it was read from; it asks whether to look for hidden data, answered no."""
        result = subprocess.run(["steghide", "info", cover], input="n\n", capture_output=True,
                                text=True)
        match = _STEGHIDE_CAPACITY.search(result.stdout)
        if not match:
            return None, result.stdout.strip()
        return int(float(match["amount"]) * _UNITS[match["unit"]]), match[0]
