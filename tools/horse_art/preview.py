#!/usr/bin/env python3
"""Review sheet for the horse artwork: composes complete horses from the generated
sprites, the rig and the pivots, exactly as the game places them, into one PNG.

    python3 tools/horse_art/preview.py --content <content dir> --out horses.png [--seed N]
    python3 tools/horse_art/preview.py --content <content dir> --cards cards.png

The first row shows a horse with every slot used in rest pose and in the extreme
walk and gallop poses of the rig's swing ranges, so joints can be checked.
"""
import argparse
import base64
import json
import math
import os
import random
import subprocess
import sys

COATS = ["ffffff", "b8b0b6", "797375", "3d3536", "4b3f2f", "654533", "c05131", "884823", "714212",
         "a06135", "b17b4a", "f2e5b3", "8a6646", "895e51", "8f5e35", "905716", "F24F13", "F2CC0F",
         "D15780", "F4A9BE", "FFF8E4", "801D51"]
HAIRS = ["ffffff", "f2e5b3", "3d3536", "4b3f2f", "8a6646", "905716", "F2CC0F", "D15780", "F4A9BE",
         "b8b0b6", "c05131", "801D51", "B21556"]
KINDS = {   # slot: (folder, file prefix, count)
    "blanket": ("blanket", "assets_horse_decke_", 12),
    "saddle": ("saddle", "assets_horse_saettel_", 33),
    "saddlePad": ("saddle_pad", "assets_horse_schabracke_", 50),
    "headCollar": ("head_collar", "assets_horse_halfter_", 53),
    "bandage": ("bandage", "assets_horse_bandagen_", 46),
    "decorationManeNeck": ("decoration", "deko_mane_neck_", 27),
    "decorationTail": ("decoration", "assets_horse_deko_tail_", 27),
}
CELL_W, CELL_H = 760, 640


class Sprites:
    def __init__(self, content):
        self.root = os.path.join(content, "Sprites", "Horse")
        self.pivots = {}
        self.cache = {}

    def get(self, path):
        """(data uri, w, h, pivot) of a sprite named as the game names it, or None."""
        rel = path[len("Sprites/Horse/"):] + "-half"
        if rel in self.cache:
            return self.cache[rel]
        folder, stem = os.path.split(rel)
        file = os.path.join(self.root, folder, stem + ".png")
        if not os.path.exists(file):
            self.cache[rel] = None
            return None
        if folder not in self.pivots:
            pj = os.path.join(self.root, folder, "_pivots.json")
            self.pivots[folder] = json.load(open(pj)) if os.path.exists(pj) else {}
        data = open(file, "rb").read()
        w, h = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
        piv = self.pivots[folder].get(stem, [w / 2, h / 2])
        uri = "data:image/png;base64," + base64.b64encode(data).decode()
        self.cache[rel] = (uri, w, h, piv)
        return self.cache[rel]


def mat_mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def horse_svg(rig, sprites, look, pose, filters):
    """Images of one horse in horse-space pixels, back to front."""
    objs = {o["name"]: o for o in rig["objects"]}
    mats = {}

    def matrix(name):
        if name == rig["root"]:
            return (1, 0, 0, 1, 0, 0)
        if name not in mats:
            o = objs[name]
            x, y = o["position"]
            a = math.radians(-pose.get(name, 0.0))   # counter-clockwise on screen
            dy = -look.get("bob", {}).get(name, 0.0) * 100
            local = (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), x * 100, -y * 100 + dy)
            mats[name] = mat_mul(matrix(o["parent"]), local)
        return mats[name]

    out = []
    for o in sorted(rig["objects"], key=lambda o: o["order"]):
        path = look["sprites"].get(o["name"], o.get("sprite"))
        if not path:
            continue
        s = sprites.get(path)
        if s is None:
            continue
        uri, w, h, piv = s
        m = matrix(o["name"])
        # outlines: the drawn brown (the game lightens it on dark coats)
        tint = {"fur": look["coat"], "mane": look["hair"], "outline": "#5b3a29"}.get(o.get("tint"))
        f = ""
        if tint:
            fid = "t" + tint.lower()
            if fid not in filters:
                r, g, b = (int(tint[i:i + 2], 16) / 255 for i in (0, 2, 4))
                filters[fid] = ('<filter id="%s" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" '
                                'values="%.4f 0 0 0 0 0 %.4f 0 0 0 0 0 %.4f 0 0 0 0 0 1 0"/></filter>' % (fid, r, g, b))
            f = ' filter="url(#%s)"' % fid
        out.append('<g transform="matrix(%.5f %.5f %.5f %.5f %.2f %.2f)"><image href="%s" x="%g" y="%g" width="%d" height="%d"%s/></g>' % (
            m + (uri, -piv[0], -piv[1], w, h, f)))
    return "".join(out)


