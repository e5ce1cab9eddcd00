"""The eight mane styles (neck piece and forelock) and the eight tail styles.

Every mane grows from the crest line of the neck, so a mane decoration placed on
the crest sits in the hair whatever the style. Every tail starts with the same
short dock from the tail root, where the tail decoration is tied.

Coordinates are horse-space pixels (see assets/horse/body.svg).
"""
import math

from geom import (Polyline, add, sub, mul, norm, perp, rotate, ribbon, smooth_path,
                  spiral, pt)


# ---------------------------------------------------------------- drawing bits


class Mass:
    """Hair drawn as one mass: every clump is outlined first, then all clumps are
    filled on top, so only the outer edge keeps its outline. The clefts between
    locks, strands and shading are drawn afterwards as thinner lines."""

    def __init__(self):
        self.shapes = []      # (class, path data)
        self.details = []

    def add(self, d, cls="hair"):
        self.shapes.append((cls, d))

    def circle(self, c, r):
        self.add("M %.1f,%.1f a %.1f,%.1f 0 1 0 %.1f,0 a %.1f,%.1f 0 1 0 %.1f,0 Z" % (
            c[0] - r, c[1], r, r, 2 * r, r, r, -2 * r))

    def svg(self):
        out = ['<path class="hair-edge" d="%s"/>' % d for cls, d in self.shapes]
        out += ['<path class="%s" d="%s"/>' % (cls, d) for cls, d in self.shapes]
        out += self.details
        return "".join(out)


def _lock(mass, points, w0, w_end=0.0, taper=1.3, strands=1, shade_side=1, cls="hair",
          shine=False, cleft=0.45, swell=0.0):
    """One clump of hair along a smooth line through `points`, added to `mass`.
    The lock is w0 wide at its root, narrows to w_end at the tip and, with
    `swell`, gets fuller in the middle."""
    sp = Polyline.through(points, n=80)

    def width(u):
        if u >= 1:
            return w_end
        return (w_end + (w0 - w_end) * (1 - u ** taper) ** 0.7) * (1 + swell * math.sin(math.pi * u))

    mass.add(smooth_path(ribbon(sp, width, samples=18)), cls)
    if shade_side:
        shade = ribbon(sp, lambda u: width(u) * 0.4, samples=18,
                       offset_at=lambda u: shade_side * width(u) * 0.26)
        mass.details.append('<path class="hair-shade" d="%s"/>' % smooth_path(shade))
    for k in range(strands):
        off = (k - (strands - 1) / 2) * 0.3 - shade_side * 0.06
        line = []
        for i in range(9):
            u = 0.18 + 0.58 * i / 8
            p, t = sp.at(u)
            line.append(add(p, mul(perp(t), off * width(u))))
        mass.details.append('<path class="hair-strand" d="%s"/>' % smooth_path(line, closed=False))
    if shine:
        line = []
        for i in range(6):
            u = 0.1 + 0.28 * i / 5
            p, t = sp.at(u)
            line.append(add(p, mul(perp(t), -shade_side * 0.18 * width(u))))
        mass.details.append('<path class="hair-shine" d="%s"/>' % smooth_path(line, closed=False))
    if cleft:
        # the line that parts this lock from its neighbour, from the tip upwards
        side = []
        for i in range(10):
            u = 0.985 - cleft * i / 9
            p, t = sp.at(u)
            side.append(add(p, mul(perp(t), shade_side * width(u) / 2 * 0.92)))
        mass.details.append('<path class="hair-cleft" d="%s"/>' % smooth_path(side, closed=False))
    return sp


def _curl_mark(c, r, clockwise=True):
    pts = spiral(c, r * 0.12, r * 0.6, 1.15, -70, steps=16, clockwise=clockwise)
    return '<path class="hair-strand" d="%s"/>' % smooth_path(pts, closed=False)


def _ellipse(c, rx, ry, deg, cls):
    return '<ellipse class="%s" cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" transform="rotate(%.1f %.1f %.1f)"/>' % (
        cls, c[0], c[1], rx, ry, deg, c[0], c[1])


def _ellipse_pts(c, rx, ry, deg, n=20):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        pts.append(add(c, rotate((rx * math.cos(a), ry * math.sin(a)), deg)))
    return pts


