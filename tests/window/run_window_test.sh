#!/usr/bin/env bash
# The game in a real window on a virtual X server (Xvfb) with SDL's X11 video driver and
# normal renderer, its sound written by SDL's disk audio driver to a file; then the pictures
# and the recording are checked.
#   run_window_test.sh LUMO SOURCE_DIR WORK_DIR
set -euo pipefail
LUMO=$1
SRC=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK/data/saveData"
cp "$SRC/tests/data/map/state12-two-horses.dat" "$WORK/data/saveData/save.dat"
cd "$WORK"
status=0
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$LUMO" --scene Map --width 1280 --height 720 --data-dir "$WORK/data" --script "$SRC/tests/window/window_sound.lumo" \
  > "$WORK/run.log" 2>&1 || status=$?
cat "$WORK/run.log"
[ $status -eq 0 ] || { echo "the windowed run failed ($status)"; exit 1; }
python3 "$SRC/tests/window/check_window_run.py" "$WORK/run.log" "$WORK/sound.raw" \
  "$WORK/window_map.png" "$WORK/window_ad.png" "$WORK/window_after_ad.png"
