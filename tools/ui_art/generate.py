#!/usr/bin/env python3
"""Rasterises the interface artwork and the host portraits.

    python3 tools/ui_art/generate.py --src <repo> --out <contentdir>
    python3 tools/ui_art/generate.py --src <repo> --out <contentdir> --catalog assets/ui/CATALOG.md

Sources live in assets/ui/: one SVG drawing per look (a round button, a panel, a
portrait ...) and the sprites_*.json tables, which list every sprite with the drawing it comes
from and the values it fills in. Drawings are plain SVG at 100 pixels per world unit
with {{name}} slots:
  - {{name}} is a value of the sprite (or of the drawing's defaults, or of palette.json);
  - a value "@file.svg" puts that whole drawing in place (icons inside buttons);
  - {{expression}} is arithmetic over the numeric values ({{w - 20}}).
A drawing may start with <!-- defaults: {json} --> to give its own default values.

Every sprite is written as <out>/Sprites/<dir>/<name>-half.png and trimmed to its
visible pixels unless it says "trim": false (frame pieces whose size the layout
relies on). Sprites that are not anchored at their centre get an entry in the
folder's _pivots.json (file stem -> [px, py] from the top-left).

Nothing is done when neither the sources nor this tool have changed since the last
run (stamp file <out>/.stamps/ui_art.sha256).
"""
import argparse
import hashlib
import json
import math
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngtrim  # noqa: E402

TOOL_DIR = os.path.dirname(os.path.abspath(__file__))
OWN_DIRS = ("UI", "Hosts")
STAMP_NAME = "ui_art.sha256"

_SLOT = re.compile(r"\{\{(.*?)\}\}", re.S)
_DEFAULTS = re.compile(r"<!--\s*defaults:\s*(\{.*?\})\s*-->", re.S)
_PROLOG = re.compile(r"<\?xml.*?\?>", re.S)


# ---------------------------------------------------------------------------
# Sources


def load_sources(src_root):
    art = os.path.join(src_root, "assets", "ui")
    table = []
    for name in sorted(os.listdir(art)):
        if name.startswith("sprites") and name.endswith(".json"):
            with open(os.path.join(art, name), encoding="utf-8") as f:
                table += json.load(f)
    with open(os.path.join(art, "palette.json"), encoding="utf-8") as f:
        palette = json.load(f)
    return art, table, palette


def input_files(src_root):
    files = []
    for base in (os.path.join(src_root, "assets", "ui"), TOOL_DIR):
        for dirpath, _, names in os.walk(base):
            for n in names:
                # CATALOG.md is written from the table, so it is not an input.
                if n.endswith((".svg", ".json", ".py", ".md", ".sh")) and n != "CATALOG.md":
                    files.append(os.path.join(dirpath, n))
    return sorted(files)


def inputs_hash(src_root):
    h = hashlib.sha256()
    for path in input_files(src_root):
        rel = os.path.relpath(path, src_root)
        h.update(rel.encode() + b"\0")
        with open(path, "rb") as f:
            h.update(f.read())
        h.update(b"\0")
    try:
        version = subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True).stdout
    except OSError:
        version = ""
    h.update(version.encode())
    return h.hexdigest()


# ---------------------------------------------------------------------------
# Templating


def _fmt(value):
    if isinstance(value, float):
        if value == int(value):
            return str(int(value))
        return ("%.3f" % value).rstrip("0").rstrip(".")
    return str(value)