def random_look(rnd, rig):
    look = {"coat": rnd.choice(COATS), "hair": rnd.choice(HAIRS), "sprites": {}}
    mane, tail = rnd.randint(1, 8), rnd.randint(1, 8)
    sp = look["sprites"]
    sp["maneNeck"] = "Sprites/Horse/mane/horse_mane_neck_%02d" % mane
    sp["maneHead"] = "Sprites/Horse/mane/horse_mane_head_%02d" % mane
    sp["tail"] = "Sprites/Horse/tail/horse_tail_%02d" % tail

    def pick(slot, chance=1.0):
        if rnd.random() < chance:
            folder, prefix, n = KINDS[slot]
            return "Sprites/Horse/%s/%s%02d" % (folder, prefix, rnd.randint(1, n))
        return None

    if rnd.random() < 0.3:
        sp["blanket"] = pick("blanket")
    else:
        sp["saddlePad"] = pick("saddlePad", 0.85)
        sp["saddle"] = pick("saddle", 0.85)
    sp["headCollar"] = pick("headCollar", 0.85)
    band = pick("bandage", 0.6)
    for i in range(1, 5):
        sp["bandage%d" % i] = band
    sp["decorationManeNeck"] = pick("decorationManeNeck", 0.6)
    sp["decorationTail"] = pick("decorationTail", 0.6)
    look["label"] = "mane %d, tail %d, coat %s, hair %s" % (mane, tail, look["coat"], look["hair"])
    return look


def poses(rig):
    """Rest, and the two ends of the walk and gallop ranges."""
    out = [("rest", {})]
    for cycle in ("walk", "gallop"):
        for end in (0, 1):
            p = {}
            for o in rig["objects"]:
                rng = o.get("swing", {}).get(cycle)
                if rng:
                    # opposite legs swing in opposite directions
                    flip = o["name"] in ("leg2", "leg3", "hoof2", "hoof3")
                    p[o["name"]] = rng[end ^ flip]
            out.append(("%s %s" % (cycle, "min" if end == 0 else "max"), p))
    return out


def fit_looks():
    """Every mane and tail style once with a saddle, and once with a blanket,
    each with a different head collar, bandage and pair of decorations."""
    out = []
    for blanket in (False, True):
        for style in range(1, 9):
            k = style + (8 if blanket else 0)
            sp = {"maneNeck": "Sprites/Horse/mane/horse_mane_neck_%02d" % style,
                  "maneHead": "Sprites/Horse/mane/horse_mane_head_%02d" % style,
                  "tail": "Sprites/Horse/tail/horse_tail_%02d" % style,
                  "headCollar": "Sprites/Horse/head_collar/assets_horse_halfter_%02d" % (k * 3 % 53 + 1),
                  "decorationManeNeck": "Sprites/Horse/decoration/deko_mane_neck_%02d" % ((k * 5) % 27 + 1),
                  "decorationTail": "Sprites/Horse/decoration/assets_horse_deko_tail_%02d" % ((k * 7) % 27 + 1)}
            if blanket:
                sp["blanket"] = "Sprites/Horse/blanket/assets_horse_decke_%02d" % (style + 4 if style <= 8 else style)
            else:
                sp["saddlePad"] = "Sprites/Horse/saddle_pad/assets_horse_schabracke_%02d" % (k * 3 % 50 + 1)
                sp["saddle"] = "Sprites/Horse/saddle/assets_horse_saettel_%02d" % (k * 2 % 33 + 1)
            for i in range(1, 5):
                sp["bandage%d" % i] = "Sprites/Horse/bandage/assets_horse_bandagen_%02d" % (k * 3 % 46 + 1)
            out.append({"coat": COATS[(k * 5) % len(COATS)], "hair": HAIRS[(k * 3) % len(HAIRS)], "sprites": sp,
                        "label": "mane/tail %d, %s" % (style, "blanket" if blanket else "saddle")})
    return out


