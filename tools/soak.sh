#!/usr/bin/env bash
# A long run: the game plays the soak block (tests/soak/soak_block.lumo: the first run's
# screens and one tournament) again and again in one headless process for SOAK_MINUTES
# (30 by default), while its memory is sampled. Reports the frames played, the peak memory
# of the first and the last few minutes (more than 10 % growth fails) and every error line.
#   tools/soak.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
MINUTES=${SOAK_MINUTES:-30}
WORK=$BUILD/soak
rm -rf "$WORK"
mkdir -p "$WORK/data/saveData"
block="$SRC/tests/soak/soak_block.lumo"
save=$(sed -n 's/^# save: //p' "$block" | head -1)
scene=$(sed -n 's/^# scene: //p' "$block" | head -1)
[ -n "$save" ] && cp "$SRC/tests/data/$save" "$WORK/data/saveData/save.dat"
# The block played again and again, more often than the time allows; the run is stopped when
# the time is up.
grep -v '^#' "$block" > "$WORK/soak.lumo"
echo "repeat 100000" >> "$WORK/soak.lumo"
args=(--headless --data-dir "$WORK/data" --script "$WORK/soak.lumo" --frame-stats "$WORK/frames.txt")
[ -n "$scene" ] && args+=(--scene "$scene")
"$BUILD/lumo" "${args[@]}" > "$WORK/soak.log" 2>&1 &
pid=$!
start=$(date +%s)
end=$((start + MINUTES * 60))
: > "$WORK/memory.csv"
while kill -0 $pid 2>/dev/null && [ "$(date +%s)" -lt $end ]; do
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null || echo "")
  [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >> "$WORK/memory.csv"
  sleep 5
done
status=0
if kill -0 $pid 2>/dev/null; then
  # Time is up: a headless scripted run does not read its window events, so it is stopped hard.
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  status=0
else
  wait $pid || status=$?
fi
python3 - "$WORK" "$MINUTES" "$status" <<'PY'
import os, re, sys
work, minutes, status = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
mem = [tuple(map(int, l.split())) for l in open(os.path.join(work, "memory.csv")) if l.strip()]
frames = 0
fs = os.path.join(work, "frames.txt")
if os.path.exists(fs):
    frames = sum(1 for _ in open(fs))
log = open(os.path.join(work, "soak.log"), errors="replace").read().splitlines()
errors = [l for l in log if re.search(r"FAILED|error|Error|failed|damaged|Segmentation|AddressSanitizer", l)
          and not l.startswith("[ADS")]
if not mem:
    print("soak: the game did not run"); sys.exit(1)
# Each window holds at least one whole block (about 70 s) and its peaks, also on short runs.
span = max(180, minutes * 60 // 10)
first = max(r for t, r in mem if t <= span)
last = max(r for t, r in mem if t >= mem[-1][0] - span)
growth = (last - first) / first * 100
print("soak: %d s, %d frames, peak memory %.1f MiB in the first %d s, %.1f MiB in the last %d s (%+.1f %%)" % (
    mem[-1][0], frames, first / 1024, span, last / 1024, span, growth))
for e in errors[:20]:
    print("  error line: " + e)
bad = status not in (0, 143) or growth > 10 or errors
print("soak: " + ("FAILED" if bad else "ok") + (" (%d error lines)" % len(errors) if errors else ""))
sys.exit(1 if bad else 0)
PY
