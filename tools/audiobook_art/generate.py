#!/usr/bin/env python3
"""Rasterises the audiobook's artwork: the task badges (earned and still to earn), the
chapter pictures, the tent's inside and the pieces of the chapter list and badge drawer.

    python3 tools/audiobook_art/generate.py --src <repo> --out <contentdir>

Sources live in assets/audiobook/art/ (plain SVG at 100 pixels per world unit):
  - sprites.json lists every sprite: its drawing, its size and the values it fills in;
  - a drawing may place a part with <include src="parts/x.svg" name="value" .../>: the
    part's {{name}} slots take the values, a "transform" attribute moves the part;
  - a badge is badge.svg around its motif (badges/motif_NN.svg); the one still to earn is
    the same badge faded to grey with a padlock.
Everything is written to <out>/Sprites/Audiobook/<name>-half.png, plus _borders.json for
the 9-slice pieces.

Nothing is done when neither the sources nor this tool have changed since the last run
(stamp file <out>/.stamps/audiobook_art.sha256).
"""
import argparse
import hashlib
import json
import multiprocessing
import os
import re
import subprocess
import sys

TOOL_DIR = os.path.dirname(os.path.abspath(__file__))
STAMP_NAME = "audiobook_art.sha256"
OUT_DIR = os.path.join("Sprites", "Audiobook")

_INCLUDE = re.compile(r"<include\s+([^>]*?)/>", re.S)
_ATTR = re.compile(r'([\w-]+)="([^"]*)"')
_SLOT = re.compile(r"\{\{(.*?)\}\}", re.S)


class ArtError(Exception):
    pass


def art_dir(src):
    return os.path.join(src, "assets", "audiobook", "art")


def read(base, rel):
    path = os.path.join(base, rel)
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise ArtError(f"cannot read {rel}: {e}") from None


def strip_comments(text):
    """Drops the drawings' comments (their defaults are read before this)."""
    return re.sub(r"<!--.*?-->", "", text, flags=re.S)


def fill(text, values, what):
    numbers = {}
    for k, v in values.items():
        try:
            numbers[k] = float(v)
        except (TypeError, ValueError):
            pass

    def slot(m):
        key = m.group(1).strip()
        if key in values:
            return str(values[key])
        # Arithmetic over the numeric values ({{w - 12}}); our own drawings only.
        try:
            result = eval(key, {"__builtins__": {}}, numbers)  # noqa: S307
        except Exception:  # noqa: BLE001 - say which slot of which drawing broke
            raise ArtError(f"{what}: cannot fill {{{{{key}}}}}") from None
        return ("%.3f" % result).rstrip("0").rstrip(".")
    return _SLOT.sub(slot, text)


def expand(base, text, values, what, depth=0):
    """Fills the slots of `text` and replaces its includes by their parts."""
    if depth > 6:
        raise ArtError(f"{what}: parts include each other too deeply")

    def include(m):
        attrs = {k: fill(v, values, what) for k, v in _ATTR.findall(m.group(1))}
        src = attrs.pop("src", None)
        if not src:
            raise ArtError(f"{what}: an include without src")
        transform = attrs.pop("transform", "")
        part = read(base, src)
        part_defaults = {}
        dm = re.search(r"<!--\s*defaults:\s*(\{.*?\})\s*-->", part, re.S)
        if dm:
            part_defaults = json.loads(dm.group(1))
            part = part[:dm.start()] + part[dm.end():]
        merged = dict(values)
        merged.update(part_defaults)
        merged.update(attrs)
        body = expand(base, strip_comments(part), merged, src, depth + 1)
        return f'<g transform="{transform}">{body}</g>' if transform else f"<g>{body}</g>"

    return fill(_INCLUDE.sub(include, text), values, what)