def _plait(top, direction, links, link_len, link_w, tuft_len, sway=0.0, tuft_w=None):
    """A three-strand braid hanging from `top`: leaf-shaped links leaning left and
    right in turn, then a tie and a tuft."""
    d = norm(direction)
    p = top
    centres = []
    for i in range(links):
        dd = norm(rotate(d, sway * i))
        centres.append((add(p, mul(dd, link_len * 0.5)), dd))
        p = add(p, mul(dd, link_len))
    dd = centres[-1][1]
    tie = p
    m = Mass()
    _lock(m, [add(tie, mul(dd, -4)), add(tie, mul(dd, tuft_len * 0.5)), add(add(tie, mul(dd, tuft_len)), mul(perp(dd), 4))],
          tuft_w or link_w * 1.1, taper=1.0, strands=1, cleft=0.4, swell=0.25)
    link_shapes = []
    for i, (c, cd) in enumerate(centres):
        ang = math.degrees(math.atan2(cd[1], cd[0])) - 90
        s = 1 if i % 2 == 0 else -1
        cc = add(c, mul(perp(cd), link_w * 0.17 * s))
        pts = _ellipse_pts(cc, link_w * 0.36, link_len * 0.78, ang - 34 * s)
        link_shapes.append((cc, cd, s, smooth_path(pts)))
    for cc, cd, s, dpath in reversed(link_shapes):
        m.add(dpath)
    for cc, cd, s, dpath in link_shapes:
        m.details.append('<path class="hair-cleft" d="%s"/>' % dpath)
        m.details.append('<path class="hair-strand" d="M %s Q %s %s"/>' % (
            pt(add(cc, mul(cd, -link_len * 0.45))), pt(add(cc, mul(perp(cd), -s * 3))), pt(add(cc, mul(cd, link_len * 0.45)))))
    ang = math.degrees(math.atan2(dd[1], dd[0])) - 90
    rect = 'x="%.1f" y="%.1f" width="%.1f" height="8" rx="3.5" transform="rotate(%.1f %.1f %.1f)"' % (
        tie[0] - link_w * 0.42, tie[1] - 4, link_w * 0.84, ang, tie[0], tie[1])
    m.details.append('<rect class="hair-tie" %s/><rect class="hair-line" style="stroke-width:3.5" %s/>' % (rect, rect))
    return m.svg()


def _blob(circles, marks=True, clockwise_alt=True):
    m = Mass()
    for c, r in circles:
        m.circle(c, r)
    if marks:
        for i, (c, r) in enumerate(circles):
            if marks is True or i % marks == 0:
                m.details.append(_curl_mark(c, r, clockwise=(i % 2 == 0) if clockwise_alt else True))
    return m.svg()


# ---------------------------------------------------------------- the mane on the neck


class Crest:
    """The crest line from the poll (f = 0) to the withers (f = 1)."""

    def __init__(self, bezier_points):
        self.line = Polyline.from_bezier(bezier_points)

    def at(self, f):
        p, t = self.line.at(f)
        return p, t, perp(t)          # perp points away from the neck (up and back)


def _gravity(deg_back):
    """Straight down, turned `deg_back` degrees towards the tail."""
    return rotate((0.0, 1.0), deg_back)


def _crest_band(mass, crest, f0, f1, depth, puff=3):
    """A band of hair along the crest, so no neck shows between the roots."""
    top, bottom = [], []
    for i in range(21):
        f = f0 + (f1 - f0) * i / 20
        c, t, out = crest.at(f)
        top.append(add(c, mul(out, puff)))
        bottom.append(add(c, mul(out, -depth)))
    mass.add(smooth_path(top + bottom[::-1]))


def _hanging(crest, n, f0, f1, length_at, width, hang_back=10, inward=0.5, bend=10,
             puff=4, strands=1, flick=0.0, wave=0.0, shine_every=2, alternate=1.0):
    m = Mass()
    _crest_band(m, crest, f0 * 0.5, min(1.0, f1 + 0.02), 16, puff=puff)
    locks = []
    for i in range(n):
        f = f0 + (f1 - f0) * i / (n - 1)
        c, t, out = crest.at(f)
        inw = mul(out, -1)
        L = length_at(f) * (alternate if i % 2 else 1.0)
        g = _gravity(hang_back)
        d = norm(add(mul(inw, inward), mul(g, 1 - inward)))
        side = perp(g)
        p0 = add(c, mul(out, puff))
        p1 = add(p0, mul(inw, L * 0.22))
        p2 = add(add(p1, mul(d, L * 0.36)), mul(side, bend * 0.5 + wave))
        p3 = add(add(p2, mul(norm(add(mul(d, 0.3), mul(g, 0.7))), L * 0.42)), mul(side, bend - wave))
        pts = [p0, p1, p2, p3]
        if flick:
            pts.append(add(p3, add(mul(side, flick), mul(g, L * 0.1))))
        locks.append(pts)
    for i, pts in enumerate(reversed(locks)):   # withers first: locks near the head on top
        _lock(m, pts, width, strands=strands, shade_side=1, shine=(i % shine_every == 1), taper=1.25)
    return m.svg()


