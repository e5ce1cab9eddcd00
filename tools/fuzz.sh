#!/usr/bin/env bash
# Fuzzes the save-file reader: builds tests/fuzz/save_reader_fuzz.cpp with clang's
# libFuzzer and AddressSanitizer (plus UndefinedBehaviorSanitizer) and runs it, seeded
# with the save fixtures, for FUZZ_SECONDS seconds (default 600).
#   make fuzz                     # ten minutes
#   FUZZ_SECONDS=60 make fuzz     # a quick look
#   FUZZ_JOBS=4 make fuzz         # four fuzzing processes side by side
# Findings (crash-*, leak-*, timeout-*, oom-*) land in $FUZZ_DIR/artifacts.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECS="${FUZZ_SECONDS:-600}"
DIR="${FUZZ_DIR:-$ROOT/build-fuzz}"
CXX="${FUZZ_CXX:-clang++}"
JOBS="${FUZZ_JOBS:-1}"

if ! command -v "$CXX" >/dev/null 2>&1 && [ "$CXX" = clang++ ]; then
  echo "fuzz: installing clang (the fuzzing compiler with libFuzzer)"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-dev >/dev/null
fi
if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz: $CXX not found (Debian package: clang)" >&2
  exit 1
fi

mkdir -p "$DIR/corpus" "$DIR/artifacts"
echo "fuzz: building $DIR/save_reader_fuzz"
"$CXX" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT" \
  "$ROOT/tests/fuzz/save_reader_fuzz.cpp" \
  "$ROOT/platform/nrbf_reader.cpp" "$ROOT/platform/nrbf_writer.cpp" \
  "$ROOT/platform/save_file.cpp" "$ROOT/platform/save_json.cpp" \
  -o "$DIR/save_reader_fuzz"

# The fixtures are the seeds; the corpus directory keeps what the fuzzer finds between runs.
cp "$ROOT"/tests/data/save/*.dat "$DIR/corpus/"

PARALLEL=()
if [ "$JOBS" -gt 1 ]; then PARALLEL=(-fork="$JOBS"); fi

echo "fuzz: running for $SECS s"
"$DIR/save_reader_fuzz" "${PARALLEL[@]}" \
  -max_total_time="$SECS" \
  -max_len=131072 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -artifact_prefix="$DIR/artifacts/" \
  "$DIR/corpus"
