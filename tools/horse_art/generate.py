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
# The part of the hindquarters a tail card shows around the tail's root (x, y, w, h).
CROUP_CUT = (-240, -330, 80, 90)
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
    box = drawn_box(job.get("frame_doc", doc))
    if box is not None and job.get("layers"):
        # room for the card's frame around the picture
        pad = 0.07 * max(box[2] - box[0], box[3] - box[1])
        box = (box[0] - pad, box[1] - pad, box[2] + pad, box[3] + pad)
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
        view = (cxm - vw / 2, cym - vh / 2, vw, vh)
        png = rsvg(doc.text(view, w, h))
        result_pivot = None
        size = (w, h)
        # layered cards: every layer shares the picture's view, so they lie on top of each
        # other exactly; the game tints some of them (the hair) and not others
        for layer in job.get("layers", ()):
            ldoc = layer["doc"]
            if layer.get("frame"):
                ldoc = ldoc.behind(card_frame_svg(view, s))
            if layer.get("inside"):
                ldoc = ldoc.inside(card_inside_rect(view, s))
            lpng = rsvg(ldoc.text(view, w, h))
            ltmp = layer["path"] + ".tmp"
            with open(ltmp, "wb") as f:
                f.write(lpng)
            os.replace(ltmp, layer["path"])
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

    def card(self, folder, stem, doc, layers=None, inside=()):
        """A card picture from `doc`. With `layers` ({suffix: (doc, framed)}), the picture
        is only what decides the card's size and view: the sprite `stem` itself is the
        layer with suffix "", the others are written as `stem` + suffix."""
        job = {"mode": "card", "folder": folder + "-half", "name": stem, "doc": doc}
        if layers:
            main, _ = layers[""]
            job["frame_doc"] = doc
            job["doc"] = main
            job["layers"] = [{"suffix": k, "doc": d, "frame": framed, "inside": k in inside}
                             for k, (d, framed) in sorted(layers.items()) if k]
        self.jobs.append(job)

    # -- fixed parts

    def body_parts(self):
        body, legs = self.lib["body"], self.lib["legs"]
        for group, joint, stem in (("back", "back", "horse_body_back"),
                                   ("front", "front", "horse_body_front"),
                                   ("eye", "eye", "horse_eye")):
            self.sprite("body", stem, Doc().use(body).add(body.group(group)), joint)
            if joint != "eye":
                self.sprite("body", stem + "_line", outline_doc(body, body.group(group)), joint)
        for group, leg, stem in (("leg-front-near", "leg1", "horse_leg_front_near"),
                                 ("leg-front-far", "leg2", "horse_leg_front_far"),
                                 ("leg-hind-near", "leg3", "horse_leg_hind_near"),
                                 ("leg-hind-far", "leg4", "horse_leg_hind_far")):
            x, y = self.rig.px(leg)
            drawn = legs.group(group, transform="translate(%g,%g)" % (x, y))
            self.sprite("body", stem, Doc().use(legs).add(drawn), leg)
            self.sprite("body", stem + "_line", outline_doc(legs, drawn), leg)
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
            # Their outlines alone, laid over the hair in a colour that shows on it (and
            # on the coat around it) even when both are black.
            self.sprite("mane", "horse_mane_neck_%02d_line" % n, hair_outline_doc(self.lib["hair"], neck), "maneNeck")
            self.sprite("mane", "horse_mane_head_%02d_line" % n, hair_outline_doc(self.lib["hair"], head), "maneHead")
            self.sprite("tail", "horse_tail_%02d_line" % n, hair_outline_doc(self.lib["hair"], self.tail_svg(n)), "tail")
            # Cards, in layers that lie exactly on top of each other: the hair alone, drawn
            # light grey like the horse's own so the game tints it with the chosen hair
            # colour, and its lines, tinted to show on that colour; behind it the card's
            # plate with the whole head (eye and all) in a pale coat; for the tail, the
            # croup in front of the tail's root.
            body = self.lib["body"]
            horse_head = body.group("front") + body.group("eye")
            hair_layer = self.hair_doc().add(neck + head)
            horse_layer = Doc().use(body).add(horse_head)
            whole = self.hair_doc().use(body).add(horse_head).add(neck + head)
            self.card("mane", "horse_mane_%02d" % n, whole,
                      {"": (hair_layer, False), "_horse": (horse_layer, True),
                       "_line": (hair_outline_doc(self.lib["hair"], neck + head), False)})
            tail = self.tail_svg(n)
            # the croup runs on to the card's edge and fades out towards the belly
            croup = ('<linearGradient id="croup-fade" gradientUnits="userSpaceOnUse" x1="0" y1="-250" '
                     'x2="0" y2="-175"><stop offset="0" stop-color="#fff"/><stop offset="1" '
                     'stop-color="#000"/></linearGradient><mask id="croup" maskUnits="userSpaceOnUse" '
                     'x="-440" y="-620" width="880" height="680"><rect x="-440" y="-620" width="880" '
                     'height="680" fill="url(#croup-fade)"/></mask><g mask="url(#croup)">%s</g>'
                     % body.group("back"))
            croup_layer = Doc().use(body).add(croup)
            sizing = ('<clipPath id="croup-cut"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>'
                      '<g clip-path="url(#croup-cut)">%s</g>') % (CROUP_CUT + (body.group("back"),))
            whole = self.hair_doc().use(body).add(tail).add(sizing)
            self.card("tail", "horse_tail_%02d" % n, whole,
                      {"": (self.hair_doc().add(tail), False), "_horse": (Doc(), True),
                       "_croup": (croup_layer, False), "_line": (hair_outline_doc(self.lib["hair"], tail), False)},
                      inside={"_croup"})

    def all(self):
        self.body_parts()
        self.hair_parts()
        accessories.add_all(self)
        return self.jobs


