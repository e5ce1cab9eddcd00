#!/usr/bin/env bash
# Generates every piece of game content from the sources in assets/ into one folder.
# Each generator caches its own work, so a rebuild after a code change costs nothing.
#   tools/build_content.sh SOURCE_DIR OUT_DIR
set -euo pipefail
SRC=$(cd "$1" && pwd)
OUT=$2
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
rm -f "$OUT/manifest.txt"

pids=()
names=()
for gen in "$SRC"/tools/*/generate.py; do
  [ -f "$gen" ] || continue
  name=$(basename "$(dirname "$gen")")
  python3 "$gen" --src "$SRC" --out "$OUT" > "$OUT/.gen-$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
fail=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "content generator '${names[$i]}' failed:" >&2
    tail -n 30 "$OUT/.gen-${names[$i]}.log" >&2
    fail=1
  fi
done
[ $fail -eq 0 ] || exit 1

# The game's font: a rounded, very legible face with German umlauts.
mkdir -p "$OUT/Fonts"
for f in Comfortaa-Bold Comfortaa-Regular; do
  src=/usr/share/fonts/truetype/comfortaa/$f.ttf
  if [ ! -f "$OUT/Fonts/$f.ttf" ] || ! cmp -s "$src" "$OUT/Fonts/$f.ttf"; then cp "$src" "$OUT/Fonts/$f.ttf"; fi
done

# Which images are fully opaque, stored beside them, so the game never scans pixels for it.
python3 "$SRC/tools/opacity/scan_opacity.py" "$OUT"

# The manifest lists what must be there, one file a line: its path, its size in bytes and
# its SHA-256, separated by tabs. The game checks the sizes at start and the hashes on a
# worker thread, so a file cut short or damaged is found, not only a missing one.
python3 - "$OUT" <<'PY'
import hashlib, os, sys
out = sys.argv[1]
files = []
for root, dirs, names in os.walk(out):
    dirs[:] = [d for d in dirs if not d.startswith(".")]
    for n in names:
        if n.startswith(".") or n in ("manifest.txt", "manifest.tmp"):
            continue
        full = os.path.join(root, n)
        if os.path.isfile(full):
            files.append(os.path.relpath(full, out).replace(os.sep, "/"))
with open(os.path.join(out, "manifest.tmp"), "w", encoding="utf-8") as m:
    for rel in sorted(files, key=lambda s: s.encode("utf-8")):
        h = hashlib.sha256()
        with open(os.path.join(out, rel), "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        m.write("%s\t%d\t%s\n" % (rel, os.path.getsize(os.path.join(out, rel)), h.hexdigest()))
    m.write("# complete\n")
PY
mv "$OUT/manifest.tmp" "$OUT/manifest.txt"
echo "content: $(($(wc -l < "$OUT/manifest.txt") - 1)) files in $OUT"
