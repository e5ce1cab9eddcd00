#!/usr/bin/env python3
"""Listening check for generated voices, for ears that are not at hand: per clip the length,
the peak, the speech level and the voice's pitch; per speaker the spread. Flags clips that are
silent, clipped, off the loudness target, or too short or too long for their words.

    python3 tools/speech/voice_report.py --src <repo> --out <contentdir> [--all] [--sample N]

Exits with 1 when a clip is flagged.
"""

import argparse
import math
import os
import random
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table   # noqa: E402
import voices  # noqa: E402


def median_f0(samples, rate):
    """Median pitch of the voiced 40 ms frames, by normalised autocorrelation on an 8 kHz
    copy (80 to 700 Hz). Rough, but enough to tell two voices apart."""
    step = max(1, rate // 8000)
    x = samples[::step]
    sr = rate / step
    n = int(sr * 0.04)
    lo, hi = int(sr / 700), int(sr / 80)
    peak = max((abs(v) for v in x), default=0)
    if peak == 0:
        return None
    found = []
    for s in range(0, len(x) - n - hi, n // 2):
        fr = x[s:s + n + hi]
        e0 = sum(v * v for v in fr[:n])
        if e0 / n < (0.1 * peak) ** 2:
            continue
        best, best_lag = 0.0, 0
        for lag in range(lo, hi):
            c = 0
            el = 0
            for k in range(0, n, 2):
                b = fr[k + lag]
                c += fr[k] * b
                el += b * b
            r = c / math.sqrt(e0 * el * 0.5 + 1)
            if r > best:
                best, best_lag = r, lag
        if best > 0.65:
            found.append(sr / best_lag)
    return statistics.median(found) if found else None


def check_clip(path, text):
    samples, rate = voices.read_samples(path)
    dur = len(samples) / float(rate)
    level = voices.active_level_db(samples, rate)
    peak = voices.peak_db(samples)
    flags = []
    if level is None or peak < -40:
        flags.append("silent")
    elif abs(level - voices.TARGET_LEVEL_DB) > 1.5:
        flags.append("level %.1f dB" % level)
    if peak > -0.5:
        flags.append("clipped")
    letters = sum(1 for ch in text if ch.isalpha())
    cps = letters / dur if dur else 0
    if dur < 0.3 or cps > 22 or (letters > 10 and cps < 6):
        flags.append("length %.2f s for %d letters" % (dur, letters))
    return dur, level, peak, cps, flags, samples, rate


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--sample", type=int, default=12, help="clips per speaker whose pitch is measured")
    args = ap.parse_args()
    rows, errors = table.parse_all(args.src)
    if errors:
        print("\n".join(errors))
        return 1
    speech = os.path.join(args.out, "Audio", "Speech")
    bad = 0
    per_key = {}
    rng = random.Random(7)
    for r in rows:
        path = os.path.join(speech, r.clip + ".wav")
        if not os.path.exists(path):
            print("MISSING %s" % r.clip)
            bad += 1
            continue
        dur, level, peak, cps, flags, samples, rate = check_clip(path, r.text)
        per_key.setdefault(r.key, []).append((r.clip, dur, level, peak, cps, samples, rate))
        if flags:
            bad += 1
            print("FLAG %-40s %s" % (r.clip, ", ".join(flags)))
    for key in ("y", "i", "yi"):
        clips = per_key.get(key, [])
        if not clips:
            continue
        durs = [c[1] for c in clips]
        levels = [c[2] for c in clips if c[2] is not None]
        peaks = [c[3] for c in clips]
        cpss = [c[4] for c in clips]
        chosen = rng.sample(clips, min(args.sample, len(clips)))
        f0s = [f for f in (median_f0(c[5], c[6]) for c in chosen) if f]
        print("%-3s %3d clips  length %.1f-%.1f s (total %.0f s)  level %.1f..%.1f dB  peak max %.1f dB  "
              "%.1f letters/s  pitch median %s Hz (%d measured)" % (
                  key, len(clips), min(durs), max(durs), sum(durs), min(levels), max(levels), max(peaks),
                  statistics.median(cpss), "%.0f" % statistics.median(f0s) if f0s else "?", len(f0s)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
