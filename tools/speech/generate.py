#!/usr/bin/env python3
"""Speaks every row of assets/voice/lines*.tsv into <out>/Audio/Speech/<clip>.wav and copies the
table to <out>/Data/voice_lines.tsv for the captions.

    python3 tools/speech/generate.py --src <repo> --out <contentdir> [--jobs N] [--force]

A clip is spoken again only when its words, its speaker or the voices changed (one hash per
clip in <out>/.stamps/speech/). Clips run in parallel, one per core.
"""

import argparse
import multiprocessing
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table   # noqa: E402
import voices  # noqa: E402

PART_PAUSE = 0.22   # seconds between the parts of a line that several speakers share


def plan(row, lex):
    segments = [(k, voices.apply_lexicon(t, lex)) for k, t in voices.split_speakers(row.speech_input(), row.key)]
    digest = voices.content_hash({
        "render": voices.RENDER_VERSION,
        "segments": segments,
        "voices": voices.voice_signature([k for k, _ in segments]),
        "level": [voices.TARGET_LEVEL_DB, voices.PEAK_LIMIT_DB, PART_PAUSE],
    })
    return segments, digest


def render_job(job):
    clip, segments, target, stamp, digest, tmproot = job
    work = tempfile.mkdtemp(prefix=clip + ".", dir=tmproot)
    try:
        parts = []
        for n, (key, text) in enumerate(segments):
            seg = os.path.join(work, "seg%d.wav" % n)
            voices.render_segment(key, text, seg, os.path.join(work, "s%d" % n))
            parts.append((seg, PART_PAUSE))
        tmp_out = os.path.join(work, "out.wav")
        voices.concat(parts, tmp_out, os.path.join(work, "cat"))
        os.replace(tmp_out, target)
        voices.write_stamp(stamp, digest)
        return clip, voices.wav_duration(target), None
    except Exception as e:  # reported together at the end, so one bad line names itself
        return clip, 0.0, str(e)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=voices.worker_count())
    ap.add_argument("--force", action="store_true", help="speak every clip again")
    args = ap.parse_args()

    t0 = time.time()
    src = os.path.abspath(args.src)
    out = os.path.abspath(args.out)
    table_path = os.path.join(src, "assets", "voice")
    rows, errors = table.parse_all(src)
    if errors:
        for e in errors:
            print("%s: %s" % (table_path, e), file=sys.stderr)
        return 1
    lex = voices.load_lexicon(os.path.join(src, "assets", "voice", "pronunciation.tsv"))

    speech_dir = os.path.join(out, "Audio", "Speech")
    stamp_dir = os.path.join(out, ".stamps", "speech")
    os.makedirs(speech_dir, exist_ok=True)
    os.makedirs(stamp_dir, exist_ok=True)
    tmproot = tempfile.mkdtemp(prefix="tmp-speech-", dir=os.path.join(out, ".stamps"))

    jobs = []
    for r in rows:
        segments, digest = plan(r, lex)
        target = os.path.join(speech_dir, r.clip + ".wav")
        stamp = os.path.join(stamp_dir, r.clip + ".sha256")
        if args.force or not voices.stamp_ok(stamp, target, digest):
            jobs.append((r.clip, segments, target, stamp, digest, tmproot))

    failures = []
    try:
        if jobs:
            with multiprocessing.Pool(max(1, min(args.jobs, len(jobs)))) as pool:
                for clip, dur, err in pool.imap_unordered(render_job, jobs, chunksize=2):
                    if err:
                        failures.append((clip, err))
    finally:
        shutil.rmtree(tmproot, ignore_errors=True)

    # Clips that left the table leave the content folder too.
    wanted = {r.clip for r in rows}
    for name in os.listdir(speech_dir):
        if name.endswith(".wav") and name[:-4] not in wanted:
            os.remove(os.path.join(speech_dir, name))
    for name in os.listdir(stamp_dir):
        if name.endswith(".sha256") and name[:-7] not in wanted:
            os.remove(os.path.join(stamp_dir, name))

    # The captions read the same table the voices were made from.
    data_dir = os.path.join(out, "Data")
    os.makedirs(data_dir, exist_ok=True)
    captions = os.path.join(data_dir, "voice_lines.tsv")
    blob = table.joined_text(src)
    if not os.path.exists(captions) or open(captions, "rb").read() != blob:
        with open(captions + ".tmp", "wb") as f:
            f.write(blob)
        os.replace(captions + ".tmp", captions)

    for clip, err in failures:
        print("speech: %s failed: %s" % (clip, err), file=sys.stderr)
    print("speech: %d clips, %d spoken, %d cached, %.1f s" % (
        len(rows), len(jobs) - len(failures), len(rows) - len(jobs), time.time() - t0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
