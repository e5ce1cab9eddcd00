#!/usr/bin/env python3
"""Generates all horse artwork of Lumo from the drawings in assets/horse/.

    python3 tools/horse_art/generate.py --src <repo> --out <content dir>

Writes the horse's part and accessory sprites ("-half", 100 px per world unit)
with their pivots, the item card sprites, and Data/horse_rig.json. Does nothing
when neither the drawings nor these scripts changed since the last run.
"""
import argparse
import hashlib
import json
import multiprocessing
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import accessories  # noqa: E402
from accessories import GHOST_FILTER  # noqa: E402
import hair  # noqa: E402
from geom import parse_cubic  # noqa: E402
from svgdoc import Doc, Library  # noqa: E402

PX_PER_UNIT = 100
# The horse-space rectangle every part is drawn in (x, y, w, h), in sprite pixels.
CANVAS = (-440, -620, 880, 680)
MARGIN = 2
# Item cards: the picture is scaled to fit this box, but never enlarged more than
# CARD_MAX_SCALE (outlines would get heavy).
CARD_BOX = (250, 210)
CARD_MAX_SCALE = 2.2
# The hair colour baked into the mane and tail cards (the game tints the horse's
# own mane; a card shows the style in a friendly chestnut).
CARD_HAIR = "#b9875a"
STAMP = ".stamps/horse_art.sha256"
FILE_LIST = ".stamps/horse_art.files"


# ---------------------------------------------------------------- inputs and cache


def input_files(src):
    files = []
    for base in (os.path.join(src, "assets", "horse"), HERE):
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d != "__pycache__")
            for fn in sorted(filenames):
                if fn.endswith((".svg", ".json", ".py", ".md")):
                    files.append(os.path.join(dirpath, fn))
    return files


def inputs_hash(src):
    h = hashlib.sha256()
    for path in input_files(src):
        rel = os.path.relpath(path, src)
        h.update(rel.encode() + b"\0")
        with open(path, "rb") as f:
            h.update(f.read())
        h.update(b"\0")
    return h.hexdigest()


# ---------------------------------------------------------------- the rig


class Rig:
    def __init__(self, path):
        with open(path) as f:
            self.data = json.load(f)
        self.objects = {o["name"]: o for o in self.data["objects"]}

    def world(self, name):
        """World position of an object's joint with every rotation at rest."""
        x = y = 0.0
        while name != self.data["root"]:
            o = self.objects[name]
            x += o["position"][0]
            y += o["position"][1]
            name = o["parent"]
        return x, y

    def px(self, name):
        """The same point in horse-space sprite pixels (y down)."""
        x, y = self.world(name)
        return (round(x * PX_PER_UNIT, 3), round(-y * PX_PER_UNIT, 3))

    def offset_px(self, name):
        """An object's offset from its parent, in sprite pixels."""
        x, y = self.objects[name]["position"]
        return (x * PX_PER_UNIT, -y * PX_PER_UNIT)


# ---------------------------------------------------------------- rasterising


