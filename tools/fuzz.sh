#!/usr/bin/env bash
# Fuzzes every reader of input from outside the game, one libFuzzer target each, built with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer:
#   save_reader       the save file (seeds: the save fixtures)
#   clipboard_reader  the clipboard horse import
#   save_json         the JSON that `lumo-save build` reads (seeds: the fixtures' JSON)
#   content_readers   the content's data files: map places, horse rig, links, voice table
#   script_parser     the end-to-end scripts (seeds: tests/scripts)
# Each runs for FUZZ_SECONDS seconds (default 600), one after the other.
#   make fuzz                               # ten minutes each
#   FUZZ_SECONDS=60 make fuzz               # a quick look
#   FUZZ_TARGETS="save_reader save_json" make fuzz
#   FUZZ_JOBS=4 make fuzz                   # four fuzzing processes per target
# Findings (crash-*, leak-*, timeout-*, oom-*) land in $FUZZ_DIR/artifacts/<target>.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECS="${FUZZ_SECONDS:-600}"
DIR="${FUZZ_DIR:-$ROOT/build-fuzz}"
CXX="${FUZZ_CXX:-clang++}"
JOBS="${FUZZ_JOBS:-1}"
TARGETS="${FUZZ_TARGETS:-save_reader clipboard_reader save_json content_readers script_parser}"

if ! command -v "$CXX" >/dev/null 2>&1 && [ "$CXX" = clang++ ]; then
  echo "fuzz: installing clang (the fuzzing compiler with libFuzzer)"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-dev >/dev/null
fi
if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz: $CXX not found (Debian package: clang)" >&2
  exit 1
fi

PKGS="sdl2 SDL2_image SDL2_ttf SDL2_mixer box2d"
# shellcheck disable=SC2086
CFLAGS_PKG="$(pkg-config --cflags $PKGS)"
# shellcheck disable=SC2086
LIBS_PKG="$(pkg-config --libs $PKGS)"
FLAGS=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -I"$ROOT")
# shellcheck disable=SC2206
FLAGS+=($CFLAGS_PKG)

mkdir -p "$DIR/obj"

# The game's sources a target needs, compiled once (with the sanitizers, without the
# fuzzer's main) and kept until a source changes.
compile() {
  local src="$1" obj
  obj="$DIR/obj/$(echo "$src" | tr '/' '_').o"
  if [ ! -f "$obj" ] || [ "$ROOT/$src" -nt "$obj" ] || [ -n "$(find "$ROOT/engine" "$ROOT/platform" "$ROOT/core" -name '*.h' -newer "$obj" -print -quit)" ]; then
    "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer-no-link -c "$ROOT/$src" -o "$obj"
  fi
  echo "$obj"
}

sources_of() {
  case "$1" in
    save_reader|save_json) (cd "$ROOT" && ls platform/*.cpp) ;;
    clipboard_reader) (cd "$ROOT" && ls platform/*.cpp; echo archive/clipboard_horse_reader.cpp) ;;
    content_readers) (cd "$ROOT" && ls engine/*.cpp platform/*.cpp;
                      echo map/map_layout.cpp horse/horse_rig.cpp parents/parent_links.cpp guidance/voice_lines.cpp | tr ' ' '\n') ;;
    script_parser) (cd "$ROOT" && ls engine/*.cpp platform/*.cpp) ;;
  esac
}

seed() {
  local target="$1" corpus="$2"
  case "$target" in
    save_reader) cp "$ROOT"/tests/data/save/*.dat "$corpus/" ;;
    save_json) cp "$ROOT"/tests/data/save/*.json "$corpus/" ;;
    clipboard_reader)
      printf '%s' '{"name":"Wolke","furColor":"ffffff","maneID":4,"maneColor":"b8b0b6","tailID":5,"tailColor":"b8b0b6"}' \
        >"$corpus/seed-horse.json" ;;
    content_readers)
      # The first byte picks the reader: 0 map places, 1 horse rig, 2 links, 3 voice table.
      local content="$ROOT/build/content/Data"
      [ -f "$content/map_places.json" ] && { printf '\0'; cat "$content/map_places.json"; } >"$corpus/seed-map"
      [ -f "$content/horse_rig.json" ] && { printf '\1'; cat "$content/horse_rig.json"; } >"$corpus/seed-rig"
      [ -f "$content/links.json" ] && { printf '\2'; cat "$content/links.json"; } >"$corpus/seed-links"
      { printf '\3'; head -c 20000 "$ROOT/assets/voice/lines.tsv"; } >"$corpus/seed-voice"
      ;;
    script_parser) cp "$ROOT"/tests/scripts/*.lumo "$corpus/" ;;
  esac
}

status=0
for target in $TARGETS; do
  src="$ROOT/tests/fuzz/${target}_fuzz.cpp"
  if [ ! -f "$src" ]; then
    echo "fuzz: no target $target" >&2
    exit 2
  fi
  echo "fuzz: building $DIR/${target}_fuzz"
  objs=()
  while read -r s; do
    objs+=("$(compile "$s")")
  done < <(sources_of "$target")
  # shellcheck disable=SC2086
  "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer "$src" "${objs[@]}" $LIBS_PKG -o "$DIR/${target}_fuzz"

  corpus="$DIR/corpus/$target"
  artifacts="$DIR/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seed "$target" "$corpus"
  PARALLEL=()
  if [ "$JOBS" -gt 1 ]; then PARALLEL=(-fork="$JOBS"); fi
  echo "fuzz: running $target for $SECS s"
  # Headless: the engine's code may be linked in but no window or sound device is opened.
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$DIR/${target}_fuzz" "${PARALLEL[@]}" \
    -max_total_time="$SECS" \
    -max_len=131072 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/" \
    "$corpus" || status=1
done
exit $status
