#!/usr/bin/env python3
"""Synthesises every sound of assets/sfx/recipes.json into <out>/Audio/SFX/<name>.wav
(44100 Hz, mono, 16-bit, peak-normalised).

    python3 tools/sfx/generate.py --src <repo> --out <contentdir> [--jobs N] [--force] [--only NAME ...]

A sound is made again only when its recipe or the synthesiser changed (one hash per sound
in <out>/.stamps/sfx/). Sounds are made in parallel.
"""

import argparse
import hashlib
import glob
import json
import multiprocessing
import os
import struct
import sys
import time
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

RATE = 44100


def synth_version():
    # The synthesiser's own source is part of every sound's hash.
    with open(synth.__file__, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def digest(name, recipe, version):
    blob = json.dumps({"name": name, "recipe": recipe, "synth": version, "rate": RATE}, sort_keys=True)
    return hashlib.sha256(blob.encode("utf-8")).hexdigest()


def write_wav(path, samples):
    tmp = path + ".tmp"
    frames = bytearray()
    for v in samples:
        frames += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    os.replace(tmp, path)


def job(args):
    name, recipe, target, stamp, dig = args
    try:
        t0 = time.time()
        samples = synth.render(recipe, RATE, zlib.crc32(name.encode("utf-8")))
        write_wav(target, samples)
        with open(stamp + ".tmp", "w") as f:
            f.write(dig + "\n")
        os.replace(stamp + ".tmp", stamp)
        return name, time.time() - t0, None
    except Exception as e:  # reported with the sound's name at the end
        return name, 0.0, "%s: %s" % (type(e).__name__, e)


def load_recipes(path):
    """Reads recipes.json and then every recipes_<screen>.json beside it; a sound named in
    two files is an error."""
    sounds = {}
    paths = [path] + sorted(glob.glob(os.path.join(os.path.dirname(path), "recipes_*.json")))
    for p in paths:
        with open(p, encoding="utf-8") as f:
            data = json.load(f)
        for name, r in data["sounds"].items():
            if name in sounds:
                raise ValueError("sound %r is in two recipe files (again in %s)" % (name, os.path.basename(p)))
            sounds[name] = r
    for name, r in sounds.items():
        if not name.replace("_", "").isalnum():
            raise ValueError("sound name %r: letters, digits and '_' only" % name)
        if "length" not in r or not r.get("layers"):
            raise ValueError("sound %r needs 'length' and 'layers'" % name)
    return sounds


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    try:
        cores = len(os.sched_getaffinity(0))
    except AttributeError:
        cores = os.cpu_count() or 1
    ap.add_argument("--jobs", type=int, default=max(1, cores))
    ap.add_argument("--force", action="store_true")
    ap.add_argument("--only", nargs="*")
    args = ap.parse_args()

    t0 = time.time()
    sounds = load_recipes(os.path.join(args.src, "assets", "sfx", "recipes.json"))
    out_dir = os.path.join(args.out, "Audio", "SFX")
    stamp_dir = os.path.join(args.out, ".stamps", "sfx")
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(stamp_dir, exist_ok=True)
    version = synth_version()

    todo = []
    for name, recipe in sounds.items():
        if args.only and name not in args.only:
            continue
        target = os.path.join(out_dir, name + ".wav")
        stamp = os.path.join(stamp_dir, name + ".sha256")
        dig = digest(name, recipe, version)
        fresh = os.path.exists(target) and os.path.exists(stamp) and open(stamp).read().strip() == dig
        if args.force or not fresh:
            todo.append((name, recipe, target, stamp, dig))

    # Longest renders first, so the pool does not wait on one slow sound at the end.
    todo.sort(key=lambda j: -float(j[1]["length"]) * len(j[1]["layers"]))
    failures = []
    if todo:
        with multiprocessing.Pool(max(1, min(args.jobs, len(todo)))) as pool:
            for name, secs, err in pool.imap_unordered(job, todo):
                if err:
                    failures.append((name, err))

    if not args.only:
        for f in os.listdir(out_dir):
            if f.endswith(".wav") and f[:-4] not in sounds:
                os.remove(os.path.join(out_dir, f))
        for f in os.listdir(stamp_dir):
            if f.endswith(".sha256") and f[:-7] not in sounds:
                os.remove(os.path.join(stamp_dir, f))

    for name, err in failures:
        print("sfx: %s failed: %s" % (name, err), file=sys.stderr)
    print("sfx: %d sounds, %d made, %d cached, %.1f s" % (
        len(sounds), len(todo) - len(failures), len(sounds) - len(todo), time.time() - t0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