def compose(content, out_png, seed, count, scale, fit=False):
    rig = json.load(open(os.path.join(content, "Data", "horse_rig.json")))
    sprites = Sprites(content)
    rnd = random.Random(seed)
    filters = {}
    cells = []
    if fit:
        cells = [(look["label"], look, {}) for look in fit_looks()]
        count = 0
    # first row: one fully dressed horse in rest and extreme poses
    full = random_look(rnd, rig)
    full["sprites"].pop("blanket", None)
    for slot in ("saddlePad", "saddle", "headCollar", "decorationManeNeck", "decorationTail"):
        if not full["sprites"].get(slot):
            folder, prefix, n = KINDS[slot]
            full["sprites"][slot] = "Sprites/Horse/%s/%s%02d" % (folder, prefix, 1)
    band = "Sprites/Horse/bandage/assets_horse_bandagen_01"
    for i in range(1, 5):
        full["sprites"]["bandage%d" % i] = band
    if not fit:
        for label, pose in poses(rig):
            cells.append((label, full, pose))
    for i in range(count):
        look = random_look(rnd, rig)
        cells.append((look["label"], look, {}))
    cols = 4 if fit else 5
    rows = (len(cells) + cols - 1) // cols
    body = []
    for i, (label, look, pose) in enumerate(cells):
        cx = (i % cols) * CELL_W + CELL_W / 2
        cy = (i // cols) * CELL_H + CELL_H - 60
        body.append('<g transform="translate(%g,%g)">' % (cx, cy))
        body.append('<rect x="%g" y="%g" width="%d" height="%d" fill="%s"/>' % (
            -CELL_W / 2, -CELL_H + 60, CELL_W, CELL_H, "#bfe6a8" if (i + i // cols) % 2 else "#a9dc8e"))
        body.append('<ellipse cx="0" cy="0" rx="300" ry="18" fill="#000" opacity="0.12"/>')
        body.append(horse_svg(rig, sprites, look, pose, filters))
        body.append('<text x="%g" y="40" font-family="sans-serif" font-size="20" fill="#334">%s</text>' % (
            -CELL_W / 2 + 12, label))
        body.append('</g>')
    W, H = cols * CELL_W, rows * CELL_H
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s</defs>%s</svg>' % (
        W * scale, H * scale, W, H, "".join(filters.values()), "".join(body)))
    r = subprocess.run(["rsvg-convert", "--format=png", "-o", out_png], input=svg.encode())
    if r.returncode:
        sys.exit("rsvg-convert failed")
    print("wrote", out_png)


def cards(content, out_png):
    """A contact sheet of every card folder."""
    root = os.path.join(content, "Sprites", "Horse")
    sheets = []
    for folder in sorted(os.listdir(root)):
        if folder.endswith("-half"):
            files = sorted(os.path.join(root, folder, f) for f in os.listdir(os.path.join(root, folder)) if f.endswith(".png"))
            tmp = out_png[:-4] + "_" + folder + ".png"
            subprocess.run(["montage"] + files + ["-tile", "10x", "-geometry", "150x150+6+6", "-background", "#ddeeff",
                                                   "-label", "%t", "-pointsize", "11", tmp], check=True)
            sheets.append(tmp)
    print("\n".join(sheets))


def main():
    ap = argparse.ArgumentParser(description="review sheet of the horse artwork")
    ap.add_argument("--content", required=True)
    ap.add_argument("--out", default="horses.png")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=10)
    ap.add_argument("--scale", type=float, default=0.5)
    ap.add_argument("--fit", action="store_true", help="every mane and tail style with saddles and with blankets")
    ap.add_argument("--cards", help="write contact sheets of the card folders next to this file name instead")
    a = ap.parse_args()
    if a.cards:
        cards(a.content, a.cards)
    else:
        compose(a.content, a.out, a.seed, a.count, a.scale, a.fit)


if __name__ == "__main__":
    main()
