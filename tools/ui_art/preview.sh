#!/usr/bin/env bash
# Contact sheet of every interface sprite and portrait, for looking at the artwork.
#   tools/ui_art/preview.sh [CONTENT_DIR] [OUT_PNG]
# Renders the sprites first (cached) when CONTENT_DIR is not given.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CONTENT=${1:-$ROOT/build/ui_art_preview}
OUT=${2:-$CONTENT/ui_contact_sheet.png}
python3 "$ROOT/tools/ui_art/generate.py" --src "$ROOT" --out "$CONTENT" >/dev/null
shopt -s nullglob
files=("$CONTENT"/Sprites/UI/*-half.png "$CONTENT"/Sprites/Hosts/*-half.png)
# Sprites are drawn at twice the screen size; the sheet shows them at screen size,
# large panels shrunk further so that one sheet holds everything.
montage "${files[@]}" -background '#efe9dc' -fill '#5b3a29' -pointsize 13 \
  -set label '%t\n%[fx:w/100] x %[fx:h/100]' \
  -tile 10x -geometry '240x240>+10+10' "$OUT"
echo "$OUT"
