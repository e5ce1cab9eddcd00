#!/usr/bin/env python3
"""Scene artwork: the map landscape (in tiles), the map's places with their glow
highlights, the map decorations and the screen backgrounds.

    python3 tools/scene_art/generate.py --src <repo> --out <contentdir>

Sources are the SVG drawings in assets/scenes/ and the map layout assets/map/places.json.
Every drawing is authored at 100 pixels per world unit, so a drawing's pixel size is
its size in the game. Files named lib_*.svg hold shared symbols (trees, flowers, ...);
a drawing uses them as href="lib_nature.svg#tree_round" and the generator copies the
symbols in before rasterising, so rsvg-convert reads everything from stdin.

Writes only:
    <out>/Sprites/Map/*-half.png, <out>/Sprites/Map/_borders.json
    <out>/Sprites/Backgrounds/*-half.png
    <out>/Data/map_places.json
    <out>/.stamps/scene_art.sha256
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

PPU = 100  # pixels per world unit of every "-half" sprite
MAX_TILE_PX = 2048  # largest texture side the map tiles may have
STAMP_NAME = "scene_art.sha256"

# The seven places of the map and what each one opens: the map builder turns each into
# a MapPlaceBtn, so a typo here would silently break a place.
PLACE_ROLES = {
    "race": ("Tournament", 0),
    "cross_country": ("Tournament", 1),
    "show_jumping": ("Tournament", 2),
    "food_station": ("FoodStation", None),
    "farrier": ("Horseshoegame", None),
    "audiobook": ("AudiobookRoom", None),
    "trophy_room": ("TrophyRoom", None),
}

# Sprite-name suffix of a place's highlight; it is made from the place's own drawing.
GLOW_SUFFIX = "_glow"

# Nine-slice borders (left, bottom, right, top, in pixels) of stretchable map sprites.
BORDERS = {"label_banner": [70, 20, 70, 20]}


class ArtError(Exception):
    pass


# ---------------------------------------------------------------- SVG text helpers

ROOT_RE = re.compile(r"<svg\b[^>]*>", re.S)
LIB_REF_RE = re.compile(r'href="(lib_[A-Za-z0-9_]+)\.svg#')
DEFS_RE = re.compile(r"<defs>(.*)</defs>", re.S)


def root_tag(text, name):
    m = ROOT_RE.search(text)
    if not m:
        raise ArtError(f"{name}: no <svg> root element")
    return m


def svg_size(text, name):
    tag = root_tag(text, name).group(0)
    w = re.search(r'\swidth="([0-9.]+)"', tag)
    h = re.search(r'\sheight="([0-9.]+)"', tag)
    if not w or not h:
        raise ArtError(f"{name}: the root needs width and height in pixels")
    return float(w.group(1)), float(h.group(1))


def inline_libs(text, libs, name):
    """Copies the symbols of every referenced lib_*.svg into the drawing."""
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
    m = root_tag(text, name)
    return text[: m.end()] + "<defs>" + "".join(defs) + "</defs>" + text[m.end():]


def with_view(text, name, x, y, w, h):
    """The same drawing, showing only the pixel rectangle (x, y, w, h)."""
    m = root_tag(text, name)
    tag = re.sub(r'\s(width|height|viewBox)="[^"]*"', "", m.group(0))
    tag = tag[:-1].rstrip("/") + f' width="{w}" height="{h}" viewBox="{x} {y} {w} {h}">'
    return text[: m.start()] + tag + text[m.end():]


def svg_view(text, name):
    """The user-space rectangle the drawing shows: its viewBox, or 0 0 width height."""
    tag = root_tag(text, name).group(0)
    vb = re.search(r'\sviewBox="([^"]*)"', tag)
    if vb:
        x, y, w, h = (float(v) for v in vb.group(1).replace(",", " ").split())
        return x, y, w, h
    return (0.0, 0.0) + svg_size(text, name)


def glow_filter(x, y, w, h):
    # A halo of the drawing's silhouette: a wide soft gold glow with a bright rim next
    # to the outline, and nothing inside the drawing itself, so the halo can sit behind
    # or in front of the place. Faint shadows (alpha below one half) do not count as
    # silhouette, so the halo follows the building, not its shadow.
    # Growing the silhouette is done by blurring it and cutting the blur off low, which
    # rounds the corners like a dilation but costs a fraction of one.
    return f"""<filter id="lumo_glow" filterUnits="userSpaceOnUse" x="{x}" y="{y}" width="{w}" height="{h}" color-interpolation-filters="sRGB">
