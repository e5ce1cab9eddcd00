"""Mane and tail decorations: 27 of each, nine kinds in three colour sets.

Mane decorations sit along the crest of the neck, on the roots of the hair, so
they fit every mane style (and the bare neck). Tail decorations sit on the dock
of the tail, which every tail style shares, and turn with the tail.
"""
import math

from geom import add, mul, perp, angle_of, smooth_path
import hair
from svgdoc import Doc

# ---------------------------------------------------------------- colour sets

MANE_KINDS = [
    # kind, three colour sets of (colour A, colour B, centres)
    ("flowers", [("#ff7eb9", "#ffffff", "#ffd23f"), ("#ffd23f", "#ff9f45", "#e2572b"), ("#b9a2ff", "#7ec8ff", "#fff06a")]),
    ("bows", [("#e63946", "#e63946", "#ffd6d9"), ("#ff8fd1", "#ff8fd1", "#ffffff"), ("#3a86ff", "#3a86ff", "#ffd23f")]),
    ("stars", [("#ffcf3f", "#fff1a8", "#ffffff"), ("#f4f6fb", "#bfe8ff", "#ffffff"), ("#ff5a5f", "#4aa8ff", "#5fd068")]),
    ("hearts", [("#ff4f7b", "#ff9fbd", "#ffffff"), ("#9b5de5", "#d6b4ff", "#ffffff"), ("#2ec4b6", "#9ff0e0", "#ffffff")]),
    ("pearls", [("#fff6ee", "#fff6ee", "#ffcf3f"), ("#ffc2dc", "#ffffff", "#ff4f8b"), ("#ffcf3f", "#ffcf3f", "#3ad0ff")]),
    ("butterflies", [("#5ab8ff", "#ffffff", "#ffd23f"), ("#ff7eb9", "#fff0fa", "#ffd23f"), ("#ff9f45", "#ffe14d", "#ffffff")]),
    ("daisies", [("#ffffff", "#7ccf6a", "#ffd23f"), ("#ffb3d1", "#7ccf6a", "#ffd23f"), ("#a8d8ff", "#7ccf6a", "#ffffff")]),
    ("ribbon", [("#ff6f91", "#ffffff", "#ffd23f"), ("#2ec4c6", "#fffbe0", "#ffd23f"), ("#8e44d6", "#ffcf3f", "#ffcf3f")]),
    ("pompoms", [("#ff5a5f", "#ffe14d", "#4aa8ff"), ("#ffc2dc", "#c8f2e0", "#d6ccff"), ("#e63946", "#ffffff", "#e63946")]),
]

TAIL_KINDS = [
    ("bow", [("#e63946", "#ffd6d9"), ("#ff8fd1", "#ffffff"), ("#3a86ff", "#ffd23f")]),
    ("flowers", [("#ff7eb9", "#ffd23f"), ("#ffd23f", "#e2572b"), ("#b9a2ff", "#fff06a")]),
    ("scrunchie", [("#ff6f91", "#ffffff"), ("#74d9a8", "#ffffff"), ("#ffd23f", "#ff9f45")]),
    ("wrap", [("#8e44d6", "#ffcf3f"), ("#2ec4c6", "#ffffff"), ("#e63946", "#ffffff")]),
    ("beads", [("#ff8fd1", "#fff6ee"), ("#3a86ff", "#bfe8ff"), ("#ffcf3f", "#ff4f7b")]),
    ("star", [("#5ab8ff", "#ffcf3f"), ("#ff6f91", "#fff1a8"), ("#2f3e80", "#ffffff")]),
    ("heart", [("#ff4f7b", "#ff4f7b"), ("#b9a2ff", "#ff9fbd"), ("#ffd23f", "#e63946")]),
    ("butterfly", [("#5ab8ff", "#ffd23f"), ("#ff7eb9", "#ffd23f"), ("#ff9f45", "#ffffff")]),
    ("pompoms", [("#ff5a5f", "#4aa8ff"), ("#ffc2dc", "#d6ccff"), ("#ffffff", "#e63946")]),
]

LINE = "#5b3a29"
# a pale tail on the tail decorations' cards
TAIL_GHOST = ('<filter id="tail-ghost" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" '
              'values="0.45 0 0 0 0.5 0 0.42 0 0 0.48 0 0 0.4 0 0.45 0 0 0 1 0"/></filter>')


