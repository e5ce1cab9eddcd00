#!/usr/bin/env python3
"""Riding artwork: the head-up display of a ride, the opponent riders, the track
backgrounds in layers, the obstacles, pick-ups and effects of the three disciplines.

    python3 tools/riding_art/generate.py --src <repo> --out <contentdir>

Sources are the SVG drawings in assets/riding/, authored at 100 pixels per world unit.
A drawing may start with comments that the generator reads:

    <!-- variants: {"rider_0": {"jersey": "#f2645a"}, ...} -->
        one image per entry instead of one named after the file; "{{key}}" in the
        drawing is replaced by the entry's value
    <!-- pivot: [0.5, 1.0] -->
        the pivot as a fraction of the width and height from the top-left
        (default: the middle); written to _pivots.json
    <!-- resolution: 0.5 -->
        rasterise at this fraction of 100 pixels per unit (big, soft backgrounds: fewer
        pixels to draw each frame); the course file scales the layer up to match

Symbols of assets/scenes/lib_*.svg and assets/riding/lib_*.svg are copied in when a
drawing refers to them (href="lib_nature.svg#tree_pine").

Writes only:
    <out>/Sprites/Riding/*-half.png, <out>/Sprites/Riding/_pivots.json
    <out>/.stamps/riding_art.sha256
"""
import argparse
import hashlib
import json
import multiprocessing
import os
import re
import subprocess
import sys
import time

STAMP_NAME = "riding_art.sha256"
OUT_FOLDER = os.path.join("Sprites", "Riding")

ROOT_RE = re.compile(r"<svg\b[^>]*>", re.S)
LIB_REF_RE = re.compile(r'href="(lib_[A-Za-z0-9_]+)\.svg#')
DEFS_RE = re.compile(r"<defs>(.*)</defs>", re.S)
VARIANTS_RE = re.compile(r"<!--\s*variants:\s*(\{.*?\})\s*-->", re.S)
PIVOT_RE = re.compile(r"<!--\s*pivot:\s*(\[.*?\])\s*-->", re.S)
RESOLUTION_RE = re.compile(r"<!--\s*resolution:\s*([0-9.]+)\s*-->")
PLACEHOLDER_RE = re.compile(r"\{\{\s*([a-z_0-9]+)\s*\}\}")
NAME_RE = re.compile(r"[a-z0-9_]+")


class ArtError(Exception):
    pass


def svg_size(text, name):
    m = ROOT_RE.search(text)
    if not m:
        raise ArtError(f"{name}: no <svg> root element")
    w = re.search(r'\swidth="([0-9.]+)"', m.group(0))
    h = re.search(r'\sheight="([0-9.]+)"', m.group(0))
    if not w or not h:
        raise ArtError(f"{name}: the root needs width and height in pixels")
    return float(w.group(1)), float(h.group(1))


def inline_libs(text, libs, name):
    needed, pending = [], LIB_REF_RE.findall(text)
    while pending:
        lib = pending.pop()
        if lib in needed:
            continue
        if lib not in libs:
            raise ArtError(f"{name}: refers to {lib}.svg, which does not exist")
        needed.append(lib)
        pending.extend(LIB_REF_RE.findall(libs[lib]))
    if not needed:
        return text
    defs = []
    for lib in sorted(needed):
        m = DEFS_RE.search(libs[lib])
        if not m:
            raise ArtError(f"{lib}.svg: a library needs one <defs> block")
        defs.append(m.group(1))
    text = LIB_REF_RE.sub('href="#', text)
    m = ROOT_RE.search(text)
    return text[: m.end()] + "<defs>" + "".join(defs) + "</defs>" + text[m.end():]


def fill_in(text, values, name):
    def sub(m):
        key = m.group(1)
        if key not in values:
            raise ArtError(f"{name}: no value for {{{{{key}}}}}")
        return str(values[key])
    return PLACEHOLDER_RE.sub(sub, text)


def render(job):
    svg_text, out_path, zoom = job
    tmp = out_path + ".tmp"
    r = subprocess.run(["rsvg-convert", "--format", "png", "--zoom", f"{zoom:g}", "-o", tmp],
                       input=svg_text.encode("utf-8"), capture_output=True)
    if r.returncode != 0 or not os.path.exists(tmp):
        return out_path, r.stderr.decode("utf-8", "replace") or "rsvg-convert failed"
    os.replace(tmp, out_path)
    return out_path, None


def read_svgs(folder):
    out = {}
    if not os.path.isdir(folder):
        return out
    for n in sorted(os.listdir(folder)):
        if n.endswith(".svg"):
            with open(os.path.join(folder, n), encoding="utf-8") as f:
                out[n[:-4]] = f.read()
    return out


