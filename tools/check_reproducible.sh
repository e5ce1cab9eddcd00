#!/usr/bin/env bash
# Builds the whole content twice from scratch into two empty folders and compares every
# file byte for byte: the generators use fixed seeds and write no time stamps, so a clean
# checkout always gives the same pictures, voices, sounds and audiobook.
#   tools/check_reproducible.sh [SOURCE_DIR]
set -euo pipefail
SRC=$(cd "${1:-$(dirname "$0")/..}" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
for n in 1 2; do
  echo "content build $n of 2 ..."
  bash "$SRC/tools/build_content.sh" "$SRC" "$TMP/c$n" > "$TMP/log$n" 2>&1 || { cat "$TMP/log$n"; exit 1; }
  ( cd "$TMP/c$n" && find . -type f ! -path './.*' -print0 | LC_ALL=C sort -z | xargs -0 sha256sum ) > "$TMP/sums$n"
done
if diff "$TMP/sums1" "$TMP/sums2" > "$TMP/diff"; then
  echo "content is reproducible: $(wc -l < "$TMP/sums1") files identical in two clean builds"
else
  echo "content differs between two clean builds:" >&2
  grep '^<' "$TMP/diff" | awk '{print $3}' >&2
  exit 1
fi