def mane_neck(style, crest):
    """SVG of the mane on the neck for style 1..8."""
    if style == 1:   # classic: medium length, softly swept back
        return _hanging(crest, 8, 0.04, 0.97, lambda f: 50 + 28 * math.sin(math.pi * min(1, f * 1.1)),
                        38, hang_back=8, inward=0.62, bend=-8, wave=4, alternate=0.85)
    if style == 2:   # short brush standing up
        m = Mass()
        _crest_band(m, crest, 0.01, 0.99, 13, puff=2)
        n = 16
        for i in range(n):
            f = 0.02 + 0.96 * i / (n - 1)
            c, t, o = crest.at(f)
            up = norm(add(mul(o, 0.55), (0.15, -0.8)))
            L = 24 + 8 * math.sin(math.pi * f)
            base = add(c, mul(o, -7))
            _lock(m, [base, add(base, mul(up, L * 0.55)), add(add(base, mul(up, L)), mul(t, -3))],
                  18, taper=1.0, strands=0, shade_side=1, cleft=0.6)
        return m.svg()
    if style == 3:   # long and flowing, in soft waves
        return _hanging(crest, 8, 0.04, 0.97, lambda f: 66 + 74 * min(1, f * 2.5) + 10 * f, 44, hang_back=16, inward=0.45,
                        bend=-14, strands=2, flick=-12, wave=8)
    if style == 4:   # plaits hanging from the crest
        m = Mass()
        _crest_band(m, crest, 0.01, 0.99, 18, puff=4)
        out = [m.svg()]
        for f in (0.1, 0.3, 0.5, 0.7, 0.9):
            c, t, o = crest.at(f)
            out.append(_plait(add(c, mul(o, -10)), _gravity(8), 4 if f < 0.4 else 5, 16, 21, 20, sway=3))
        return "".join(out)
    if style == 5:   # curly: ringlets in rows
        circles = []
        for depth, n, r, lo, hi in ((50, 6, 14, 0.2, 0.95), (27, 9, 15, 0.06, 0.98), (4, 11, 14, 0.02, 0.99)):
            for i in range(n):
                f = lo + (hi - lo) * i / (n - 1)
                c, t, o = crest.at(f)
                circles.append((add(c, mul(o, -depth)), r))
        return _blob(circles)
    if style == 6:   # flicked: medium locks whose tips turn up and back
        return _hanging(crest, 8, 0.04, 0.97, lambda f: 50 + 16 * math.sin(math.pi * f), 40,
                        hang_back=4, inward=0.6, bend=4, flick=-26)
    if style == 7:   # show knots: neat round buns along the crest
        m = Mass()
        _crest_band(m, crest, 0.02, 0.98, 9, puff=1)
        out = [m.svg()]
        n = 9
        for i in range(n):
            f = 0.06 + 0.88 * i / (n - 1)
            c, t, o = crest.at(f)
            k = add(c, mul(o, -3))
            r = 13
            out.append('<circle class="hair" cx="%.1f" cy="%.1f" r="%d"/>' % (k[0], k[1], r))
            out.append('<path class="hair-shade" d="M %s A %d %d 0 0 0 %s Z"/>' % (
                pt(add(k, mul(t, -r))), r, r, pt(add(k, mul(t, r)))))
            out.append('<path class="hair-strand" d="M %s Q %s %s"/>' % (
                pt(add(add(k, mul(t, -9)), mul(o, 3))), pt(add(k, mul(o, -5))), pt(add(add(k, mul(t, 9)), mul(o, 3)))))
            out.append('<circle class="hair-line" cx="%.1f" cy="%.1f" r="%d"/>' % (k[0], k[1], r))
            out.append('<path class="hair-shine" d="M %s Q %s %s"/>' % (
                pt(add(add(k, mul(t, -6)), mul(o, 7))), pt(add(k, mul(o, 10))), pt(add(add(k, mul(t, 4)), mul(o, 8)))))
        return "".join(out)
    if style == 8:   # fluffy cloud
        circles = []
        for depth, n, r, lo, hi in ((52, 5, 17, 0.3, 0.95), (28, 8, 20, 0.06, 0.97), (2, 10, 18, 0.03, 0.99)):
            for i in range(n):
                f = lo + (hi - lo) * i / (n - 1)
                c, t, o = crest.at(f)
                circles.append((add(c, mul(o, -depth)), r))
        return _blob(circles, marks=3)
    raise ValueError("mane style %r" % style)