def _use(motif, p, scale, fill, rot=0.0):
    return '<use href="#m-%s" transform="translate(%.1f,%.1f) rotate(%.1f) scale(%.2f)" style="fill:%s"/>' % (
        motif, p[0], p[1], rot, scale, fill)


# ---------------------------------------------------------------- mane


def mane_svg(kind, colours, crest):
    a, b, c = colours
    out = []

    def spot(f, sink=3):
        p, t, o = crest.at(f)
        return add(p, mul(o, -sink)), angle_of(o) + 90, t, o

    if kind in ("flowers", "hearts", "pompoms"):
        fs = [0.08, 0.27, 0.46, 0.65, 0.84] if kind != "pompoms" else [0.1, 0.32, 0.54, 0.76, 0.95]
        for i, f in enumerate(fs):
            p, rot, t, o = spot(f)
            fill = (a, b, c)[i % 3] if kind == "pompoms" else (a if i % 2 == 0 else b)
            motif = {"flowers": "flower", "hearts": "heart", "pompoms": "pompom"}[kind]
            out.append(_use(motif, p, 1.25 if i % 2 == 0 else 1.05, fill, rot * 0.5))
    elif kind == "bows":
        for i, f in enumerate([0.1, 0.37, 0.64, 0.9]):
            p, rot, t, o = spot(f, 2)
            out.append(_use("bow", p, 1.2, a, rot * 0.4))
    elif kind == "stars":
        for i, f in enumerate([0.06, 0.22, 0.38, 0.54, 0.7, 0.86]):
            p, rot, t, o = spot(f)
            fill = (a, b, c)[i % 3]
            out.append(_use("star", p, 1.15 if i % 2 == 0 else 0.8, fill, rot * 0.6 + (12 if i % 2 else -8)))
    elif kind == "pearls":
        pts = []
        for i in range(15):
            f = 0.05 + 0.9 * i / 14
            p, rot, t, o = spot(f, 2)
            pts.append(p)
        out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:2"/>' % (smooth_path(pts, closed=False), LINE))
        for i, p in enumerate(pts):
            if i % 4 == 2:
                out.append(_use("gem", p, 0.75, c))
            else:
                out.append(_use("pearl", p, 1.15, a if i % 2 == 0 else b))
    elif kind == "butterflies":
        for i, f in enumerate([0.08, 0.28, 0.5, 0.72, 0.9]):
            p, rot, t, o = spot(f)
            if i % 2 == 0:
                out.append(_use("butterfly", p, 1.25, a, rot * 0.4 - 10))
            else:
                out.append(_use("daisy", p, 0.75, b, 0))
    elif kind == "daisies":
        pts = []
        for i in range(7):
            f = 0.06 + 0.88 * i / 6
            pts.append(spot(f))
        # a green stem running along the crest with leaves, daisies on it
        stem = [p for p, rot, t, o in pts]
        out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:6;stroke-linecap:round"/>' % (smooth_path(stem, closed=False), LINE))
        out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:3;stroke-linecap:round"/>' % (smooth_path(stem, closed=False), b))
        for i in range(len(pts) - 1):
            m = mul(add(pts[i][0], pts[i + 1][0]), 0.5)
            o = pts[i][3]
            leaf = add(m, mul(o, 5 if i % 2 else -5))
            ang = angle_of(pts[i][2])
            out.append('<ellipse cx="%.1f" cy="%.1f" rx="7" ry="3.5" transform="rotate(%.1f %.1f %.1f)" style="fill:%s;stroke:%s;stroke-width:2"/>' % (
                leaf[0], leaf[1], ang + (30 if i % 2 else -30), leaf[0], leaf[1], b, LINE))
        for i, (p, rot, t, o) in enumerate(pts):
            out.append(_use("daisy", p, 1.1 if i % 2 == 0 else 0.85, a, i * 17))
    elif kind == "ribbon":
        # a ribbon woven through the mane: loops show above the crest, then dive in
        for i in range(6):
            f0 = 0.06 + i * 0.14
            p0, r0, t0, o0 = spot(f0, 0)
            p1, r1, t1, o1 = spot(f0 + 0.07, 0)
            pm, rm, tm, om = spot(f0 + 0.035, -9)
            seg = [add(p0, mul(o0, -4)), pm, add(p1, mul(o1, -4))]
            d = smooth_path(seg, closed=False)
            out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:13;stroke-linecap:round"/>' % (d, LINE))
            out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:8.5;stroke-linecap:round"/>' % (d, a))
            out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:2;stroke-dasharray:3 3;stroke-linecap:round"/>' % (d, b))
        p, rot, t, o = spot(0.96, 0)
        out.append(_use("bow", p, 1.4, a, rot * 0.3))
    else:
        raise ValueError(kind)
    return "".join(out)