def document(body, w, h, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>")


GREY = ('<filter id="stilltoearn" x="-5%" y="-5%" width="110%" height="110%">'
        '<feColorMatrix type="saturate" values="0.08"/>'
        '<feComponentTransfer><feFuncR type="linear" slope="0.62" intercept="0.3"/>'
        '<feFuncG type="linear" slope="0.62" intercept="0.3"/>'
        '<feFuncB type="linear" slope="0.62" intercept="0.32"/></feComponentTransfer></filter>')


def plan(src):
    base = art_dir(src)
    try:
        table = json.loads(read(base, "sprites.json"))
    except json.JSONDecodeError as e:
        raise ArtError(f"sprites.json: {e}") from None
    palette = table.get("palette", {})
    jobs, borders = [], {}
    for s in table["sprites"]:
        name, w, h = s["name"], s["w"], s["h"]
        values = dict(palette)
        values.update(s.get("vars", {}))
        values.update({"w": w, "h": h})
        body = expand(base, strip_comments(read(base, s["src"])), values, s["src"])
        jobs.append((document(body, w, h), name))
        if "slice" in s:
            borders[name + "-half"] = s["slice"]
    for b in table["badges"]:
        n = b["id"]
        values = dict(palette)
        values.update(b)
        motif = expand(base, strip_comments(read(base, f"badges/motif_{n:02d}.svg")), values, f"motif_{n:02d}")
        values["motif"] = motif
        frame = strip_comments(read(base, "badge.svg")).replace("<motif/>", motif)
        earned = expand(base, frame, values, "badge.svg")
        size = table["badge_size"]
        jobs.append((document(earned, size, size), f"badge_{n:02d}"))
        lock = expand(base, strip_comments(read(base, "parts/padlock.svg")), values, "padlock.svg")
        locked = (f'<g filter="url(#stilltoearn)" opacity="0.92">{earned}</g>'
                  f'<g transform="translate({size - 92} {size - 104})">{lock}</g>')
        jobs.append((document(locked, size, size, GREY), f"badge_{n:02d}_locked"))
    return jobs, borders


def render(job):
    svg, path = job
    tmp = path + ".tmp"
    r = subprocess.run(["rsvg-convert", "--format", "png", "-o", tmp], input=svg.encode("utf-8"), capture_output=True)
    if r.returncode != 0 or not os.path.exists(tmp):
        return path, r.stderr.decode("utf-8", "replace") or "rsvg-convert failed"
    os.replace(tmp, path)
    return path, None


def inputs_hash(src):
    h = hashlib.sha256()
    files = []
    for root in (art_dir(src), TOOL_DIR):
        for dirpath, _, names in os.walk(root):
            files += [os.path.join(dirpath, n) for n in names if n.endswith((".svg", ".json", ".py"))]
    for path in sorted(files):
        h.update(os.path.relpath(path, src).encode() + b"\0")
        with open(path, "rb") as f:
            h.update(f.read())
    try:
        h.update(subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True).stdout.encode())
    except OSError:
        pass
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--src", required=True, help="repository root")
    ap.add_argument("--out", required=True, help="content directory")
    ap.add_argument("--force", action="store_true", help="regenerate even when nothing changed")
    args = ap.parse_args()
    src, out = os.path.abspath(args.src), os.path.abspath(args.out)
    try:
        jobs, borders = plan(src)
    except ArtError as e:
        print(f"audiobook art: {e}", file=sys.stderr)
        return 1
    folder = os.path.join(out, OUT_DIR)
    expected = [os.path.join(folder, name + "-half.png") for _, name in jobs]
    stamp = os.path.join(out, ".stamps", STAMP_NAME)
    digest = inputs_hash(src)
    try:
        with open(stamp, encoding="utf-8") as f:
            unchanged = f.read().strip() == digest
    except OSError:
        unchanged = False
    if unchanged and not args.force and all(os.path.exists(p) for p in expected):
        print("audiobook art: up to date")
        return 0
    os.makedirs(folder, exist_ok=True)
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    if os.path.exists(stamp):
        os.remove(stamp)  # a run that fails half-way must not look finished
    work = [(svg, os.path.join(folder, name + "-half.png")) for svg, name in jobs]
    work.sort(key=lambda j: -len(j[0]))
    failed = []
    with multiprocessing.Pool(max(1, min(len(work), os.cpu_count() or 1, 4))) as pool:
        for path, err in pool.imap_unordered(render, work):
            if err:
                failed.append(f"{os.path.relpath(path, out)}: {err.strip()}")
    if failed:
        print("audiobook art: rendering failed:\n  " + "\n  ".join(failed), file=sys.stderr)
        return 1
    keep = set(os.path.basename(p) for p in expected) | {"_borders.json"}
    for n in os.listdir(folder):
        if n not in keep:
            os.remove(os.path.join(folder, n))
    with open(os.path.join(folder, "_borders.json"), "w", encoding="utf-8") as f:
        json.dump(borders, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(stamp + ".tmp", "w", encoding="utf-8") as f:
        f.write(digest + "\n")
    os.replace(stamp + ".tmp", stamp)
    print(f"audiobook art: {len(work)} images")
    return 0


if __name__ == "__main__":
    sys.exit(main())