# ---------------------------------------------------------------- the forelock


def mane_head(style, root):
    """SVG of the forelock for style 1..8. `root` is where it grows between the
    ears; the forelock lies over the top of the head and falls forwards onto the
    forehead, ending above the eye."""

    def at(dx, dy, p=root):
        return (p[0] + dx, p[1] + dy)

    m = Mass()
    def fore(tips, w, shine_mid=True):
        for i, (tx, ty) in enumerate(tips):
            _lock(m, [at(-6, 2), at(tx * 0.3, -9), at(tx * 0.72, ty * 0.3 - 5), at(tx, ty)], w,
                  strands=1, shine=shine_mid and i == len(tips) - 1, cleft=0.5)
        return m.svg()

    if style == 1:   # classic: three soft locks
        return fore([(20, 24), (44, 18), (32, 24)], 19)
    if style == 2:   # short tuft standing up between the ears
        for s in (-1, 1, 0):
            b = at(s * 6, 6)
            _lock(m, [b, at(4 + s * 9, -10), at(8 + s * 12, -22)], 15, taper=1.0, strands=0, cleft=0.6)
        return m.svg()
    if style == 3:   # long, lying down the forehead
        return fore([(22, 34), (50, 26), (36, 34)], 21)
    if style == 4:   # one little plait
        return _plait(at(4, -4), (0.75, 0.66), 2, 14, 17, 13)
    if style == 5:   # a bunch of curls
        return _blob([(at(34, 4), 10), (at(20, -6), 11), (at(22, 10), 10), (at(4, -2), 12)])
    if style == 6:   # swept fringe with a flick
        for s in (1, 0):
            _lock(m, [at(-6, 2), at(12, -9), at(34 + s * 6, -2 + s * 2), at(46 + s * 6, 14 + s * 2),
                      at(40 + s * 6, 24 + s * 2)], 22, strands=1, shine=(s == 0), cleft=0.5)
        return m.svg()
    if style == 7:   # one show knot
        k = at(6, -4)
        return ('<circle class="hair" cx="%.1f" cy="%.1f" r="12"/>' % k +
                '<circle class="hair-line" cx="%.1f" cy="%.1f" r="12"/>' % k +
                '<path class="hair-shine" d="M %s Q %s %s"/>' % (pt(at(-5, -5, k)), pt(at(0, -8, k)), pt(at(5, -6, k))))
    if style == 8:   # fluffy puff
        return _blob([(at(30, 4), 12), (at(16, -10), 14), (at(18, 8), 13), (at(0, -2), 16)], marks=2)
    raise ValueError("forelock style %r" % style)


# ---------------------------------------------------------------- the tail

# Every tail leaves its root in this direction (back and a little up) for its first
# DOCK pixels; the tail decoration is tied there.
DOCK_DIR = norm((-0.92, -0.4))
DOCK = 34


def _fan(spine_pts, width, lengths, spread, taper=1.2, waves=0.0, lock_w=None, blunt=0.0, swell=0.35):
    """A tail made of several locks that fan out from one line."""
    spine = Polyline.through(spine_pts, n=140)
    m = Mass()
    n = len(lengths)
    lw = lock_w or width * (0.58 if n > 2 else 0.9)
    order = sorted(range(n), key=lambda i: -abs(i - (n - 1) / 2))   # outer locks first
    for i in order:
        k = (i - (n - 1) / 2) / max(1, (n - 1) / 2)      # -1 .. 1 across the tail
        L = lengths[i]
        pts = []
        for j in range(10):
            u = L * j / 9
            p, t = spine.at(u)
            off = k * (width - lw) / 2 * min(1, u * 2.5) + k * spread * u * u
            off += waves * math.sin(u * math.pi * 2.2 + k) * u
            pts.append(add(p, mul(perp(t), off)))
        _lock(m, pts, lw, w_end=blunt, taper=taper, strands=1, shade_side=1 if k >= 0 else -1,
              shine=(abs(k) < 0.4), cleft=0.5 if abs(k) < 0.99 else 0.35, swell=swell)
    return m.svg()


