#!/usr/bin/env python3
"""Riding courses: checks every assets/courses/*.course and copies it to <out>/Data/courses/.

    python3 tools/courses/generate.py --src <repo> --out <contentdir> [--force]

The format is described in assets/courses/README.md. A bad file stops the build with
"FILE:LINE: what is wrong". Object kinds must be listed in assets/courses/kinds.txt (one
kind a line), the list of kinds the game registers. Cached: nothing is written when the
sources and this script are unchanged (stamp in <out>/.stamps/courses.sha256).
"""

import argparse
import glob
import hashlib
import math
import os
import sys

STAMP_NAME = "courses.sha256"
DISCIPLINES = ("race", "cross", "jumping")
DIFFICULTIES = ("All", "OnlyEasy", "OnlyMedium", "OnlyHard", "AtLeastMedium", "AtMostMedium")


class CourseError(Exception):
    def __init__(self, line, what):
        super().__init__(what)
        self.line = line
        self.what = what


def number(text, what, line):
    try:
        v = float(text)
    except ValueError:
        raise CourseError(line, f"not a number for {what}: '{text}'")
    if not math.isfinite(v):
        raise CourseError(line, f"not a number for {what}: '{text}'")
    return v


def whole(text, what, line, minimum=None):
    try:
        v = int(text, 10)
    except ValueError:
        raise CourseError(line, f"{what} must be a whole number, not '{text}'")
    if minimum is not None and v < minimum:
        raise CourseError(line, f"{what} must be {minimum} or more, not '{text}'")
    return v