def expand(art_dir, file_name, values, palette, depth=0):
    """Returns the SVG text of drawing file_name with its slots filled."""
    if depth > 8:
        raise ValueError("drawings include each other too deeply: " + file_name)
    with open(os.path.join(art_dir, file_name), encoding="utf-8") as f:
        text = f.read()
    text = _PROLOG.sub("", text)
    merged = dict(palette)
    m = _DEFAULTS.search(text)
    if m:
        merged.update(json.loads(m.group(1)))
        text = text[:m.start()] + text[m.end():]
    # The sprite's values win over the drawing's defaults, which win over the palette.
    # An included drawing sees the sprite's values and its own defaults, not those of
    # the drawing that includes it.
    merged.update(values)
    namespace = {k: v for k, v in merged.items() if not isinstance(v, bool)}

    def fill(text_in, seen=()):
        def slot(match):
            key = match.group(1).strip()
            if key in merged:
                value = merged[key]
                if isinstance(value, str) and value.startswith("@"):
                    return expand(art_dir, value[1:], values, palette, depth + 1)
                if isinstance(value, str) and "{{" in value:
                    if key in seen:
                        raise ValueError("%s: value %s refers to itself" % (file_name, key))
                    return fill(value, seen + (key,))
                return _fmt(value)
            try:
                return _fmt(eval(key, {"__builtins__": {}}, namespace))  # our own drawings only
            except Exception as exc:  # noqa: BLE001 - report which slot of which drawing broke
                raise ValueError("%s: cannot fill {{%s}}: %s" % (file_name, key, exc)) from None
        return _SLOT.sub(slot, text_in)

    namespace.update({"sqrt": math.sqrt, "sin": math.sin, "cos": math.cos, "pi": math.pi,
                      "min": min, "max": max, "abs": abs, "round": round,
                      "c": lambda name: fill("{{%s}}" % name)})
    return fill(text).strip()


# ---------------------------------------------------------------------------
# Rendering


def render_one(job):
    art_dir, entry, palette, out_root = job
    svg = expand(art_dir, entry["src"], entry.get("vars", {}), palette)
    proc = subprocess.run(["rsvg-convert", "-f", "png"], input=svg.encode("utf-8"),
                          capture_output=True)
    if proc.returncode != 0:
        raise RuntimeError("rsvg-convert failed for %s: %s" % (entry["name"], proc.stderr.decode()))
    data = proc.stdout
    if entry.get("trim", True):
        data, size, offset = pngtrim.trim(data)
    else:
        w, h, _ = pngtrim.read_rgba(data)
        size, offset = (w, h), (0, 0)
    folder = os.path.join(out_root, "Sprites", entry.get("dir", "UI"))
    target = os.path.join(folder, entry["name"] + "-half.png")
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".tmp-", suffix=".png")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(tmp, 0o644)
    os.replace(tmp, target)
    return entry["name"], entry.get("dir", "UI"), size, offset


def pivot_of(entry, size, offset):
    """Pivot in pixels from the top-left for sprites not anchored at their centre. A pivot
    given as [px, py] is in the drawing's pixels and moves with the trimming."""
    pivot = entry.get("pivot")
    w, h = size
    if pivot is None:
        return None
    if pivot == "left":
        return [0, h / 2]
    if pivot == "right":
        return [w, h / 2]
    if pivot == "bottom":
        return [w / 2, h]
    if pivot == "top":
        return [w / 2, 0]
    return [pivot[0] - offset[0], pivot[1] - offset[1]]


def borders_of(entry):
    """9-slice borders in pixels (left, bottom, right, top), or None."""
    b = entry.get("slice")
    if b is None:
        return None
    if isinstance(b, (int, float)):
        return [b, b, b, b]
    return list(b)


# ---------------------------------------------------------------------------
# Catalog


def write_catalog(path, art_dir, table, results):
    with open(os.path.join(art_dir, "catalog_intro.md"), encoding="utf-8") as f:
        lines = [f.read().rstrip(), ""]
    by_name = {(r[1], r[0]): r for r in results}
    groups = []
    for entry in table:
        if entry.get("group", "Other") not in groups:
            groups.append(entry.get("group", "Other"))
    for group in groups:
        lines += ["", "## " + group, "", "| Sprite | Size (units) | What it is |", "|---|---|---|"]
        for entry in (e for e in table if e.get("group", "Other") == group):
            folder = entry.get("dir", "UI")
            _, _, (w, h), _ = by_name[(folder, entry["name"])]
            about = entry.get("about", "")
            pivot = entry.get("pivot")
            if pivot:
                about += " Pivot: %s." % (pivot if isinstance(pivot, str) else "see _pivots.json")
            b = borders_of(entry)
            if b:
                about += " 9-slice borders (left, bottom, right, top): %s px." % ", ".join(_fmt(v) for v in b)
            if entry.get("trim", True) is False:
                about += " Not trimmed (exact size)."
            lines.append("| `Sprites/%s/%s` | %s x %s | %s |" % (folder, entry["name"], _fmt(w / 100.0),
                                                           _fmt(h / 100.0), about.strip()))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines).rstrip() + "\n")


