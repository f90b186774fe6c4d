#!/usr/bin/python3
"""lumvault-cli's hide in a JPEG's coefficients beside steghide's, on a 12-megapixel camera
JPEG: the time to hide and to reveal (median of --runs, each program run as a process, the two
in turn), the size of the result, the PSNR of its pixels, and how many coefficients each changed
against the fewest any binary code needs. Prints a markdown table (also written to a file). See
README.md.
"""
import argparse
import datetime
import filecmp
import hashlib
import os
import shutil
import statistics
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import cover  # noqa: E402
import figures  # noqa: E402
import report  # noqa: E402
import tools  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
MAX_FIT_TRIES = 200


def parse_args():
    cache = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                         "lumvault-jpeg-carrier")
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", default=os.path.join(REPO, "build-bench", "cli", "lumvault-cli"),
                        help="the lumvault-cli to measure (default: %(default)s)")
    parser.add_argument("--diff", default=os.path.join(REPO, "build-bench", "bench",
                                                       "lumvault-bench-jpeg-diff"),
                        help="the coefficient comparison tool (default: %(default)s)")
    parser.add_argument("--cache", default=cache, help="folder for the cover, payloads and "
                        "results (default: %(default)s)")
    parser.add_argument("--sizes", default="20480,102400",
                        help="comma-separated payload sizes in bytes (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=3,
                        help="timed runs of each hide and reveal (default: %(default)s)")
    parser.add_argument("--room", default="Largest sealed file kept as a JPEG", metavar="LABEL",
                        help="the 'capacity' line that gives lumvault-cli's room in the cover: "
                             "its label or a unique part of it (default: %(default)s)")
    parser.add_argument("--out", help="the markdown table's file (default: in the cache folder)")
    return parser.parse_args()


def pick_room(lines, wanted):
    """The bytes of the one capacity line whose label is or contains wanted (any case)."""
    found = [label for label in lines if label.lower() == wanted.lower()]
    found = found or [label for label in lines if wanted.lower() in label.lower()]
    return (found[0], lines[found[0]]) if len(found) == 1 else (None, None)


def fit(tool, cover_path, source, size, stated_room, workdir):
    """The largest payload up to size that tool hides in the cover, and its refusal of size (None
    when it took size). Below size it tries whole KiB from the stated room down, the first try
    that succeeds ending the search."""
    out = os.path.join(workdir, "fit.jpg")
    payload = cover.cut_payload(source, os.path.join(workdir, "fit.bin"), size)
    first = tools.timed(tool.hide(cover_path, payload, out))
    if first.ok:
        return size, None
    trying = min(size - 1, stated_room or size) // 1024 * 1024
    for _ in range(MAX_FIT_TRIES):
        if trying <= 0:
            break
        payload = cover.cut_payload(source, payload, trying)
        if tools.timed(tool.hide(cover_path, payload, out)).ok:
            return trying, first.output
        trying -= 1024
    return 0, first.output


def median_run(runs):
    """Medians of the wall and processor times, the largest peak."""
    return tools.Run(all(r.ok for r in runs), statistics.median(r.wall for r in runs),
                     statistics.median(r.cpu for r in runs), max(r.peak_mib for r in runs), "")


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def run_all(programs, cover_path, payload, outs, runs, workdir):
    """Hides, then reveals, runs times with each program in turn, so that a burst of load from
    elsewhere hits both. Returns per program (hide median, reveal median, revealed file equal)."""
    hides = {p.name: [] for p in programs}
    reveals = {p.name: [] for p in programs}
    equal = {p.name: True for p in programs}
    for _ in range(runs):
        for program in programs:
            run = tools.timed(program.hide(cover_path, payload, outs[program.name]))
            if not run.ok:
                sys.exit(f"{program.name} hide failed: {run.output}")
            hides[program.name].append(run)
    for _ in range(runs):
        for program in programs:
            folder = fresh_folder(os.path.join(workdir, "revealed-" + program.name))
            command, revealed = program.reveal(outs[program.name], folder)
            run = tools.timed(command)
            if not run.ok:
                sys.exit(f"{program.name} reveal failed: {run.output}")
            reveals[program.name].append(run)
            path = revealed()
            equal[program.name] &= path is not None and filecmp.cmp(path, payload, False)
    return {p.name: (median_run(hides[p.name]), median_run(reveals[p.name]), equal[p.name])
            for p in programs}