<feComponentTransfer in="SourceAlpha" result="solid"><feFuncA type="discrete" tableValues="0 1"/></feComponentTransfer>
<feGaussianBlur in="solid" stdDeviation="9" result="b1"/>
<feComponentTransfer in="b1" result="fat"><feFuncA type="linear" slope="12" intercept="-0.6"/></feComponentTransfer>
<feGaussianBlur in="fat" stdDeviation="10" result="b2"/>
<feComponentTransfer in="b2" result="soft"><feFuncA type="linear" slope="2.6"/></feComponentTransfer>
<feFlood flood-color="#FFCF33"/><feComposite in2="soft" operator="in" result="outer"/>
<feGaussianBlur in="solid" stdDeviation="5" result="b3"/>
<feComponentTransfer in="b3" result="thin"><feFuncA type="linear" slope="12" intercept="-0.6"/></feComponentTransfer>
<feGaussianBlur in="thin" stdDeviation="2" result="thinsoft"/>
<feFlood flood-color="#FFFBE3"/><feComposite in2="thinsoft" operator="in" result="rim"/>
<feMerge result="halo"><feMergeNode in="outer"/><feMergeNode in="rim"/></feMerge>
<feComposite in="halo" in2="solid" operator="out"/>
</filter>"""


def as_glow(text, name):
    m = root_tag(text, name)
    end = text.rfind("</svg>")
    return (text[: m.end()] + "<defs>" + glow_filter(*svg_view(text, name)) + "</defs>"
            + '<g filter="url(#lumo_glow)">' + text[m.end():end] + "</g></svg>")


# ---------------------------------------------------------------- rendering

def render(job):
    svg_text, out_path = job
    tmp = out_path + ".tmp"
    t0 = time.monotonic()
    r = subprocess.run(["rsvg-convert", "--format", "png", "-o", tmp],
                       input=svg_text.encode("utf-8"), capture_output=True)
    if r.returncode != 0 or not os.path.exists(tmp):
        return out_path, r.stderr.decode("utf-8", "replace") or "rsvg-convert failed", 0
    os.replace(tmp, out_path)
    return out_path, None, time.monotonic() - t0


# ---------------------------------------------------------------- the layout file

def sprite_stem(path, folder, what):
    prefix = f"Sprites/{folder}/"
    if not isinstance(path, str) or not path.startswith(prefix) or path.endswith("-half"):
        raise ArtError(f'{what}: sprite "{path}" must be a path like "{prefix}name" (without "-half")')
    stem = path[len(prefix):]
    if not re.fullmatch(r"[a-z0-9_]+", stem):
        raise ArtError(f'{what}: sprite name "{stem}" may hold only a-z, 0-9 and _')
    return stem


def number(obj, key, what):
    v = obj.get(key)
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        raise ArtError(f"{what}: {key} must be a number")
    return float(v)


def rect(cx, cy, w, h):
    return (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_place(p, what, sizes, map_rect):
    """A tappable thing on the map: its sprite, highlight, position and collider."""
    stem = sprite_stem(p.get("sprite"), "Map", what)
    if stem not in sizes:
        raise ArtError(f"{what}: no drawing assets/scenes/{stem}.svg")
    if p.get("highlight") != p["sprite"] + GLOW_SUFFIX:
        raise ArtError(f'{what}: highlight must be "{p["sprite"]}{GLOW_SUFFIX}"')
    x, y = number(p, "x", what), number(p, "y", what)
    w, h = (s / PPU for s in sizes[stem])
    body = rect(x, y, w, h)
    if not (map_rect[0] <= body[0] and body[2] <= map_rect[2]
            and map_rect[1] <= body[1] and body[3] <= map_rect[3]):
        raise ArtError(f"{what}: its sprite ({w:g} x {h:g}) at ({x:g}, {y:g}) sticks out of the map")
    c = p.get("collider")
    if not isinstance(c, dict):
        raise ArtError(f"{what}: collider missing")
    cw, ch = number(c, "width", what), number(c, "height", what)
    cx, cy = number(c, "x", what), number(c, "y", what)
    if cw <= 0 or ch <= 0:
        raise ArtError(f"{what}: collider must have a size")
    col = rect(x + cx, y + cy, cw, ch)
    eps = 1e-6
    if col[0] < body[0] - eps or col[2] > body[2] + eps or col[1] < body[1] - eps or col[3] > body[3] + eps:
        raise ArtError(f"{what}: collider is larger than its sprite")
    label = p.get("label")
    if label is not None and (not isinstance(label, str) or not label.strip()):
        raise ArtError(f"{what}: label must be a non-empty text")
    return stem, col


def load_layout(path, sizes):
    """Reads and checks assets/map/places.json; returns the render plan for the map."""
    try:
        with open(path, encoding="utf-8") as f:
            layout = json.load(f)
    except (OSError, ValueError) as e:
        raise ArtError(f"{path}: {e}")
    if layout.get("pixelsPerUnit") != PPU:
        raise ArtError(f"{path}: pixelsPerUnit must be {PPU}")
    m = layout.get("map") or {}
    mw, mh = number(m, "width", "map"), number(m, "height", "map")
    if mh < 15.36:
        raise ArtError("map: must be at least as tall as the screen (15.36 units)")
    source = m.get("source")
    if source not in sizes:
        raise ArtError(f"map: no drawing assets/scenes/{source}.svg")
    if sizes[source] != (mw * PPU, mh * PPU):
        raise ArtError(f"map: {source}.svg is {sizes[source]} pixels, the map {mw} x {mh} units")
    map_rect = rect(0, 0, mw, mh)
    start = m.get("start")
    if start is not None:
        # the map's position when it opens; it must already lie inside the pan clamp
        sx, sy = number(start, "x", "map start"), number(start, "y", "map start")
        if abs(sx) > mw / 2 - 13.655 or abs(sy) > mh / 2 - 7.68:
            raise ArtError("map start: the screen would show the map's edge")

    tiles, covered = [], 0.0
    for i, t in enumerate(m.get("tiles") or []):
        what = f"map tile {i}"
        stem = sprite_stem(t.get("sprite"), "Map", what)
        tx, ty = number(t, "x", what), number(t, "y", what)
        tw, th = number(t, "width", what), number(t, "height", what)
        if tw * PPU > MAX_TILE_PX or th * PPU > MAX_TILE_PX:
            raise ArtError(f"{what}: larger than {MAX_TILE_PX} pixels")
        r = rect(tx, ty, tw, th)
        if r[0] < map_rect[0] or r[2] > map_rect[2] or r[1] < map_rect[1] or r[3] > map_rect[3]:
            raise ArtError(f"{what}: outside the map")
        for _, other in tiles:
            if overlaps(r, other):
                raise ArtError(f"{what}: overlaps another tile")
        px = [round((r[0] + mw / 2) * PPU), round((mh / 2 - r[3]) * PPU), round(tw * PPU), round(th * PPU)]
        if any(abs(v - f) > 1e-6 for v, f in zip(px, [(r[0] + mw / 2) * PPU, (mh / 2 - r[3]) * PPU, tw * PPU, th * PPU])):
            raise ArtError(f"{what}: edges must fall on whole pixels")
        tiles.append(((stem, px), r))
        covered += tw * th
    if abs(covered - mw * mh) > 1e-6:
        raise ArtError("map: the tiles must cover the whole map")

    places, colliders, seen = [], [], set()
    for i, p in enumerate(layout.get("places") or []):
        key = p.get("key")
        what = f'place "{key}"' if key else f"place {i}"
        if key not in PLACE_ROLES:
            raise ArtError(f"{what}: unknown key; known: {', '.join(PLACE_ROLES)}")
        if key in seen:
            raise ArtError(f"{what}: listed twice")
        seen.add(key)
        scene, tournament = PLACE_ROLES[key]
        if p.get("scene") != scene:
            raise ArtError(f'{what}: opens "{scene}", not "{p.get("scene")}"')
        if tournament is not None and p.get("tournament") != tournament:
            raise ArtError(f"{what}: tournament must be {tournament}")
        places.append(check_place(p, what, sizes, map_rect))
    missing = set(PLACE_ROLES) - seen
    if missing:
        raise ArtError(f"places missing: {', '.join(sorted(missing))}")
    archive = layout.get("horseArchive")
    if archive is not None:
        if archive.get("opens") != "HorseArchive":
            raise ArtError('horseArchive: opens must be "HorseArchive"')
        places.append(check_place(archive, "horseArchive", sizes, map_rect))
    for i, (_, a) in enumerate(places):
        for _, b in places[i + 1:]:
            if overlaps(a, b):
                raise ArtError("two places' colliders overlap; a tap must pick one place")

    decos = []
    for i, d in enumerate(layout.get("decorations") or []):
        stem = sprite_stem(d.get("sprite"), "Map", f"decoration {i}")
        if stem not in sizes:
            raise ArtError(f"decoration {i}: no drawing assets/scenes/{stem}.svg")
        number(d, "x", f"decoration {i}"), number(d, "y", f"decoration {i}")
        decos.append(stem)
    banner = layout.get("labelBanner")
    if banner is not None:
        stem = sprite_stem(banner, "Map", "labelBanner")
        if stem not in sizes:
            raise ArtError(f"labelBanner: no drawing assets/scenes/{stem}.svg")
    return {
        "source": source,
        "tiles": [t for t, _ in tiles],
        "places": [s for s, _ in places],
    }


# ---------------------------------------------------------------- build

def input_files(src):
    files = []
    scenes = os.path.join(src, "assets", "scenes")
    for dirpath, _, names in os.walk(scenes):
        files += [os.path.join(dirpath, n) for n in names]
    files.append(os.path.join(src, "assets", "map", "places.json"))
    files.append(os.path.abspath(__file__))
    return sorted(files)


def inputs_hash(src, files):
    h = hashlib.sha256()
    ver = subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True).stdout
    h.update(ver.encode())
    for path in files:
        h.update(os.path.relpath(path, src).encode() + b"\0")
        with open(path, "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def plan(src, out):
    scenes = os.path.join(src, "assets", "scenes")
    texts, libs = {}, {}
    for n in sorted(os.listdir(scenes)):
        if not n.endswith(".svg"):
            continue
        stem = n[:-4]
        if not re.fullmatch(r"[a-z0-9_]+", stem):
            raise ArtError(f"{n}: drawing names may hold only a-z, 0-9 and _")
        with open(os.path.join(scenes, n), encoding="utf-8") as f:
            (libs if stem.startswith("lib_") else texts)[stem] = f.read()
    sizes = {s: svg_size(t, s + ".svg") for s, t in texts.items()}
    layout = load_layout(os.path.join(src, "assets", "map", "places.json"), sizes)

    map_dir = os.path.join(out, "Sprites", "Map")
    bg_dir = os.path.join(out, "Sprites", "Backgrounds")
    jobs = []
    source = inline_libs(texts[layout["source"]], libs, layout["source"])
    for stem, (x, y, w, h) in layout["tiles"]:
        jobs.append((with_view(source, layout["source"], x, y, w, h),
                     os.path.join(map_dir, stem + "-half.png")))
    for stem, text in texts.items():
        if stem == layout["source"]:
            continue
        full = inline_libs(text, libs, stem)
        folder = bg_dir if stem.startswith("bg_") else map_dir
        w, h = sizes[stem]
        if folder is map_dir and max(w, h) > MAX_TILE_PX:
            raise ArtError(f"{stem}.svg: larger than {MAX_TILE_PX} pixels; split it")
        jobs.append((full, os.path.join(folder, stem + "-half.png")))
        if stem in layout["places"]:
            jobs.append((as_glow(full, stem), os.path.join(map_dir, stem + GLOW_SUFFIX + "-half.png")))
    for stem in BORDERS:
        if stem not in texts:
            raise ArtError(f"{stem}.svg: has nine-slice borders but no drawing")
    if any(s.startswith("bg_") and sizes[s][1] < 1536 for s in texts):
        raise ArtError("a background must be at least 1536 pixels tall to fill the screen")
    return jobs


def remove_stale(folder, keep):
    """Drops images this generator made before but no longer makes."""
    if not os.path.isdir(folder):
        return
    for n in os.listdir(folder):
        p = os.path.join(folder, n)
        if (n.endswith(".png") or n.endswith(".tmp")) and p not in keep:
            os.remove(p)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--src", required=True, help="repository root")
    ap.add_argument("--out", required=True, help="content directory")
    ap.add_argument("--force", action="store_true", help="regenerate even when nothing changed")
    args = ap.parse_args()
    src, out = os.path.abspath(args.src), os.path.abspath(args.out)
    t0 = time.monotonic()
    try:
        jobs = plan(src, out)
    except ArtError as e:
        print(f"scene art: {e}", file=sys.stderr)
        return 1

    files = input_files(src)
    digest = inputs_hash(src, files)
    stamp = os.path.join(out, ".stamps", STAMP_NAME)
    places_out = os.path.join(out, "Data", "map_places.json")
    borders_out = os.path.join(out, "Sprites", "Map", "_borders.json")
    expected = [p for _, p in jobs] + [places_out, borders_out]
    try:
        with open(stamp, encoding="utf-8") as f:
            unchanged = f.read().strip() == digest
    except OSError:
        unchanged = False
    if unchanged and not args.force and all(os.path.exists(p) for p in expected):
        print("scene art: up to date")
        return 0

    for d in ("Sprites/Map", "Sprites/Backgrounds", "Data", ".stamps"):
        os.makedirs(os.path.join(out, d), exist_ok=True)
    if os.path.exists(stamp):
        os.remove(stamp)  # a run that fails half-way must not look finished

    # Largest images first, so the long renders do not end up last on one worker.
    jobs.sort(key=lambda j: -len(j[0]))
    failed = []
    workers = max(1, min(len(jobs), os.cpu_count() or 1))
    with multiprocessing.Pool(workers) as pool:
        for path, err, secs in pool.imap_unordered(render, jobs):
            if err:
                failed.append(f"{os.path.relpath(path, out)}: {err.strip()}")
    if failed:
        print("scene art: rendering failed:\n  " + "\n  ".join(failed), file=sys.stderr)
        return 1

    keep = set(p for _, p in jobs)
    remove_stale(os.path.join(out, "Sprites", "Map"), keep)
    remove_stale(os.path.join(out, "Sprites", "Backgrounds"), keep)
    with open(os.path.join(src, "assets", "map", "places.json"), "rb") as f:
        write_if_changed(places_out, f.read())
    write_if_changed(borders_out, (json.dumps(
        {k + "-half": v for k, v in BORDERS.items()}, indent=1, sort_keys=True) + "\n").encode())
    with open(stamp + ".tmp", "w", encoding="utf-8") as f:
        f.write(digest + "\n")
    os.replace(stamp + ".tmp", stamp)
    print(f"scene art: {len(jobs)} images in {time.monotonic() - t0:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
