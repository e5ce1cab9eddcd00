"""Reading and checking the voice-line table (assets/voice/lines.tsv).

Each row: clip name, speaker key (y, i or yi), German text shown as caption, and optionally
a spoken form that espeak-ng gets instead of the text. Lines starting with '#' and empty
lines are comments.
"""

import glob
import os
import re

KEYS = ("y", "i", "yi")
CLIP_RE = re.compile(r"^[A-Za-z0-9_]+$")
TAG_RE = re.compile(r"^\s*(YI|Y|I)\s*:")


class Row:
    def __init__(self, lineno, clip, key, text, spoken):
        self.lineno = lineno
        self.clip = clip
        self.key = key
        self.text = text
        self.spoken = spoken      # None when the text itself is spoken

    def speech_input(self):
        return self.spoken if self.spoken else self.text


def key_of_clip(clip):
    """The speaker key a clip name carries: the last piece after '_' (most clips) or the
    first piece (the few named key first). None when neither piece is a key."""
    pieces = clip.split("_")
    if len(pieces) < 2:
        return None
    if pieces[-1] in KEYS:
        return pieces[-1]
    if pieces[0] in KEYS:
        return pieces[0]
    return None


def base_of_clip(clip):
    pieces = clip.split("_")
    if pieces[-1] in KEYS:
        return "_".join(pieces[:-1])
    if pieces[0] in KEYS:
        return "_".join(pieces[1:])
    return clip


def table_files(src):
    """The voice table is split by screen: assets/voice/lines.tsv first, then every
    assets/voice/lines_<screen>.tsv in name order. Together they are one table."""
    d = os.path.join(src, "assets", "voice")
    extra = sorted(glob.glob(os.path.join(d, "lines_*.tsv")))
    return [os.path.join(d, "lines.tsv")] + extra


def parse_all(src):
    """Returns (rows, errors) of the whole table (every file of table_files), checked as one:
    a clip name or text repeated across two files is an error like one inside a file."""
    rows, errors = [], []
    for path in table_files(src):
        r, e = parse(path, check_rows=False)
        name = os.path.basename(path)
        for row in r:
            row.lineno = "%s:%s" % (name, row.lineno)
        rows += r
        errors += ["%s: %s" % (name, x) for x in e]
    errors += check(rows)
    return rows, errors


def joined_text(src):
    """The bytes of the whole table, the files one after the other (for the captions)."""
    parts = []
    for path in table_files(src):
        with open(path, "rb") as f:
            b = f.read()
        if not b.endswith(b"\n"):
            b += b"\n"
        parts.append(b)
    return b"".join(parts)


def parse(path, check_rows=True):
    """Returns (rows, errors). Every problem of the file is reported, not only the first."""
    rows, errors = [], []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        cols = line.split("\t")
        if len(cols) not in (3, 4):
            errors.append("line %d: expected 3 or 4 tab-separated columns, found %d" % (n, len(cols)))
            continue
        clip, key, text = cols[0], cols[1], cols[2]
        spoken = cols[3] if len(cols) == 4 and cols[3].strip() else None
        rows.append(Row(n, clip, key, text, spoken))
    if check_rows:
        errors += check(rows)
    return rows, errors


def check(rows):
    errors = []
    seen = {}
    texts = {}
    for r in rows:
        where = "line %s (%s)" % (r.lineno, r.clip)
        if not CLIP_RE.match(r.clip):
            errors.append("%s: clip names are letters, digits and '_' only" % where)
        if r.key not in KEYS:
            errors.append("%s: speaker key %r is not one of y, i, yi" % (where, r.key))
        else:
            named = key_of_clip(r.clip)
            if named is None:
                errors.append("%s: the clip name carries no speaker key (first or last piece)" % where)
            elif named != r.key:
                errors.append("%s: the clip name says %r but the speaker column says %r" % (where, named, r.key))
        if not r.text.strip():
            errors.append("%s: empty text" % where)
        if r.text != r.text.strip() or "  " in r.text:
            errors.append("%s: stray blanks in the text" % where)
        if r.clip in seen:
            errors.append("%s: duplicate clip name (first on line %s)" % (where, seen[r.clip]))
        else:
            seen[r.clip] = r.lineno
        # Every line says something of its own: the same words twice are a copy-paste slip,
        # and Yola and Ilvy never share a line.
        t = r.text.strip().lower()
        if t in texts:
            errors.append("%s: same text as line %s" % (where, texts[t]))
        else:
            texts[t] = r.lineno
        if r.spoken is not None:
            parts = [p for p in r.spoken.split("|") if p.strip()]
            tagged = [p for p in parts if TAG_RE.match(p)]
            if tagged and r.key != "yi":
                errors.append("%s: speaker tags in the spoken form belong to 'yi' lines" % where)
            if r.key == "yi" and len(parts) > 1 and len(tagged) != len(parts):
                errors.append("%s: a spoken form in several parts tags every part with Y:, I: or YI:" % where)
            if not parts:
                errors.append("%s: empty spoken form" % where)
            if tagged:
                said = " ".join(TAG_RE.sub("", p, count=1).strip() for p in parts)
                if said != r.text:
                    errors.append("%s: the caption must be the tagged parts' words: %r" % (where, said))
    return errors