def rsvg(svg_text):
    r = subprocess.run(["rsvg-convert", "--format=png"], input=svg_text.encode("utf-8"),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("rsvg-convert failed: %s" % r.stderr.decode(errors="replace")[:400])
    return r.stdout


def drawn_box(doc):
    """The horse-space rectangle (x0, y0, x1, y1) of the doc's drawn pixels at
    1 pixel per unit, found with a coarse render and then an exact one."""
    import pngutil
    cx, cy, cw, ch = CANVAS
    q = 4
    coarse = pngutil.alpha_bbox(rsvg(doc.text(CANVAS, cw // q, ch // q)))
    if coarse is None:
        return None
    pad = 3 * q
    x0 = max(cx, cx + coarse[0] * q - pad)
    y0 = max(cy, cy + coarse[1] * q - pad)
    x1 = min(cx + cw, cx + coarse[2] * q + pad)
    y1 = min(cy + ch, cy + coarse[3] * q + pad)
    fine = pngutil.alpha_bbox(rsvg(doc.text((x0, y0, x1 - x0, y1 - y0))))
    if fine is None:
        return None
    bx0, by0, bx1, by1 = x0 + fine[0], y0 + fine[1], x0 + fine[2], y0 + fine[3]
    touches = (fine[0] == 0 and x0 > cx) or (fine[1] == 0 and y0 > cy) or \
              (bx1 == x1 and x1 < cx + cw) or (by1 == y1 and y1 < cy + ch)
    if touches:   # the coarse pass missed a faint edge: measure on the whole canvas
        full = pngutil.alpha_bbox(rsvg(doc.text(CANVAS)))
        bx0, by0, bx1, by1 = cx + full[0], cy + full[1], cx + full[2], cy + full[3]
    if bx0 == cx or by0 == cy or bx1 == cx + cw or by1 == cy + ch:
        raise RuntimeError("drawing reaches the edge of the canvas")
    return bx0, by0, bx1, by1


def render_job(job):
    """Worker: rasterise one sprite or card; returns (out, pivot, (w, h))."""
    out_path, doc, pivot, mode = job["path"], job["doc"], job.get("pivot"), job["mode"]
    box = drawn_box(doc)
    if box is None:
        raise RuntimeError("%s draws nothing" % job["name"])
    x0, y0, x1, y1 = box
    if mode == "sprite":
        x0 -= MARGIN
        y0 -= MARGIN
        x1 += MARGIN
        y1 += MARGIN
        png = rsvg(doc.text((x0, y0, x1 - x0, y1 - y0)))
        result_pivot = [round(pivot[0] - x0, 1), round(pivot[1] - y0, 1)]
        size = (x1 - x0, y1 - y0)
        if not (0 <= result_pivot[0] <= size[0] and 0 <= result_pivot[1] <= size[1]):
            raise RuntimeError("%s: its joint %r lies outside the drawing" % (job["name"], pivot))
    else:
        bw, bh = x1 - x0, y1 - y0
        s = min(CARD_BOX[0] / bw, CARD_BOX[1] / bh, CARD_MAX_SCALE)
        w = int(round(bw * s)) + 2 * MARGIN
        h = int(round(bh * s)) + 2 * MARGIN
        # centre the drawing in a whole-pixel picture
        vw, vh = w / s, h / s
        cxm, cym = (x0 + x1) / 2, (y0 + y1) / 2
        png = rsvg(doc.text((cxm - vw / 2, cym - vh / 2, vw, vh), w, h))
        result_pivot = None
        size = (w, h)
    tmp = out_path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, out_path)
    return job["name"], result_pivot, size


# ---------------------------------------------------------------- what to draw


class Artwork:
    """Builds the list of sprites to make: one SVG document each."""

    def __init__(self, src):
        self.src = src
        self.lib = Library(os.path.join(src, "assets", "horse"))
        self.rig = Rig(os.path.join(src, "assets", "horse", "rig.json"))
        self.crest = hair.Crest(parse_cubic(self.lib["body"].def_attr("crest", "d")))
        self.jobs = []

    def sprite(self, folder, stem, doc, joint):
        self.jobs.append({"mode": "sprite", "folder": folder, "name": stem + "-half", "doc": doc,
                          "pivot": self.rig.px(joint) if isinstance(joint, str) else joint})

    def card(self, folder, stem, doc):
        self.jobs.append({"mode": "card", "folder": folder + "-half", "name": stem, "doc": doc})

    # -- fixed parts

    def body_parts(self):
        body, legs = self.lib["body"], self.lib["legs"]
        for group, joint, stem in (("back", "back", "horse_body_back"),
                                   ("front", "front", "horse_body_front"),
                                   ("eye", "eye", "horse_eye")):
            self.sprite("body", stem, Doc().use(body).add(body.group(group)), joint)
        for group, leg, stem in (("leg-front-near", "leg1", "horse_leg_front_near"),
                                 ("leg-front-far", "leg2", "horse_leg_front_far"),
                                 ("leg-hind-near", "leg3", "horse_leg_hind_near"),
                                 ("leg-hind-far", "leg4", "horse_leg_hind_far")):
            x, y = self.rig.px(leg)
            self.sprite("body", stem, Doc().use(legs).add(
                legs.group(group, transform="translate(%g,%g)" % (x, y))), leg)
        for group, leg, hoof, stem in (("hoof-near", "leg1", "hoof1", "horse_hoof_near"),
                                       ("hoof-far", "leg2", "hoof2", "horse_hoof_far")):
            x, y = self.rig.px(leg)
            self.sprite("body", stem, Doc().use(legs).add(
                legs.group(group, transform="translate(%g,%g)" % (x, y))), hoof)

    # -- hair

    def hair_doc(self):
        return Doc().use(self.lib["hair"])

    def mane_svg(self, style):
        return (hair.mane_neck(style, self.crest), hair.mane_head(style, self.rig.px("maneHead")))

    def tail_svg(self, style):
        return hair.tail(style, self.rig.px("tail"))

    def hair_parts(self):
        for n in range(1, 9):
            neck, head = self.mane_svg(n)
            self.sprite("mane", "horse_mane_neck_%02d" % n, self.hair_doc().add(neck), "maneNeck")
            self.sprite("mane", "horse_mane_head_%02d" % n, self.hair_doc().add(head), "maneHead")
            self.sprite("tail", "horse_tail_%02d" % n, self.hair_doc().add(self.tail_svg(n)), "tail")
            # cards: the style in a friendly hair colour; the mane over a faint neck and head
            body = self.lib["body"]
            card = self.hair_doc().use(body).define(tint_filter("card-hair", CARD_HAIR)).define(GHOST_FILTER)
            card.add('<g filter="url(#ghost)">%s</g>' % body.group("front"))
            card.add('<g filter="url(#card-hair)">%s%s</g>' % (neck, head))
            self.card("mane", "horse_mane_%02d" % n, card)
            # the tail's root is cut where the body hides it; a faint croup covers it on the card
            card = self.hair_doc().use(body).define(tint_filter("card-hair", CARD_HAIR)).define(GHOST_FILTER)
            card.add('<g filter="url(#card-hair)">%s</g>' % self.tail_svg(n))
            card.define('<radialGradient id="croup-fade" gradientUnits="userSpaceOnUse" cx="-196" cy="-268" r="62">'
                        '<stop offset="0.55" stop-color="#fff"/><stop offset="1" stop-color="#000"/></radialGradient>'
                        '<mask id="croup" maskUnits="userSpaceOnUse" x="-300" y="-360" width="220" height="200">'
                        '<rect x="-300" y="-360" width="220" height="200" fill="url(#croup-fade)"/></mask>')
            card.add('<g mask="url(#croup)"><g filter="url(#ghost)">%s</g></g>' % body.group("back"))
            self.card("tail", "horse_tail_%02d" % n, card)

    def all(self):
        self.body_parts()
        self.hair_parts()
        accessories.add_all(self)
        return self.jobs


def tint_filter(fid, colour):
    """A filter that multiplies by `colour`, as the game tints a sprite."""
    r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
    return ('<filter id="%s" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" '
            'values="%.4f 0 0 0 0 0 %.4f 0 0 0 0 0 %.4f 0 0 0 0 0 1 0"/></filter>') % (fid, r, g, b)


# ---------------------------------------------------------------- main


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    ap.add_argument("--src", required=True, help="repository root")
    ap.add_argument("--out", required=True, help="content folder")
    ap.add_argument("--force", action="store_true", help="regenerate even when nothing changed")
    ap.add_argument("--jobs", type=int, default=0, help="parallel rasterisers (default: all cores)")
    args = ap.parse_args(argv)
    src, out = os.path.abspath(args.src), os.path.abspath(args.out)

    digest = inputs_hash(src)
    stamp_path = os.path.join(out, STAMP)
    list_path = os.path.join(out, FILE_LIST)
    old_files = []
    if os.path.exists(list_path):
        with open(list_path) as f:
            old_files = [line.strip() for line in f if line.strip()]
    if not args.force and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            same = f.read().strip() == digest
        if same and old_files and all(os.path.exists(os.path.join(out, p)) for p in old_files):
            print("horse art: up to date")
            return 0

    t0 = time.time()
    art = Artwork(src)
    jobs = art.all()
    sprite_root = os.path.join(out, "Sprites", "Horse")
    folders = sorted({j["folder"] for j in jobs})
    for folder in folders:
        os.makedirs(os.path.join(sprite_root, folder), exist_ok=True)
    for j in jobs:
        j["path"] = os.path.join(sprite_root, j["folder"], j["name"] + ".png")
    names = [os.path.relpath(j["path"], out) for j in jobs]
    if len(set(names)) != len(names):
        raise SystemExit("two sprites share a name")

    # drop what an earlier run made and this one does not
    for rel in old_files:
        if rel not in names and rel.startswith("Sprites/Horse/") and os.path.exists(os.path.join(out, rel)):
            os.remove(os.path.join(out, rel))

    workers = args.jobs or multiprocessing.cpu_count()
    with multiprocessing.Pool(workers) as pool:
        results = pool.map(render_job, jobs, chunksize=4)

    pivots = {}
    for j, (name, pivot, size) in zip(jobs, results):
        if pivot is not None:
            pivots.setdefault(j["folder"], {})[name] = pivot
    written = list(names)
    for folder, table in sorted(pivots.items()):
        path = os.path.join(sprite_root, folder, "_pivots.json")
        with open(path, "w") as f:
            f.write("{\n" + ",\n".join('  "%s": [%g, %g]' % (k, v[0], v[1]) for k, v in sorted(table.items())) + "\n}\n")
        written.append(os.path.relpath(path, out))

    os.makedirs(os.path.join(out, "Data"), exist_ok=True)
    with open(os.path.join(src, "assets", "horse", "rig.json")) as f:
        rig_text = f.read()
    with open(os.path.join(out, "Data", "horse_rig.json"), "w") as f:
        f.write(rig_text)
    written.append("Data/horse_rig.json")

    os.makedirs(os.path.dirname(stamp_path), exist_ok=True)
    with open(list_path, "w") as f:
        f.write("\n".join(sorted(written)) + "\n")
    with open(stamp_path, "w") as f:
        f.write(digest + "\n")
    print("horse art: %d sprites in %.1f s" % (len(jobs), time.time() - t0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