def mane_card_svg(kind, colours):
    """A card picture of a mane decoration: three or so of its pieces, big, on a
    short arc (the whole crest would make them tiny on a card)."""
    a, b, c = colours
    cx, cy = 0, -300
    arc = [(cx - 62, cy + 14), (cx - 22, cy - 6), (cx + 22, cy - 6), (cx + 62, cy + 14)]
    out = []
    s = 2.3
    if kind in ("flowers", "hearts", "pompoms", "stars", "bows", "butterflies"):
        motif = {"flowers": "flower", "hearts": "heart", "pompoms": "pompom", "stars": "star",
                 "bows": "bow", "butterflies": "butterfly"}[kind]
        pts = [(cx - 52, cy + 12), (cx, cy - 8), (cx + 52, cy + 12)]
        fills = (a, b, c) if kind in ("pompoms", "stars") else (a, b, a)
        for i, p in enumerate(pts):
            if kind == "butterflies" and i == 1:
                out.append(_use("daisy", p, 1.6, b))
            else:
                out.append(_use(motif, p, s if i != 1 else s * 1.1, fills[i], (-14, 0, 14)[i]))
    elif kind == "pearls":
        pts = [(cx - 66 + 132 * i / 8, cy + 14 - 26 * math.sin(math.pi * i / 8)) for i in range(9)]
        out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:3"/>' % (smooth_path(pts, closed=False), LINE))
        for i, p in enumerate(pts):
            out.append(_use("gem", p, 1.5, c) if i == 4 else _use("pearl", p, 2.0, a if i % 2 == 0 else b))
    elif kind == "daisies":
        pts = [(cx - 64 + 128 * i / 4, cy + 12 - 20 * math.sin(math.pi * i / 4)) for i in range(5)]
        d = smooth_path(pts, closed=False)
        out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:9;stroke-linecap:round"/>' % (d, LINE))
        out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:5;stroke-linecap:round"/>' % (d, b))
        for i in range(4):
            m = mul(add(pts[i], pts[i + 1]), 0.5)
            out.append('<ellipse cx="%.1f" cy="%.1f" rx="13" ry="6" transform="rotate(%d %.1f %.1f)" style="fill:%s;stroke:%s;stroke-width:2.5"/>' % (
                m[0], m[1] + (8 if i % 2 else -8), 25 if i % 2 else -25, m[0], m[1] + (8 if i % 2 else -8), b, LINE))
        for i, p in enumerate(pts):
            out.append(_use("daisy", p, 2.0 if i % 2 == 0 else 1.6, a, i * 17))
    elif kind == "ribbon":
        for i in range(3):
            x0 = cx - 70 + i * 40
            seg = [(x0, cy + 8), (x0 + 14, cy - 14), (x0 + 28, cy + 8)]
            d = smooth_path(seg, closed=False)
            out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:20;stroke-linecap:round"/>' % (d, LINE))
            out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:14;stroke-linecap:round"/>' % (d, a))
            out.append('<path d="%s" style="fill:none;stroke:%s;stroke-width:3;stroke-dasharray:5 5;stroke-linecap:round"/>' % (d, b))
        out.append(_use("bow", (cx + 62, cy), 2.6, a))
    else:
        raise ValueError(kind)
    return "".join(out)


# ---------------------------------------------------------------- tail


