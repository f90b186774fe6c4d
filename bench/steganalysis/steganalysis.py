#!/usr/bin/python3
"""How well published steganalysis detectors tell lumvault-cli's stego pictures from clean
ones: hides random files at several fractions of each container's room in real photographs,
scores clean and stego pictures with each detector, and prints the area under the ROC curve per
container, rate and detector as a markdown table (also written to a file). See README.md.
"""
import argparse
import concurrent.futures
import csv
import datetime
import hashlib
import multiprocessing
import os
import subprocess
import sys
import time

import numpy as np
from PIL import Image

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import covers  # noqa: E402
import detectors  # noqa: E402
import embedding  # noqa: E402
import report  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
ROOM_LABELS = {"sealed": "Largest sealed file", "classic": "Largest classic file"}


def parse_args():
    cache = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                         "lumvault-steganalysis")
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "cli", "lumvault-cli"),
                        help="the lumvault-cli to measure (default: build/cli/lumvault-cli)")
    parser.add_argument("--cache", default=cache, help="folder for the covers, stego pictures "
                        "and results (default: %(default)s)")
    parser.add_argument("--containers", default="sealed,classic",
                        help="comma-separated --format values (default: %(default)s)")
    parser.add_argument("--rates", default="10,50,100",
                        help="payload sizes in per cent of the room (default: %(default)s)")
    for container, label in ROOM_LABELS.items():
        parser.add_argument(f"--{container}-room", default=label, metavar="LABEL",
                            help=f"the 'capacity' line that gives the {container} container's "
                                 "room: its label or a unique part of it (default: %(default)s)")
    parser.add_argument("--jobs", type=int, default=2,
                        help="processes at once, for hiding and for scoring (default: 2)")
    parser.add_argument("--out", help="the markdown table's file (default: in the cache folder)")
    return parser.parse_args()


def cli_identity(cli):
    with open(cli, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()[:12]
    version = subprocess.run([cli, "--version"], capture_output=True, text=True).stdout.strip()
    return digest, version


def plan_hides(args, cover_paths, stego_root):
    """(container, rate, cover, stego path, file size) for every picture to score."""
    plan = []
    for cover in cover_paths:
        lines = embedding.room_lines(args.cli, cover)
        for container in args.containers:
            room = embedding.pick_room(lines, getattr(args, f"{container}_room"))
            for rate in args.rates:
                out = os.path.join(stego_root, f"{container}-{rate}", os.path.basename(cover))
                plan.append((container, rate, cover, out, room * rate // 100))
    return plan


def run_hides(args, plan, workdir):
    todo = [p for p in plan if not os.path.exists(p[3])]
    embedding.prepare_workdir(workdir)
    for folder in {os.path.dirname(p[3]) for p in todo}:
        os.makedirs(folder, exist_ok=True)
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(embedding.hide, args.cli, cover, out, container, size, workdir)
                   for container, _, cover, out, size in todo]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            future.result()
            if done % 20 == 0 or done == len(todo):
                print(f"  hidden {done}/{len(todo)} ({time.monotonic() - started:.0f} s)",
                      flush=True)


def score(path):
    with Image.open(path) as image:
        pixels = np.asarray(image.convert("RGB"))
    result = {name: detector(pixels) for name, detector in detectors.DETECTORS.items()}
    result["plateau"] = detectors.plateau_size(pixels)
    return path, result


def score_all(paths, jobs):
    started = time.monotonic()
    scores = {}
    with multiprocessing.Pool(jobs) as pool:
        for done, (path, result) in enumerate(pool.imap_unordered(score, paths, 4), 1):
            scores[path] = result
            if done % 50 == 0 or done == len(paths):
                print(f"  scored {done}/{len(paths)} ({time.monotonic() - started:.0f} s)",
                      flush=True)
    return scores


def write_scores(path, cover_paths, plan, scores):
    names = list(detectors.DETECTORS) + ["plateau"]
    with open(path, "w", newline="") as file:
        writer = csv.writer(file)
        writer.writerow(["container", "rate", "cover", "bytes"] + names)
        for cover in cover_paths:
            writer.writerow(["clean", 0, os.path.basename(cover), 0] +
                            [f"{scores[cover][n]:.6g}" for n in names])
        for container, rate, cover, out, size in plan:
            writer.writerow([container, rate, os.path.basename(cover), size] +
                            [f"{scores[out][n]:.6g}" for n in names])


def results(args, cover_paths, plan, scores, version, digest):
    """The table: one AUC per detector, and the clipped count's again over the covers that have
    plateaus at all (on the others it scores 0 clean and stego alike, which only adds ties)."""
    names = list(detectors.DETECTORS)
    with_plateaus = {c for c in cover_paths if scores[c]["plateau"] > 0.01}
    subset = f"clipped, {len(with_plateaus)} covers"
    rows = []
    for container in args.containers:
        for rate in args.rates:
            stego = {p[2]: p[3] for p in plan if p[0] == container and p[1] == rate}
            aucs = {n: report.auc([scores[c][n] for c in cover_paths],
                                  [scores[stego[c]][n] for c in cover_paths]) for n in names}
            aucs[subset] = report.auc([scores[c]["clipped"] for c in with_plateaus],
                                      [scores[stego[c]]["clipped"] for c in with_plateaus])
            rows.append((container, rate, aucs))
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return (f"Area under the ROC curve, {len(cover_paths)} clean covers against the same covers "
            f"with a payload; {version}, binary sha256 {digest}..., {when}. The last column is "
            f"the clipped count over the {len(with_plateaus)} covers with over 1 % of their "
            "samples inside 0 or 255 plateaus. A star marks an AUC below 0.5 shown as 1 - AUC."
            "\n\n" + report.table(rows, names + [subset]) + "\n")


def main():
    args = parse_args()
    args.containers = args.containers.split(",")
    args.rates = [int(r) for r in args.rates.split(",")]
    args.cli = os.path.abspath(args.cli)
    os.nice(10)
    missing = covers.check_sources()
    if missing:
        sys.exit(f"missing photographs; install {' '.join(missing)} (bash scripts/setup --bench)")
    digest, version = cli_identity(args.cli)
    print(f"covers into {args.cache}/covers", flush=True)
    cover_paths = covers.make_covers(os.path.join(args.cache, "covers"))
    stego_root = os.path.join(args.cache, "stego", digest)
    plan = plan_hides(args, cover_paths, stego_root)
    print(f"hiding with {args.cli} ({version})", flush=True)
    run_hides(args, plan, os.path.join(stego_root, "work"))
    scores = score_all(cover_paths + [p[3] for p in plan], args.jobs)
    write_scores(os.path.join(stego_root, "scores.csv"), cover_paths, plan, scores)
    text = results(args, cover_paths, plan, scores, version, digest)
    out = args.out or os.path.join(stego_root, "results.md")
    with open(out, "w") as file:
        file.write(text)
    print("\n" + text + f"\nwritten to {out}; per-picture scores in {stego_root}/scores.csv")


if __name__ == "__main__":
    main()
