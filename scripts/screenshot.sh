#!/usr/bin/env bash
# Takes a picture of the main window in the middle of a run and writes docs/window.png: the window
# converts java.base in English, on a virtual X display, and pictures itself once its progress bar
# is between 40 and 60 percent (bench/window_run.cpp), on one core and again until it was pictured.
#   bash scripts/screenshot.sh [BUILD_DIR]      (default: build)
# The window opens over a fresh folder of its own, so the picture shows the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-deps.sh
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target brastokpas_window_run test_fixtures >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs
# On a fast machine a run of java.base is over within a few of the window's progress updates, so
# the middle may not be shown: the run goes on one core, and is repeated until it was pictured.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  if taskset -c 0 env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
      "$build/bench/brastokpas_window_run" "$build/tests/fixtures/java.base.jar" "$work/out" \
      --lang en --screenshot "$work/window.png"; then
    break
  fi
  [ $attempt -lt 10 ] || { echo "screenshot: no run showed its middle in ten tries" >&2; exit 1; }
done
cp "$work/window.png" docs/window.png
echo "docs/window.png"