def check_course(text, stem, kinds):
    """Returns a summary dict of the course or raises CourseError."""
    have = {}
    opponents = {}
    lanes = set()
    any_lane = False
    objects = []
    placed = []  # the objects with their points, for the placement checks
    bands = {}   # lane index -> (y1, y2) of its `lane` line
    course_line = 1
    loop_start = loop_end = horse_x = None
    end_line = horse_line = 0
    first = True
    for n, raw in enumerate(text.splitlines(), start=1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        pos, opts = [], {}
        for i, w in enumerate(words):
            if i > 0 and "=" in w and w.index("=") > 0:
                k, v = w.split("=", 1)
                if k in opts:
                    raise CourseError(n, f"option '{k}' given twice")
                opts[k] = v
            else:
                pos.append(w)
        cmd = pos[0]

        def needs(count, usage):
            if len(pos) != count + 1:
                raise CourseError(n, f"expected: {usage}")

        def allowed(*names):
            for k in opts:
                if k not in names:
                    raise CourseError(n, f"unknown option '{k}' for {cmd}")

        if first and cmd != "course":
            raise CourseError(n, "the first statement must be 'course NAME'")
        first = False
        if cmd == "course":
            if "course" in have:
                raise CourseError(n, "a second 'course' line")
            needs(1, "course NAME")
            allowed()
            if pos[1] != stem:
                raise CourseError(n, f"course '{pos[1]}' does not match the file name '{stem}'")
            have["course"] = n
            course_line = n
        elif cmd == "discipline":
            needs(1, "discipline race|cross|jumping")
            allowed()
            if pos[1] not in DISCIPLINES:
                raise CourseError(n, f"unknown discipline '{pos[1]}' (race, cross or jumping)")
            if "discipline" in have:
                raise CourseError(n, "a second 'discipline' line")
            have["discipline"] = pos[1]
        elif cmd == "camera_y_shift":
            needs(1, "camera_y_shift F")
            allowed()
            number(pos[1], "the shift", n)
        elif cmd in ("loop_start", "loop_end"):
            needs(1, "loop_start X / loop_end X")
            allowed()
            x = number(pos[1], "X", n)
            if cmd in have:
                raise CourseError(n, f"a second '{cmd}' line")
            have[cmd] = n
            if cmd == "loop_start":
                loop_start = x
            else:
                loop_end, end_line = x, n
        elif cmd == "horse_start":
            needs(2, "horse_start X Y")
            allowed()
            horse_x = number(pos[1], "X", n)
            number(pos[2], "Y", n)
            if "horse_start" in have:
                raise CourseError(n, "a second 'horse_start' line")
            have["horse_start"] = n
            horse_line = n
        elif cmd == "opponent_start":
            needs(3, "opponent_start I X Y")
            allowed()
            if pos[1] not in ("0", "1", "2", "3"):
                raise CourseError(n, f"opponent index must be 0..3, not '{pos[1]}'")
            i = int(pos[1])
            if i in opponents:
                raise CourseError(n, f"opponent {i} placed twice")
            opponents[i] = (number(pos[2], "X", n), n)
            number(pos[3], "Y", n)
        elif cmd == "layer":
            needs(4, "layer NAME SPRITE Z Y [scale=S] [repeat=W]")
            allowed("scale", "repeat")
            if number(pos[3], "Z", n) < 0:
                raise CourseError(n, "layer Z must be 0 or more")
            number(pos[4], "Y", n)
            if "scale" in opts and number(opts["scale"], "scale", n) <= 0:
                raise CourseError(n, "scale must be a number above 0")
            if "repeat" in opts and number(opts["repeat"], "repeat", n) < 0:
                raise CourseError(n, "repeat must be a number of 0 or more")
        elif cmd in ("lane", "zone"):
            is_lane = cmd == "lane"
            if pos[-1] == "dominant":
                pos.pop()
            needs(3 if is_lane else 5, "lane INDEX Y_MIN Y_MAX [dominant]" if is_lane else "zone INDEX X1 X2 Y1 Y2 [dominant]")
            allowed()
            index = whole(pos[1], "lane index", n, 0)
            if is_lane:
                y1, y2 = number(pos[2], "Y_MIN", n), number(pos[3], "Y_MAX", n)
                any_lane = True
                bands[index] = (y1, y2)
            else:
                x1, x2 = number(pos[2], "X1", n), number(pos[3], "X2", n)
                y1, y2 = number(pos[4], "Y1", n), number(pos[5], "Y2", n)
                if x1 >= x2:
                    raise CourseError(n, "X1 must be less than X2")
            if y1 >= y2:
                raise CourseError(n, "Y_MIN must be less than Y_MAX" if is_lane else "Y1 must be less than Y2")
            lanes.add(index)
        elif cmd == "magnet":
            needs(4, "magnet X1 X2 Y1 Y2")
            allowed()
            x1, x2, y1, y2 = (number(p, "the zone", n) for p in pos[1:5])
            if x1 >= x2 or y1 >= y2:
                raise CourseError(n, "a magnet needs X1 < X2 and Y1 < Y2")
        elif cmd == "object":
            needs(4, "object KIND X Y LANE [difficulty=D] [offset=N] [k=v ...]")
            number(pos[2], "X", n)
            number(pos[3], "Y", n)
            lane = whole(pos[4], "lane", n, 0)
            if "difficulty" in opts and opts["difficulty"] not in DIFFICULTIES:
                raise CourseError(n, f"unknown difficulty '{opts['difficulty']}' ({' '.join(DIFFICULTIES)})")
            if "offset" in opts:
                whole(opts["offset"], "offset", n)
            if kinds is not None and pos[1] not in kinds:
                raise CourseError(n, f"unknown object kind '{pos[1]}' (not in kinds.txt)")
            objects.append((pos[1], lane, n))
            placed.append({"kind": pos[1], "x": float(pos[2]), "y": float(pos[3]), "lane": lane, "line": n})
        else:
            raise CourseError(n, f"unknown statement '{cmd}'")
    if "course" not in have:
        raise CourseError(1, "the first statement must be 'course NAME'")
    for key in ("discipline", "loop_start", "loop_end"):
        if key not in have:
            raise CourseError(course_line, f"no '{key}' line")
    if loop_start >= loop_end:
        raise CourseError(end_line, "loop_start must lie before loop_end")
    if "horse_start" not in have:
        raise CourseError(course_line, "no 'horse_start' line")
    if horse_x >= loop_end:
        raise CourseError(horse_line, "the horse must start before loop_end")
    for i in range(4):
        if i not in opponents:
            raise CourseError(course_line, f"no 'opponent_start {i}' line")
        if opponents[i][0] >= loop_end:
            raise CourseError(opponents[i][1], "opponents must start before loop_end")
    if not any_lane:
        raise CourseError(course_line, "no 'lane' line")
    for kind, lane, n in objects:
        if lane not in lanes:
            raise CourseError(n, f"object '{kind}' on lane {lane}, which no lane or zone defines")
    check_placement(placed, bands, kinds, loop_end - loop_start)
    return {"discipline": have["discipline"], "objects": len(objects)}


def read_kinds(path):
    """Kind -> (role, width): "minor" obstacles stand in one lane, WIDTH units wide; "across"
    obstacles lie slanted over every lane; "pickup", "notifier", ... (see kinds.txt)."""
    if not os.path.exists(path):
        return None
    kinds = {}
    with open(path, encoding="utf-8") as f:
        for raw in f:
            w = raw.split("#", 1)[0].split()
            if w:
                role = w[1] if len(w) > 1 else ""
                width = float(w[2]) if len(w) > 2 else 0.0
                kinds[w[0]] = (role, width)
    return kinds


# An obstacle across the lanes: its foot line runs SLANT_DEPTH deep through its point and
# leans SLANT_LEAN to the right towards the far side. A Joker must lie PICKUP_CLEAR away from
# where the horse meets an obstacle in the Joker's lane.
SLANT_DEPTH, SLANT_LEAN, PICKUP_CLEAR = 4.5, 4.0, 2.0
# A horse at full speed with a speed Joker flies LANDING units from an obstacle across the
# track before it can steer again: nothing that stands in one lane and no Joker may lie there,
# and the next obstacle across the track must lie beyond it.
LANDING, ACROSS_GAP = 34.0, 36.0


def check_placement(objects, bands, kinds, loop=0.0):
    """Obstacles, Jokers and notifiers stand inside their lane's band; no Joker lies inside
    an obstacle. Landings run on over the loop's end into its start (`loop`: its length)."""
    if kinds is None:
        return
    role = lambda o: kinds.get(o["kind"], ("", 0.0))[0]
    for o in objects:
        if role(o) in ("minor", "pickup", "notifier") and o["lane"] in bands:
            y1, y2 = bands[o["lane"]]
            if not y1 <= o["y"] <= y2:
                raise CourseError(o["line"], f"{o['kind']} at y {o['y']:g} lies outside lane {o['lane']} ({y1:g} to {y2:g})")
        if role(o) == "across" and bands:
            lo, hi = min(b[0] for b in bands.values()), max(b[1] for b in bands.values())
            if o["y"] - SLANT_DEPTH / 2 > lo + 1e-6 or o["y"] + SLANT_DEPTH / 2 < hi - 1e-6:
                raise CourseError(o["line"], f"{o['kind']} does not reach across every lane ({lo:g} to {hi:g})")
    across = sorted((o for o in objects if role(o) == "across"), key=lambda o: o["x"])
    if loop > 0 and len(across) > 1 and across[0]["x"] + loop - across[-1]["x"] < ACROSS_GAP:
        a, b = across[-1], across[0]
        raise CourseError(b["line"], f"the {b['kind']} lies {b['x'] + loop - a['x']:g} after the {a['kind']} of line {a['line']} over the loop's end; a jump needs {ACROSS_GAP:g}")
    for a, b in zip(across, across[1:]):
        if b["x"] - a["x"] < ACROSS_GAP:
            raise CourseError(b["line"], f"the {b['kind']} lies {b['x'] - a['x']:g} after the {a['kind']} of line {a['line']}; a jump needs {ACROSS_GAP:g}")
    for p in objects:
        if role(p) not in ("pickup", "minor"):
            continue
        for o in across:
            foot = o["x"] + (p["y"] - o["y"]) * SLANT_LEAN / SLANT_DEPTH
            after = p["x"] - foot
            if loop > 0 and after < 0 and after + loop < LANDING:
                after += loop  # landing over the loop's end
            if 0 < after < LANDING:
                what = "pick-up" if p["kind"] == "pickup" else p["kind"]
                raise CourseError(p["line"], f"the {what} lies where a horse lands after the {o['kind']} of line {o['line']}")
    for p in objects:
        if role(p) != "pickup":
            continue
        for o in objects:
            if role(o) == "across":
                foot = o["x"] + (p["y"] - o["y"]) * SLANT_LEAN / SLANT_DEPTH
                if abs(p["x"] - foot) < PICKUP_CLEAR:
                    raise CourseError(p["line"], f"the pick-up lies on the {o['kind']} of line {o['line']}")
            elif role(o) == "minor" and o["lane"] == p["lane"]:
                if abs(p["x"] - o["x"]) < kinds[o["kind"]][1] / 2 + PICKUP_CLEAR / 2:
                    raise CourseError(p["line"], f"the pick-up lies in the {o['kind']} of line {o['line']}")


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        h.update(os.path.basename(p).encode())
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--force", action="store_true")
    args = ap.parse_args(argv)
    folder = os.path.join(args.src, "assets", "courses")
    files = sorted(glob.glob(os.path.join(folder, "*.course")))
    kinds_path = os.path.join(folder, "kinds.txt")
    inputs = files + ([kinds_path] if os.path.exists(kinds_path) else []) + [os.path.abspath(__file__)]
    stamp_dir = os.path.join(args.out, ".stamps")
    stamp = os.path.join(stamp_dir, STAMP_NAME)
    out_dir = os.path.join(args.out, "Data", "courses")
    want = digest(inputs)
    if not args.force and os.path.exists(stamp):
        with open(stamp) as f:
            if f.read().strip() == want and all(
                os.path.exists(os.path.join(out_dir, os.path.basename(p))) for p in files
            ):
                print("courses: up to date")
                return 0
    kinds = read_kinds(kinds_path)
    failed = False
    for p in files:
        name = os.path.basename(p)
        stem = name[: -len(".course")]
        try:
            with open(p, encoding="utf-8") as f:
                text = f.read()
            check_course(text, stem, kinds)
        except CourseError as e:
            print(f"{name}:{e.line}: {e.what}", file=sys.stderr)
            failed = True
        except UnicodeDecodeError:
            print(f"{name}:1: not UTF-8 text", file=sys.stderr)
            failed = True
    if failed:
        return 1
    os.makedirs(out_dir, exist_ok=True)
    keep = set()
    for p in files:
        with open(p, "rb") as f:
            write_if_changed(os.path.join(out_dir, os.path.basename(p)), f.read())
        keep.add(os.path.basename(p))
    for old in glob.glob(os.path.join(out_dir, "*.course")):
        if os.path.basename(old) not in keep:
            os.remove(old)
    os.makedirs(stamp_dir, exist_ok=True)
    with open(stamp, "w") as f:
        f.write(want + "\n")
    print(f"courses: {len(files)} checked and copied")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
