#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, generate its content and run its tests.
# Only what is missing is installed; each package is listed with the reason it is needed.
set -euo pipefail

declare -A WHY=(
  [build-essential]="C++ compiler and make"
  [cmake]="build system"
  [pkg-config]="finding the SDL2 libraries"
  [git]="version text of the build"
  [libsdl2-dev]="window, rendering, input, events"
  [libsdl2-image-dev]="loading PNG artwork and writing screenshots"
  [libsdl2-mixer-dev]="sound effects, voices and audiobook playback"
  [libsdl2-ttf-dev]="drawing text"
  [libpng-dev]="reading big PNG artwork row by row at the size the screen shows it"
  [libbox2d-dev]="2D physics"
  [nlohmann-json3-dev]="JSON for the clipboard import and the save tool"
  [libgtest-dev]="unit and scene tests"
  [libgmock-dev]="unit and scene tests"
  [libbenchmark-dev]="benchmarks (make bench)"
  [librsvg2-bin]="rasterising the SVG artwork into PNGs"
  [espeak-ng]="speaking the voice lines and the audiobook"
  [sox]="post-processing voices and synthesising sound effects"
  [libsox-fmt-base]="writing OGG audio for the audiobook"
  [fonts-comfortaa]="the game's rounded font"
  [python3]="the content generators"
  [xvfb]="the windowed test: a virtual screen for a real window"
  [xauth]="the windowed test: xvfb-run needs it"
)
missing=()
for p in "${!WHY[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing missing Debian packages:"
for p in "${missing[@]}"; do echo "  $p  - ${WHY[$p]}"; done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
