#!/usr/bin/env bash
# Review sheets of the scene artwork, for looking at with an image viewer:
#   map.png          the whole map, places standing where the layout puts them, clouds on top
#   map_glow.png     the same with every place highlighted (checks that halos line up)
#   map_start.png    what a 16:9 screen shows when the map opens (map centred), full size
#   places.png       every place next to its highlight
#   backgrounds.png  the screen backgrounds, each with the 16:9 screen marked
#   tools/scene_art/preview.sh [CONTENT_DIR [OUT_DIR]]
# CONTENT_DIR defaults to a private folder that is generated first. Needs ImageMagick.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CONTENT=${1:-/tmp/lumo_scene_art_content}
OUT=${2:-/tmp/lumo_scene_art_preview}
mkdir -p "$OUT"
python3 "$ROOT/tools/scene_art/generate.py" --src "$ROOT" --out "$CONTENT"

# The layout file says where everything goes; turn it into ImageMagick draw lists.
python3 - "$CONTENT" "$OUT" <<'EOF'
import json, os, sys
content, out = sys.argv[1], sys.argv[2]
ppu = 100
with open(os.path.join(content, "Data", "map_places.json"), encoding="utf-8") as f:
    lay = json.load(f)
mw, mh = lay["map"]["width"] * ppu, lay["map"]["height"] * ppu

def png(path):
    return os.path.join(content, path + "-half.png")

def at(x, y, path):
    # world position of a sprite's centre -> its top-left pixel on the map canvas
    from subprocess import check_output
    w, h = map(int, check_output(["identify", "-format", "%w %h", png(path)]).split())
    return f"{round(mw / 2 + x * ppu - w / 2)},{round(mh / 2 - y * ppu - h / 2)}"

def layer(x, y, path):
    return [png(path), "-geometry", "+" + at(x, y, path).replace(",", "+").replace("+-", "-"), "-composite"]

tiles = [a for t in lay["map"]["tiles"] for a in layer(t["x"], t["y"], t["sprite"])]
places = lay["places"] + ([lay["horseArchive"]] if lay.get("horseArchive") else [])
sprites = [a for p in places for a in layer(p["x"], p["y"], p["sprite"])]
glows = [a for p in places for a in layer(p["x"], p["y"], p["highlight"])]
decos = [a for d in lay.get("decorations", []) for a in layer(d["x"], d["y"], d["sprite"])]
boxes = []
for p in places:
    c = p["collider"]
    x0 = mw / 2 + (p["x"] + c["x"] - c["width"] / 2) * ppu
    y0 = mh / 2 - (p["y"] + c["y"] + c["height"] / 2) * ppu
    boxes.append(f"rectangle {x0:.0f},{y0:.0f} {x0 + c['width'] * ppu:.0f},{y0 + c['height'] * ppu:.0f}")
frame = ["-fill", "none", "-stroke", "#ff00ff", "-strokewidth", "6", "-draw", " ".join(boxes)]
# one argument per line, read back by the shell with mapfile
for name, args in (("map", tiles + sprites + decos), ("map_glow", tiles + glows + sprites + frame)):
    with open(os.path.join(out, name + ".args"), "w") as f:
        f.write("\n".join(args) + "\n")
with open(os.path.join(out, "size.txt"), "w") as f:
    f.write(f"{mw}x{mh}\n")
EOF
SIZE=$(cat "$OUT/size.txt")
mapfile -t MAP_ARGS < "$OUT/map.args"
mapfile -t GLOW_ARGS < "$OUT/map_glow.args"
convert -size "$SIZE" xc:'#8CCF68' "${MAP_ARGS[@]}" "$OUT/map_full.png"
convert "$OUT/map_full.png" -resize 25% "$OUT/map.png"
convert -size "$SIZE" xc:'#8CCF68' "${GLOW_ARGS[@]}" -resize 25% "$OUT/map_glow.png"
W=${SIZE%x*}; H=${SIZE#*x}
SY=$(python3 -c "import json,sys; print(round(-json.load(open(sys.argv[1]))[\"map\"].get(\"start\",{}).get(\"y\",0)*100))" "$CONTENT/Data/map_places.json")
SX=$(python3 -c "import json,sys; print(round(-json.load(open(sys.argv[1]))[\"map\"].get(\"start\",{}).get(\"x\",0)*100))" "$CONTENT/Data/map_places.json")
convert "$OUT/map_full.png" -crop "2731x1536+$(( (W - 2731) / 2 + SX ))+$(( (H - 1536) / 2 - SY ))" +repage "$OUT/map_start.png"
rm -f "$OUT/map_full.png"

# Places beside their highlights, on grass.
args=()
for f in "$CONTENT"/Sprites/Map/place_*-half.png; do
  case "$f" in *_glow-half.png) continue ;; esac
  g=${f%-half.png}_glow-half.png
  convert "$g" "$f" -background none -flatten -background '#8CCF68' -alpha remove "$OUT/_$(basename "$f")"
  args+=("$OUT/_$(basename "$f")")
done
montage "${args[@]}" -tile 4x -geometry 560x480+8+8 -background '#6aa84f' "$OUT/places.png"
rm -f "${args[@]}"

# Backgrounds with the 16:9 part a screen shows framed in magenta.
args=()
for f in "$CONTENT"/Sprites/Backgrounds/*-half.png; do
  w=$(identify -format %w "$f"); h=$(identify -format %h "$f")
  x0=$(( (w - 2731) / 2 ))
  convert "$f" -fill none -stroke '#ff00ff' -strokewidth 6 -draw "rectangle $x0,0 $((x0 + 2731)),$((h - 1))" \
    -resize 30% +stroke -fill "#5b3a29" -gravity south -background white -splice 0x36 -pointsize 26 -annotate +0+4 "$(basename "$f")" "$OUT/_bg_$(basename "$f")"
  args+=("$OUT/_bg_$(basename "$f")")
done
montage "${args[@]}" -tile 2x -geometry +8+8 "$OUT/backgrounds.png"
rm -f "${args[@]}" "$OUT/map.args" "$OUT/map_glow.args" "$OUT/size.txt"
echo "preview in $OUT: map.png map_glow.png map_start.png places.png backgrounds.png"
