#!/usr/bin/env bash
# Takes a picture of the main window as it opens, on a virtual X display, and writes docs/window.png.
#   bash scripts/screenshot.sh [BUILD_DIR]      (default: build)
# The program runs from a fresh folder, so the picture shows its first start without a settings file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-deps.sh
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target brastokpas >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/brastokpas" docs
cp "$build/src/brastokpas" "$work/brastokpas/"

# The screen is exactly as big as the window's client area, and the window opens centred, so the
# whole screen is the picture (there is no window manager, hence no frame).
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 754x534x24 -dpi 96" bash -c '
  program=$1 picture=$2
  "$program" & pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  # Wait until something is drawn on the empty screen, then give the window a moment to finish.
  for _ in $(seq 1 100); do
    import -window root "$picture"
    drawn=$(identify -format "%[fx:standard_deviation>0.01]" "$picture")
    [ "$drawn" = 1 ] && break
    sleep 0.2
  done
  sleep 1
  import -window root "$picture"
' screenshot "$work/brastokpas/brastokpas" "$work/window.png"
cp "$work/window.png" docs/window.png
echo "docs/window.png"