def _cluster(spine_pts, radius_at, spread_at, steps=10, cols=3, marks=3):
    """A fluffy or curly tail: round puffs filling a teardrop along the line."""
    spine = Polyline.through(spine_pts, n=140)
    circles = []
    for i in range(steps + 1):
        u = i / steps
        p, t = spine.at(u)
        r = radius_at(u)
        sp = spread_at(u)
        n = 1 if sp < r * 0.4 else cols
        for j in range(n):
            k = 0 if n == 1 else (j - (n - 1) / 2) / ((n - 1) / 2)
            circles.append((add(p, mul(perp(t), k * sp)), r))
    return _blob(circles[::-1], marks=marks)


def tail(style, root):
    r = root
    d = DOCK_DIR

    def dock(n=1.0):
        return add(r, mul(d, DOCK * n))

    def at(dx, dy):
        return (r[0] + dx, r[1] + dy)

    # the common start: out of the croup, back and a little up, then falling
    start = [r, dock(), at(-58, -8)]
    if style == 1:   # classic, falls in a soft curve
        return _fan(start + [at(-82, 40), at(-92, 100), at(-90, 160)], 60, [1.0, 0.95, 0.9, 0.84], 16)
    if style == 2:   # short and bushy, cut above the hocks
        return _fan(start + [at(-80, 36), at(-90, 84)], 62, [1.0, 0.92, 0.97, 0.88, 0.94], 14, swell=0.5)
    if style == 3:   # long, almost to the ground, wavy
        return _fan(start + [at(-84, 40), at(-96, 110), at(-112, 180), at(-104, 240)], 62,
                    [1.0, 0.96, 0.93, 0.9, 0.86], 20, waves=7)
    if style == 4:   # braided, with a tuft at the end
        m = Mass()
        _lock(m, [r, dock(), at(-48, -6), at(-58, 6)], 44, taper=3, strands=1, cleft=0)
        return m.svg() + _plait(at(-46, -2), norm((-0.28, 1)), 7, 21, 30, 46, sway=1.5, tuft_w=42)
    if style == 5:   # ringlets
        return _cluster(start + [at(-82, 40), at(-92, 100), at(-90, 150)],
                        lambda u: 13 + 3 * math.sin(math.pi * u), lambda u: 4 + 20 * min(1, u * 1.6),
                        steps=11, cols=3, marks=True)
    if style == 6:   # high plume that arches up and falls
        return _fan([r, dock(), at(-52, -48), at(-96, -62), at(-132, -20), at(-138, 60), at(-128, 130)], 56,
                    [1.0, 0.95, 0.9, 0.84], 16)
    if style == 7:   # pony tail: tied below the dock, then a big flared tuft
        m = Mass()
        _lock(m, [r, dock(), at(-56, 0), at(-68, 34)], 40, w_end=28, taper=2, strands=1, cleft=0)
        tie = at(-68, 34)
        tuft = [tie, at(-76, 70), at(-82, 120), at(-76, 170)]
        out = [m.svg()]
        out.append(_fan(tuft, 78, [1.0, 0.9, 0.97, 0.86, 0.93], 22, swell=0.45, lock_w=32))
        rect = 'x="%.1f" y="%.1f" width="34" height="11" rx="5" transform="rotate(-12 %.1f %.1f)"' % (
            tie[0] - 17, tie[1] - 5, tie[0], tie[1])
        out.append('<rect class="hair-tie" %s/><rect class="hair-line" style="stroke-width:3.5" %s/>' % (rect, rect))
        return "".join(out)
    if style == 8:   # big and fluffy
        return _cluster(start + [at(-84, 40), at(-94, 100), at(-92, 130)],
                        lambda u: 16 + 8 * math.sin(math.pi * min(1, u * 1.1)),
                        lambda u: 6 + 22 * min(1, u * 1.5), steps=9, cols=3, marks=4)
    raise ValueError("tail style %r" % style)
