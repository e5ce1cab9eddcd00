#!/usr/bin/env python3
"""Checks the voice-line table: every row well formed, clip names unique and carrying the
speaker key of their row, no empty or repeated texts, captions matching split spoken forms,
and a pronunciation list that reads. Exits with 1 and names every problem otherwise.

    python3 tools/speech/check_table.py [--src <repo>] [table.tsv]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table   # noqa: E402
import voices  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    ap.add_argument("table", nargs="?")
    args = ap.parse_args()
    if args.table:
        path = args.table
        rows, errors = table.parse(path)
    else:
        path = os.path.join(args.src, "assets", "voice")
        rows, errors = table.parse_all(args.src)
    try:
        voices.load_lexicon(os.path.join(args.src, "assets", "voice", "pronunciation.tsv"))
    except ValueError as e:
        errors.append(str(e))
    for e in errors:
        print("%s: %s" % (path, e), file=sys.stderr)
    if not errors:
        counts = {k: sum(1 for r in rows if r.key == k) for k in table.KEYS}
        print("%s: %d lines (Yola %d, Ilvy %d, both %d)" % (path, len(rows), counts["y"], counts["i"], counts["yi"]))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
