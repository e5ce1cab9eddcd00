#!/usr/bin/env python3
"""Horse box artwork: the box interior, the grooming tools, the hoof with its clods of
dirt, the hoof pick, the sparkles and the brushing gleam.

    python3 tools/horsebox_art/generate.py --src <repo> --out <contentdir>

Sources are the SVG drawings in assets/horsebox/, drawn at 100 pixels per world unit.
{{name}} in a drawing is a colour of assets/ui/palette.json. Each drawing becomes
<out>/Sprites/HorseBox/<name>-half.png; drawings not anchored at their centre get an
entry in that folder's _pivots.json (PIVOTS below).

Nothing is done when neither the sources, the palette nor this tool have changed since
the last run (stamp file <out>/.stamps/horsebox_art.sha256).
"""
import argparse
import hashlib
import json
import os
import re
import subprocess
import sys

STAMP_NAME = "horsebox_art.sha256"
OUT_DIR = ("Sprites", "HorseBox")
# Pivots in pixels from the top-left, by file stem: the gleam grows from its root.
PIVOTS = {"hair_strand": ("bottom",)}

_SLOT = re.compile(r"\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}")
_SIZE = re.compile(r'<svg\b[^>]*?\swidth="([0-9.]+)"[^>]*?\sheight="([0-9.]+)"', re.S)


def sources(src_root):
    art = os.path.join(src_root, "assets", "horsebox")
    names = sorted(n for n in os.listdir(art) if n.endswith(".svg"))
    return art, names


def fingerprint(src_root, art, names):
    h = hashlib.sha256()
    paths = [os.path.abspath(__file__), os.path.join(src_root, "assets", "ui", "palette.json")]
    paths += [os.path.join(art, n) for n in names]
    for p in paths:
        h.update(os.path.basename(p).encode())
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def fill(text, palette, name):
    def sub(m):
        key = m.group(1)
        if key not in palette:
            raise SystemExit(f"{name}: unknown colour {{{{{key}}}}}")
        return palette[key]
    return _SLOT.sub(sub, text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    art, names = sources(args.src)
    out = os.path.join(args.out, *OUT_DIR)
    stamp_dir = os.path.join(args.out, ".stamps")
    stamp = os.path.join(stamp_dir, STAMP_NAME)
    digest = fingerprint(args.src, art, names)
    expected = [os.path.join(out, n[:-4] + "-half.png") for n in names]
    if os.path.exists(stamp) and all(os.path.exists(p) for p in expected):
        with open(stamp) as f:
            if f.read().strip() == digest:
                print("horsebox_art: up to date")
                return 0

    with open(os.path.join(args.src, "assets", "ui", "palette.json"), encoding="utf-8") as f:
        palette = {k: v for k, v in json.load(f).items() if isinstance(v, str)}
    os.makedirs(out, exist_ok=True)
    pivots = {}
    for n in names:
        stem = n[:-4]
        with open(os.path.join(art, n), encoding="utf-8") as f:
            text = fill(f.read(), palette, n)
        m = _SIZE.search(text)
        if not m:
            raise SystemExit(f"{n}: the root needs width and height in pixels")
        w, h = float(m.group(1)), float(m.group(2))
        target = os.path.join(out, stem + "-half.png")
        subprocess.run(["rsvg-convert", "--format=png", "-o", target], input=text.encode("utf-8"), check=True)
        if stem in PIVOTS and PIVOTS[stem][0] == "bottom":
            pivots[stem + "-half"] = [w / 2, h]
    with open(os.path.join(out, "_pivots.json"), "w", encoding="utf-8") as f:
        json.dump(pivots, f, indent=1, sort_keys=True)
    os.makedirs(stamp_dir, exist_ok=True)
    with open(stamp, "w") as f:
        f.write(digest + "\n")
    print(f"horsebox_art: {len(names)} drawings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