def plan(src, out):
    """Returns (render jobs, pivots) for every image the drawings make."""
    libs = {s: t for s, t in read_svgs(os.path.join(src, "assets", "scenes")).items() if s.startswith("lib_")}
    drawings = {}
    for stem, text in read_svgs(os.path.join(src, "assets", "riding")).items():
        if not NAME_RE.fullmatch(stem):
            raise ArtError(f"{stem}.svg: drawing names may hold only a-z, 0-9 and _")
        if stem.startswith("lib_"):
            libs[stem] = text
        else:
            drawings[stem] = text
    folder = os.path.join(out, OUT_FOLDER)
    jobs, pivots, made = [], {}, {}
    for stem, text in drawings.items():
        variants = {stem: {}}
        m = VARIANTS_RE.search(text)
        if m:
            try:
                variants = json.loads(m.group(1))
            except ValueError as e:
                raise ArtError(f"{stem}.svg: variants are not JSON: {e}")
            if not isinstance(variants, dict) or not variants:
                raise ArtError(f"{stem}.svg: variants must map image names to values")
        pivot = None
        p = PIVOT_RE.search(text)
        if p:
            try:
                pivot = json.loads(p.group(1))
            except ValueError:
                pivot = None
            if (not isinstance(pivot, list) or len(pivot) != 2
                    or not all(isinstance(v, (int, float)) and 0 <= v <= 1 for v in pivot)):
                raise ArtError(f"{stem}.svg: pivot must be [fx, fy] with fractions 0..1")
        zoom = 1.0
        res = RESOLUTION_RE.search(text)
        if res:
            zoom = float(res.group(1))
            if not 0 < zoom <= 1:
                raise ArtError(f"{stem}.svg: resolution must be above 0 and at most 1")
        body = inline_libs(text, libs, stem)
        for name, values in variants.items():
            if not NAME_RE.fullmatch(name):
                raise ArtError(f'{stem}.svg: image name "{name}" may hold only a-z, 0-9 and _')
            if name in made:
                raise ArtError(f"{stem}.svg: image {name} is also made by {made[name]}.svg")
            made[name] = stem
            filled = fill_in(body, values if isinstance(values, dict) else {}, f"{stem}.svg ({name})")
            w, h = svg_size(filled, f"{stem}.svg ({name})")
            if pivot is not None:
                pivots[name] = [round(pivot[0] * w * zoom, 2), round(pivot[1] * h * zoom, 2)]
            jobs.append((filled, os.path.join(folder, name + "-half.png"), zoom))
    return jobs, pivots


def inputs_hash(src):
    h = hashlib.sha256()
    ver = subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True).stdout
    h.update(ver.encode())
    files = [os.path.abspath(__file__)]
    for sub in ("riding", "scenes"):
        d = os.path.join(src, "assets", sub)
        if os.path.isdir(d):
            files += [os.path.join(d, n) for n in sorted(os.listdir(d))
                      if n.endswith(".svg") and (sub == "riding" or n.startswith("lib_"))]
    for path in files:
        h.update(os.path.relpath(path, src).encode() + b"\0")
        with open(path, "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--src", required=True, help="repository root")
    ap.add_argument("--out", required=True, help="content directory")
    ap.add_argument("--force", action="store_true", help="regenerate even when nothing changed")
    args = ap.parse_args()
    src, out = os.path.abspath(args.src), os.path.abspath(args.out)
    t0 = time.monotonic()
    try:
        jobs, pivots = plan(src, out)
    except ArtError as e:
        print(f"riding art: {e}", file=sys.stderr)
        return 1
    folder = os.path.join(out, OUT_FOLDER)
    pivots_out = os.path.join(folder, "_pivots.json")
    stamp = os.path.join(out, ".stamps", STAMP_NAME)
    digest = inputs_hash(src)
    expected = [j[1] for j in jobs] + [pivots_out]
    try:
        with open(stamp, encoding="utf-8") as f:
            unchanged = f.read().strip() == digest
    except OSError:
        unchanged = False
    if unchanged and not args.force and all(os.path.exists(p) for p in expected):
        print("riding art: up to date")
        return 0

    os.makedirs(folder, exist_ok=True)
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    if os.path.exists(stamp):
        os.remove(stamp)  # a run that fails half-way must not look finished
    jobs.sort(key=lambda j: -len(j[0]))
    failed = []
    with multiprocessing.Pool(max(1, min(len(jobs), os.cpu_count() or 1))) as pool:
        for path, err in pool.imap_unordered(render, jobs):
            if err:
                failed.append(f"{os.path.relpath(path, out)}: {err.strip()}")
    if failed:
        print("riding art: rendering failed:\n  " + "\n  ".join(failed), file=sys.stderr)
        return 1
    keep = set(j[1] for j in jobs)
    for n in os.listdir(folder):
        p = os.path.join(folder, n)
        if (n.endswith(".png") or n.endswith(".tmp")) and p not in keep:
            os.remove(p)
    with open(pivots_out + ".tmp", "w", encoding="utf-8") as f:
        f.write(json.dumps(pivots, indent=1, sort_keys=True) + "\n")
    os.replace(pivots_out + ".tmp", pivots_out)
    with open(stamp + ".tmp", "w", encoding="utf-8") as f:
        f.write(digest + "\n")
    os.replace(stamp + ".tmp", stamp)
    print(f"riding art: {len(jobs)} images in {time.monotonic() - t0:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