# ---------------------------------------------------------------------------


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", required=True, help="repository root")
    parser.add_argument("--out", required=True, help="content directory")
    parser.add_argument("--catalog", help="also (re)write this CATALOG.md from the sprite table")
    parser.add_argument("--force", action="store_true", help="ignore the stamp")
    parser.add_argument("--only", help="render only sprites whose name contains this text (no stamp)")
    args = parser.parse_args(argv)

    started = time.time()
    src_root = os.path.abspath(args.src)
    out_root = os.path.abspath(args.out)
    art_dir, table, palette = load_sources(src_root)

    names = [(e.get("dir", "UI"), e["name"]) for e in table]
    dupes = {n for n in names if names.count(n) > 1}
    if dupes:
        sys.exit("sprite names used twice: %s" % sorted(dupes))
    bad_dir = {e.get("dir", "UI") for e in table} - set(OWN_DIRS)
    if bad_dir:
        sys.exit("sprites may only go to Sprites/UI or Sprites/Hosts, not %s" % sorted(bad_dir))

    stamp_dir = os.path.join(out_root, ".stamps")
    stamp_path = os.path.join(stamp_dir, STAMP_NAME)
    digest = inputs_hash(src_root)
    expected = ["Sprites/%s/%s-half.png" % n for n in names]
    if not args.force and not args.only and not args.catalog and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            same = f.readline().strip() == digest
        if same and all(os.path.exists(os.path.join(out_root, p)) for p in expected):
            print("ui_art: up to date")
            return 0

    for d in OWN_DIRS:
        os.makedirs(os.path.join(out_root, "Sprites", d), exist_ok=True)
    os.makedirs(stamp_dir, exist_ok=True)

    todo = [e for e in table if not args.only or args.only in e["name"]]
    # Big drawings first so the pool stays busy to the end.
    todo.sort(key=lambda e: -os.path.getsize(os.path.join(art_dir, e["src"])))
    jobs = [(art_dir, e, palette, out_root) for e in todo]
    with multiprocessing.Pool(min(len(jobs), os.cpu_count() or 4) or 1) as pool:
        results = pool.map(render_one, jobs, chunksize=1)

    problems = []
    for r in results:
        entry = next(e for e in table if e["name"] == r[0] and e.get("dir", "UI") == r[1])
        b = borders_of(entry)
        w, h = r[2]
        if b and (b[0] + b[2] >= w or b[1] + b[3] >= h):
            problems.append("%s: 9-slice borders %s leave no middle in %dx%d" % (r[0], b, w, h))
    if problems:
        sys.exit("\n".join(problems))

    if args.only:
        print("ui_art: rendered %d sprites in %.2f s" % (len(results), time.time() - started))
        return 0

    # Pivots of sprites that are not centred and 9-slice borders, one file each per folder.
    sizes = {(r[1], r[0]): r[2] for r in results}
    offsets = {(r[1], r[0]): r[3] for r in results}
    for d in OWN_DIRS:
        pivots = {}
        borders = {}
        for e in table:
            if e.get("dir", "UI") != d:
                continue
            p = pivot_of(e, sizes[(d, e["name"])], offsets[(d, e["name"])])
            if p is not None:
                pivots[e["name"] + "-half"] = p
            b = borders_of(e)
            if b is not None:
                borders[e["name"] + "-half"] = b
        for file_name, data in (("_pivots.json", pivots), ("_borders.json", borders)):
            path = os.path.join(out_root, "Sprites", d, file_name)
            if data:
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(data, f, indent=1, sort_keys=True)
                    f.write("\n")
            elif os.path.exists(path):
                os.remove(path)

    # Remove what an earlier run wrote and the table no longer lists (the stamp file
    # keeps the list of written files below the hash).
    if os.path.exists(stamp_path):
        with open(stamp_path) as f:
            for rel in f.read().split()[1:]:
                if rel not in expected and rel.startswith(("Sprites/UI/", "Sprites/Hosts/")):
                    try:
                        os.remove(os.path.join(out_root, rel))
                    except FileNotFoundError:
                        pass
    if args.catalog:
        write_catalog(os.path.abspath(args.catalog), art_dir, table, results)

    with open(stamp_path, "w") as f:
        f.write(digest + "\n" + "\n".join(expected) + "\n")
    print("ui_art: %d sprites in %.2f s" % (len(results), time.time() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