def measure(diff_tool, cover_path, stego, size, timings):
    hide, reveal, equal = timings
    diff = figures.coefficient_diff(diff_tool, cover_path, stego, size)
    bits = 8 * size
    return {
        "bytes": size, "hide": hide, "reveal": reveal, "equal": equal,
        "size_percent": 100 * os.path.getsize(stego) / os.path.getsize(cover_path),
        "psnr": figures.psnr(cover_path, stego), "diff": diff,
        "bound_nonzero": figures.fewest_changes(
            bits, diff.get("non-zero AC coefficients of the cover", 0)),
        "bound_all": figures.fewest_changes(bits, diff.get("AC coefficients", 0)),
    }


def agreed_size(programs, cover_path, source, size, rooms, workdir, notes):
    """The largest payload up to size that every program takes; what a program refused goes to
    notes."""
    agreed = size
    for program in programs:
        took, refusal = fit(program, cover_path, source, size, rooms[program.name], workdir)
        if refusal is not None:
            notes.append(f"{program.name} refused {size} bytes ({refusal}); the largest whole "
                         f"KiB it took: {took} bytes.")
        agreed = min(agreed, took)
    if agreed == 0:
        sys.exit(f"no payload up to {size} bytes that every program takes: " + " ".join(notes))
    if agreed < size:
        notes.append(f"So the {size}-byte column hides the first {agreed} bytes of that file "
                     "with both programs.")
    return agreed


def header(programs, cli, cover_path, room_text, load_before, load_after):
    with open(cli, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()[:12]
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    versions = "; ".join(p.version() for p in programs)
    return (f"{when}; {versions}; lumvault-cli sha256 {digest}...; load average "
            f"{load_before:.2f} before, {load_after:.2f} after. Cover: {cover.WIDTH} x "
            f"{cover.HEIGHT}, quality {cover.QUALITY}, 4:2:0, {os.path.getsize(cover_path)} "
            f"bytes. Room: {room_text}.")


def main():
    args = parse_args()
    args.cli = os.path.abspath(args.cli)
    sizes = [int(s) for s in args.sizes.split(",")]
    os.makedirs(args.cache, exist_ok=True)
    workdir = os.path.join(args.cache, "work")
    os.makedirs(workdir, exist_ok=True)
    load_before = os.getloadavg()[0]
    cover_path = cover.make_cover(os.path.join(args.cache, "cover.jpg"))
    programs = [tools.Lumvault(args.cli, workdir), tools.Steghide()]
    label, our_room = pick_room(programs[0].room(cover_path), args.room)
    steghide_room, steghide_line = programs[1].room(cover_path)
    rooms = {programs[0].name: our_room, programs[1].name: steghide_room}
    room_text = (f"lumvault-cli '{label}' {our_room} bytes" if label else
                 f"lumvault-cli has no capacity line with '{args.room}'")
    room_text += f"; steghide '{steghide_line}'"
    columns, notes = [], []
    for size in sizes:
        source = cover.make_payload(os.path.join(args.cache, f"random-{size}.bin"), size)
        agreed = agreed_size(programs, cover_path, source, size, rooms, workdir, notes)
        payload = cover.cut_payload(source, os.path.join(workdir, f"doc-{agreed}.bin"), agreed)
        outs = {p.name: os.path.join(args.cache, f"{p.name}-{agreed}.jpg") for p in programs}
        print(f"{agreed} bytes: {args.runs} runs of each hide and reveal", flush=True)
        timings = run_all(programs, cover_path, payload, outs, args.runs, workdir)
        for program in programs:
            columns.append((f"{program.name}, {agreed // 1024} KiB", measure(
                args.diff, cover_path, outs[program.name], agreed, timings[program.name])))
    text = (header(programs, args.cli, cover_path, room_text, load_before, os.getloadavg()[0])
            + "\n\n" + report.table(columns) + "\n" + "".join("\n" + n for n in notes) + "\n")
    out = args.out or os.path.join(args.cache, "results.md")
    with open(out, "w") as file:
        file.write(text)
    print("\n" + text + f"\nwritten to {out}")


if __name__ == "__main__":
    main()
