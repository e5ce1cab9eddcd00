"""Small 2D geometry helpers for drawing hair and placing ornaments.

All coordinates are horse-space pixels (x right, y down, 100 px per world unit).
"""
import math
import re


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def length(a):
    return math.hypot(a[0], a[1])


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n) if n > 1e-9 else (0.0, 0.0)


def perp(a):
    """Rotate 90 degrees: (x, y) -> (-y, x). On screen (y down) this turns clockwise."""
    return (-a[1], a[0])


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def rotate(v, deg):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return (v[0] * c - v[1] * s, v[0] * s + v[1] * c)


def angle_of(v):
    return math.degrees(math.atan2(v[1], v[0]))


def bezier(p, t):
    """Point on a cubic Bezier given as four points."""
    u = 1 - t
    return (u * u * u * p[0][0] + 3 * u * u * t * p[1][0] + 3 * u * t * t * p[2][0] + t * t * t * p[3][0],
            u * u * u * p[0][1] + 3 * u * u * t * p[1][1] + 3 * u * t * t * p[2][1] + t * t * t * p[3][1])


def bezier_tangent(p, t):
    u = 1 - t
    d = (3 * u * u * (p[1][0] - p[0][0]) + 6 * u * t * (p[2][0] - p[1][0]) + 3 * t * t * (p[3][0] - p[2][0]),
         3 * u * u * (p[1][1] - p[0][1]) + 6 * u * t * (p[2][1] - p[1][1]) + 3 * t * t * (p[3][1] - p[2][1]))
    return norm(d)


def parse_cubic(d):
    """Read a path of the form "M x,y C x1,y1 x2,y2 x3,y3" into four points."""
    nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", d)]
    if len(nums) != 8:
        raise ValueError("expected a single cubic segment: %r" % d)
    return [(nums[0], nums[1]), (nums[2], nums[3]), (nums[4], nums[5]), (nums[6], nums[7])]


class Polyline:
    """A curve sampled finely, addressable by arc-length fraction."""

    def __init__(self, pts):
        self.pts = pts
        self.cum = [0.0]
        for a, b in zip(pts, pts[1:]):
            self.cum.append(self.cum[-1] + length(sub(b, a)))
        self.total = self.cum[-1]

    @staticmethod
    def from_bezier(p, n=200):
        return Polyline([bezier(p, i / n) for i in range(n + 1)])

    @staticmethod
    def through(points, n=200):
        """A smooth curve through the given points (Catmull-Rom)."""
        pts = []
        ext = [points[0]] + list(points) + [points[-1]]
        segs = len(points) - 1
        per = max(4, n // max(1, segs))
        for i in range(segs):
            p0, p1, p2, p3 = ext[i], ext[i + 1], ext[i + 2], ext[i + 3]
            c1 = add(p1, mul(sub(p2, p0), 1 / 6))
            c2 = sub(p2, mul(sub(p3, p1), 1 / 6))
            for k in range(per):
                pts.append(bezier([p1, c1, c2, p2], k / per))
        pts.append(points[-1])
        return Polyline(pts)

    def at(self, f):
        """Point and unit tangent at arc-length fraction f in [0, 1]."""
        f = min(max(f, 0.0), 1.0)
        s = f * self.total
        lo, hi = 0, len(self.cum) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.cum[mid] < s:
                lo = mid
            else:
                hi = mid
        a, b = self.pts[lo], self.pts[hi]
        seg = self.cum[hi] - self.cum[lo]
        t = 0.0 if seg < 1e-9 else (s - self.cum[lo]) / seg
        return lerp(a, b, t), norm(sub(b, a))


def fmt(v):
    s = "%.1f" % v
    return "0" if s in ("-0.0", "0.0") else (s[:-2] if s.endswith(".0") else s)


def pt(p):
    return fmt(p[0]) + "," + fmt(p[1])


def smooth_path(points, closed=True):
    """SVG path data of a smooth curve through the points (Catmull-Rom)."""
    n = len(points)
    if n < 3:
        return "M " + " L ".join(pt(p) for p in points) + (" Z" if closed else "")
    out = ["M " + pt(points[0])]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        if closed:
            p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        else:
            p0 = points[max(i - 1, 0)]
            p1, p2 = points[i], points[i + 1]
            p3 = points[min(i + 2, n - 1)]
        c1 = add(p1, mul(sub(p2, p0), 1 / 6))
        c2 = sub(p2, mul(sub(p3, p1), 1 / 6))
        out.append("C %s %s %s" % (pt(c1), pt(c2), pt(p2)))
    if closed:
        out.append("Z")
    return " ".join(out)


def ribbon(spine, width_at, samples=16, offset_at=None):
    """Outline points of a band that follows `spine` (a Polyline).

    width_at(u) gives the full width at fraction u; offset_at(u), if given, shifts
    the band sideways (positive = to the right of the direction of travel on screen).
    Returns the points of a closed outline: left side forward, right side back.
    """
    left, right = [], []
    for i in range(samples + 1):
        u = i / samples
        p, t = spine.at(u)
        n = perp(t)
        if offset_at:
            p = add(p, mul(n, offset_at(u)))
        w = width_at(u) / 2
        left.append(add(p, mul(n, -w)))
        right.append(add(p, mul(n, w)))
    # a zero-width end would give two equal points; keep only one
    if length(sub(left[-1], right[-1])) < 0.5:
        right.pop()
    if length(sub(left[0], right[0])) < 0.5:
        left.pop(0)
    return left + right[::-1]


def spiral(c, r0, r1, turns, start_deg, steps=24, clockwise=True):
    pts = []
    for i in range(steps + 1):
        f = i / steps
        a = math.radians(start_deg + (360 * turns * f) * (1 if clockwise else -1))
        r = r0 + (r1 - r0) * f
        pts.append((c[0] + r * math.cos(a), c[1] + r * math.sin(a)))
    return pts
