#!/usr/bin/env python3
"""Narrates the audiobook: assets/audiobook/chapter_NN.txt -> <out>/Audio/Audiobook/chapter_<n>.ogg
(n = 0..13, OGG Vorbis, mono, 22050 Hz).

    python3 tools/audiobook/generate.py --src <repo> --out <contentdir> [--jobs N] [--force] [--check]

The narrator tells the story; paragraphs marked "Yola:", "Ilvy:" or "Beide:" are spoken in the
girls' own voices. Each chapter opens with its number and title. A chapter is narrated again
only when its text or the voices changed (one hash per chapter in <out>/.stamps/audiobook/);
chapters are narrated in parallel. --check only reads and checks the texts.
"""

import argparse
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "speech"))
import voices  # noqa: E402

# The chapter titles as the save data stores them; "\n" is a line break on screen.
TITLES = [
    "Ein neues Pony\\nim Stall",
    "Der erste Ausritt",
    "Ilvys großer Sprung",
    "Das verlorene Hufeisen",
    "Sturm über\\nder Koppel",
    "Die geheime Waldlichtung",
    "Karotten für alle",
    "Das große Turnier",
    "Yola übt Geduld",
    "Ein Fohlen\\nkommt zur Welt",
    "Nebel am Bach",
    "Die Schatzkarte\\nim Heu",
    "Das Sommerfest",
    "Freundinnen\\nfür immer",
]

SPEAKERS = {"Yola": "y", "Ilvy": "i", "Beide": "yi", "Erzähler": "n"}
NUMBER_WORDS = ["eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn",
                "elf", "zwölf", "dreizehn", "vierzehn"]

PAUSE_AFTER_TITLE = 1.3
PAUSE_PARAGRAPH = 0.6
PAUSE_SPEAKER_CHANGE = 0.45
OGG_QUALITY = "0"          # Vorbis quality: speech at about 30 kbit/s, plenty for a voice
CHAPTER_LEVEL_DB = -19.0   # a little under the host lines, as befits a story in the background
CHAPTER_PEAK_DB = -3.0     # low-rate Vorbis overshoots the peaks by up to 2 dB when decoded
RENDER_VERSION = "3"


class Chapter:
    def __init__(self, index, path, title, paragraphs):
        self.index = index
        self.path = path
        self.title = title            # with the literal "\n" of the save data
        self.paragraphs = paragraphs  # [(speaker key, text)]

    def words(self):
        return sum(len(t.split()) for _, t in self.paragraphs)


def parse_chapter(path, index):
    """Returns (chapter, errors)."""
    errors = []
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    lines = [l for l in lines if not l.lstrip().startswith("#")]
    title = None
    blocks, cur = [], []
    for l in lines:
        if title is None and l.startswith("title:"):
            title = l[len("title:"):].strip()
            continue
        if l.strip():
            cur.append(l.strip())
        elif cur:
            blocks.append(" ".join(cur))
            cur = []
    if cur:
        blocks.append(" ".join(cur))
    if title is None:
        errors.append("%s: no 'title:' line" % path)
    elif title != TITLES[index]:
        errors.append("%s: title %r, the save data says %r" % (path, title, TITLES[index]))
    paragraphs = []
    for b in blocks:
        m = re.match(r"^([A-Za-zäöüÄÖÜ]+):\s+(.*)$", b)
        if m and m.group(1) in SPEAKERS:
            paragraphs.append((SPEAKERS[m.group(1)], m.group(2)))
        elif m and m.group(1).lower() in (s.lower() for s in SPEAKERS):
            errors.append("%s: speaker %r is written %s" % (path, m.group(1), "/".join(SPEAKERS)))
        else:
            paragraphs.append(("n", b))
    if not paragraphs:
        errors.append("%s: no text" % path)
    return Chapter(index, path, title or "", paragraphs), errors


def load_chapters(src):
    chapters, errors = [], []
    for n in range(len(TITLES)):
        path = os.path.join(src, "assets", "audiobook", "chapter_%02d.txt" % n)
        if not os.path.exists(path):
            errors.append("%s is missing" % path)
            continue
        ch, errs = parse_chapter(path, n)
        chapters.append(ch)
        errors += errs
    return chapters, errors


def spoken_title(ch):
    return "Kapitel %s. %s." % (NUMBER_WORDS[ch.index], ch.title.replace("\\n", " "))


def plan(ch, lex):
    pieces = [("n", voices.apply_lexicon(spoken_title(ch), lex), PAUSE_AFTER_TITLE)]
    for k, (key, text) in enumerate(ch.paragraphs):
        nxt = ch.paragraphs[k + 1][0] if k + 1 < len(ch.paragraphs) else key
        pause = PAUSE_SPEAKER_CHANGE if nxt != key else PAUSE_PARAGRAPH
        pieces.append((key, voices.apply_lexicon(text, lex), pause))
    digest = voices.content_hash({
        "render": [voices.RENDER_VERSION, RENDER_VERSION],
        "pieces": pieces,
        "voices": voices.voice_signature(["n", "yi"]),
        "out": [OGG_QUALITY, CHAPTER_LEVEL_DB, CHAPTER_PEAK_DB],
    })
    return pieces, digest