# The outlines of a coat coloured part on their own: fills become white, lines black, and
# the filter keeps only the darkness, as white lines of that strength. The game lays them
# over the tinted part in a colour that stands out from the coat (even a black one), and
# a line hidden by a fill on the part stays hidden here.
OUTLINE_CSS = (".fur, .leg-near, .leg-far, .inner-ear, .blush, path[style]:not(.line) { fill: #ffffff !important; }"
               ".shade { display: none; }"
               ".line, .detail { stroke: #000000 !important; }")
OUTLINE_FILTER = ('<filter id="lines-only" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" '
                  'values="0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 -0.2126 -0.7152 -0.0722 1 0"/></filter>')


def outline_doc(drawing, svg):
    return Doc().use(drawing).style(OUTLINE_CSS).define(OUTLINE_FILTER).add(
        '<g filter="url(#lines-only)">%s</g>' % svg)


# The same for hair: the outer edge of the locks, the clefts between them and the drawn
# lines; the soft strands, shading and shine stay with the hair itself.
HAIR_OUTLINE_CSS = (".hair, .hair-edge, .hair-tie { fill: #ffffff !important; }"
                    ".hair-shade, .hair-shine, .hair-strand { display: none; }"
                    ".hair-edge, .hair-cleft, .hair-line { stroke: #000000 !important; }")


def hair_outline_doc(drawing, svg):
    return Doc().use(drawing).style(HAIR_OUTLINE_CSS).define(OUTLINE_FILTER).add(
        '<g filter="url(#lines-only)">%s</g>' % svg)


def card_frame_rect(view, scale, grow=0.0):
    """(x, y, w, h, corner radius, stroke width) of a mane or tail card's border, just
    inside the picture's view; `grow` moves it inwards by that many stroke widths."""
    x, y, w, h = view
    sw = 5 / scale              # about 5 picture pixels whatever the card's scale
    inset = sw / 2 + MARGIN / scale + grow * sw
    return x + inset, y + inset, w - 2 * inset, h - 2 * inset, 22 / scale, sw


def card_frame_svg(view, scale):
    """The plate and border of a mane or tail card."""
    x, y, w, h, r, sw = card_frame_rect(view, scale)
    return ('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" fill="#fff8e6" '
            'stroke="#e0a93b" stroke-width="%.2f"/>') % (x, y, w, h, r, sw)


def card_inside_rect(view, scale):
    """The card's inside, where its picture may reach (inside the border)."""
    x, y, w, h, r, sw = card_frame_rect(view, scale, grow=0.5)
    return '<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f"/>' % (x, y, w, h, r)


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
        for layer in j.get("layers", ()):
            layer["path"] = os.path.join(sprite_root, j["folder"], j["name"] + layer["suffix"] + ".png")
    names = [os.path.relpath(p, out) for j in jobs
             for p in [j["path"]] + [layer["path"] for layer in j.get("layers", ())]]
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
