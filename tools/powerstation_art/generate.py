#!/usr/bin/env python3
"""Artwork of the feeding station and the farrier: the yard, the cart, the barrel and the
falling items.

    python3 tools/powerstation_art/generate.py --src <repo> --out <contentdir>

Every drawing in assets/powerstation/*.svg is authored at 100 pixels per world unit and
becomes <out>/Sprites/PowerStation/<name>-half.png through rsvg-convert.

Writes only:
    <out>/Sprites/PowerStation/*-half.png
    <out>/.stamps/powerstation_art.sha256
"""
import argparse
import hashlib
import glob
import multiprocessing
import os
import subprocess
import sys

STAMP_NAME = "powerstation_art.sha256"
FOLDER = os.path.join("Sprites", "PowerStation")


def render(job):
    svg, png = job
    tmp = png + ".tmp.png"
    r = subprocess.run(["rsvg-convert", "--format", "png", "-o", tmp, svg], capture_output=True)
    if r.returncode != 0 or not os.path.exists(tmp):
        return png, r.stderr.decode("utf-8", "replace") or "rsvg-convert failed"
    os.replace(tmp, png)
    return png, None


def inputs_hash(files):
    h = hashlib.sha256()
    ver = subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True).stdout
    h.update(ver.encode())
    h.update(open(__file__, "rb").read())
    for f in files:
        h.update(os.path.basename(f).encode())
        with open(f, "rb") as fh:
            h.update(fh.read())
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--src", required=True, help="repository root")
    ap.add_argument("--out", required=True, help="content directory")
    ap.add_argument("--force", action="store_true", help="regenerate even when nothing changed")
    args = ap.parse_args()
    src, out = os.path.abspath(args.src), os.path.abspath(args.out)

    files = sorted(glob.glob(os.path.join(src, "assets", "powerstation", "*.svg")))
    if not files:
        print("powerstation art: no drawings in assets/powerstation", file=sys.stderr)
        return 1
    folder = os.path.join(out, FOLDER)
    jobs = [(f, os.path.join(folder, os.path.splitext(os.path.basename(f))[0] + "-half.png")) for f in files]
    digest = inputs_hash(files)
    stamp = os.path.join(out, ".stamps", STAMP_NAME)
    try:
        with open(stamp, encoding="utf-8") as f:
            unchanged = f.read().strip() == digest
    except OSError:
        unchanged = False
    if unchanged and not args.force and all(os.path.exists(p) for _, p in jobs):
        print("powerstation art: up to date")
        return 0

    os.makedirs(folder, exist_ok=True)
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    if os.path.exists(stamp):
        os.remove(stamp)  # a run that fails half-way must not look finished
    failed = []
    with multiprocessing.Pool(max(1, min(len(jobs), os.cpu_count() or 1))) as pool:
        for png, err in pool.imap_unordered(render, jobs):
            if err:
                failed.append(f"{os.path.relpath(png, out)}: {err.strip()}")
    if failed:
        print("powerstation art: rendering failed:\n  " + "\n  ".join(failed), file=sys.stderr)
        return 1
    keep = {p for _, p in jobs}
    for name in os.listdir(folder):
        p = os.path.join(folder, name)
        if p not in keep and name.endswith(".png"):
            os.remove(p)
    with open(stamp + ".tmp", "w", encoding="utf-8") as f:
        f.write(digest + "\n")
    os.replace(stamp + ".tmp", stamp)
    print(f"powerstation art: {len(jobs)} images")
    return 0


if __name__ == "__main__":
    sys.exit(main())