def narrate(job):
    index, pieces, target, stamp, digest, tmproot = job
    work = tempfile.mkdtemp(prefix="chapter%d." % index, dir=tmproot)
    try:
        parts = []
        for n, (key, text, pause) in enumerate(pieces):
            wav = os.path.join(work, "p%03d.wav" % n)
            voices.render_segment(key, text, wav, os.path.join(work, "t%03d" % n))
            parts.append((wav, pause))
        joined = os.path.join(work, "chapter.wav")
        voices.concat(parts, joined, os.path.join(work, "cat"))
        # Every piece is already at the common level; the whole chapter is set a little lower,
        # with its peaks held under the limit so the encoded file cannot clip, and gets a
        # short lead-in and a breath at the end.
        voices.level_to_target(joined, os.path.join(work, "level"), target=CHAPTER_LEVEL_DB,
                               peak_limit=CHAPTER_PEAK_DB)
        tmp_ogg = os.path.join(work, "chapter.ogg")
        voices.run(["sox", "-V1", joined, "-r", str(voices.RATE), "-c", "1", "-C", OGG_QUALITY, tmp_ogg,
                    "pad", "0.3", "1.0"])
        shutil.move(tmp_ogg, target + ".tmp")
        os.replace(target + ".tmp", target)
        voices.write_stamp(stamp, digest)
        return index, None
    except Exception as e:  # named with its chapter at the end
        return index, str(e)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def duration(path):
    out = subprocess.run(["soxi", "-D", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    return float(out.stdout.decode().strip())


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--src", required=True)
    ap.add_argument("--out")
    ap.add_argument("--jobs", type=int, default=voices.worker_count())
    ap.add_argument("--force", action="store_true")
    ap.add_argument("--check", action="store_true", help="only check the chapter texts")
    args = ap.parse_args()

    t0 = time.time()
    src = os.path.abspath(args.src)
    chapters, errors = load_chapters(src)
    for e in errors:
        print("audiobook: " + e, file=sys.stderr)
    if errors:
        return 1
    if args.check:
        for ch in chapters:
            print("chapter %2d: %4d words, %3d paragraphs  %s" % (ch.index, ch.words(), len(ch.paragraphs), ch.title))
        return 0
    if not args.out:
        ap.error("--out is needed unless --check")

    lex = voices.load_lexicon(os.path.join(src, "assets", "voice", "pronunciation.tsv"))
    out = os.path.abspath(args.out)
    book_dir = os.path.join(out, "Audio", "Audiobook")
    stamp_dir = os.path.join(out, ".stamps", "audiobook")
    os.makedirs(book_dir, exist_ok=True)
    os.makedirs(stamp_dir, exist_ok=True)
    tmproot = tempfile.mkdtemp(prefix="tmp-audiobook-", dir=os.path.join(out, ".stamps"))

    jobs = []
    for ch in chapters:
        pieces, digest = plan(ch, lex)
        target = os.path.join(book_dir, "chapter_%d.ogg" % ch.index)
        stamp = os.path.join(stamp_dir, "chapter_%d.sha256" % ch.index)
        if args.force or not voices.stamp_ok(stamp, target, digest):
            jobs.append((ch.index, pieces, target, stamp, digest, tmproot))
    # Longest chapters first keeps the cores busy to the end.
    jobs.sort(key=lambda j: -sum(len(p[1]) for p in j[1]))

    failures = []
    try:
        if jobs:
            with multiprocessing.Pool(max(1, min(args.jobs, len(jobs)))) as pool:
                for index, err in pool.imap_unordered(narrate, jobs):
                    if err:
                        failures.append((index, err))
    finally:
        shutil.rmtree(tmproot, ignore_errors=True)

    wanted = {"chapter_%d.ogg" % ch.index for ch in chapters}
    for name in os.listdir(book_dir):
        if name not in wanted:
            os.remove(os.path.join(book_dir, name))

    for index, err in failures:
        print("audiobook: chapter %d failed: %s" % (index, err), file=sys.stderr)
    total = 0.0
    for ch in chapters:
        path = os.path.join(book_dir, "chapter_%d.ogg" % ch.index)
        if os.path.exists(path):
            d = duration(path)
            total += d
            print("audiobook: chapter_%d.ogg %6.1f s  %4d words  %s" % (ch.index, d, ch.words(), ch.title.replace("\\n", " ")))
    print("audiobook: %d chapters, %d narrated, %d cached, %.0f s of story, %.1f s" % (
        len(chapters), len(jobs) - len(failures), len(chapters) - len(jobs), total, time.time() - t0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