def tail_svg(kind, colours, at, dock_angle, deco):
    """The decoration at point `at` on the dock; `dock_angle` turns the pieces
    that go round the tail."""
    a, b = colours
    css = ".d-a{fill:%s} .d-a-s{fill:none;stroke:%s} .d-b{fill:%s} .d-bead{fill:%s}" % (a, a, b, b)
    x, y = at
    across = 'transform="translate(%.1f,%.1f) rotate(%.1f)"' % (x, y, dock_angle)
    upright = 'transform="translate(%.1f,%.1f)"' % (x, y)
    out = []

    def group(name, tr):
        return deco.group(name, transform=tr.split('"')[1])

    if kind == "bow":
        out.append(group("streamers", 'x="translate(%.1f,%.1f)"' % (x, y + 2)))
        out.append(_use("bow", (x, y), 2.3, a))
    elif kind == "flowers":
        out.append(group("band-dock", across))
        out.append(_use("flower", (x - 9, y + 2), 1.35, a, -15))
        out.append(_use("flower", (x + 8, y - 9), 1.1, b, 20))
        out.append(_use("flower", (x + 4, y + 12), 1.0, a, 40))
    elif kind == "scrunchie":
        out.append(group("scrunchie-dock", across))
    elif kind == "wrap":
        out.append(group("wrap-dock", across))
        out.append(group("streamers", 'x="translate(%.1f,%.1f)"' % (x + 12, y + 14)))
    elif kind == "beads":
        out.append(group("band-dock", across))
        out.append(group("beads", 'x="translate(%.1f,%.1f)"' % (x, y + 18)))
    elif kind in ("star", "heart"):
        out.append(group("band-dock", across))
        out.append(group("cord", 'x="translate(%.1f,%.1f)"' % (x, y + 20)))
        out.append(_use(kind, (x, y + 50), 1.8, a if kind == "star" else a))
        if kind == "star":
            out.append(_use("star", (x - 16, y + 30), 0.6, b, -15))
    elif kind == "butterfly":
        out.append(_use("butterfly", (x, y), 2.1, a, -12))
    elif kind == "pompoms":
        out.append(group("band-dock", across))
        out.append(group("cord", 'x="translate(%.1f,%.1f)"' % (x - 7, y + 20)))
        out.append(group("cord", 'x="translate(%.1f,%.1f)"' % (x + 7, y + 18)))
        out.append(_use("pompom", (x - 8, y + 46), 1.35, a))
        out.append(_use("pompom", (x + 9, y + 42), 1.2, b))
    else:
        raise ValueError(kind)
    return css, "".join(out)


# ---------------------------------------------------------------- the sprites


def add_all(art):
    lib = art.lib
    crest = art.crest
    for k, (kind, sets) in enumerate(MANE_KINDS):
        for j, colours in enumerate(sets):
            n = j * len(MANE_KINDS) + k + 1
            body = mane_svg(kind, colours, crest)
            doc = Doc().use(lib["motifs"]).style(".m2{fill:%s}" % colours[2]).add(body)
            art.sprite("decoration", "deko_mane_neck_%02d" % n, doc, "decorationManeNeck")
            card = Doc().use(lib["motifs"]).style(".m2{fill:%s}" % colours[2]).add(mane_card_svg(kind, colours))
            art.card("decoration", "deko_mane_neck_%02d" % n, card)
    at = art.rig.px("decorationTail")
    dock_angle = angle_of(mul(hair.DOCK_DIR, -1))
    for k, (kind, sets) in enumerate(TAIL_KINDS):
        for j, colours in enumerate(sets):
            n = j * len(TAIL_KINDS) + k + 1
            css, body = tail_svg(kind, colours, at, dock_angle, lib["deco"])
            doc = Doc().use(lib["motifs"]).use(lib["deco"]).style(css + " .m2{fill:%s}" % colours[1]).add(body)
            art.sprite("decoration", "assets_horse_deko_tail_%02d" % n, doc, "decorationTail")
            # on the card it is tied round a pale bit of tail
            card = Doc().use(lib["motifs"]).use(lib["deco"]).use(lib["hair"]).define(TAIL_GHOST)
            card.style(css + " .m2{fill:%s}" % colours[1])
            card.define('<radialGradient id="dock-fade" gradientUnits="userSpaceOnUse" cx="%.1f" cy="%.1f" r="58">'
                        '<stop offset="0.55" stop-color="#fff"/><stop offset="1" stop-color="#000"/></radialGradient>'
                        '<mask id="dock" maskUnits="userSpaceOnUse" x="-320" y="-380" width="240" height="240">'
                        '<rect x="-320" y="-380" width="240" height="240" fill="url(#dock-fade)"/></mask>' % at)
            card.add('<g mask="url(#dock)"><g filter="url(#tail-ghost)">%s</g></g>' % hair.tail(1, art.rig.px("tail")))
            card.add(body)
            art.card("decoration", "assets_horse_deko_tail_%02d" % n, card)
