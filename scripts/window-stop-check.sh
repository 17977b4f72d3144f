#!/usr/bin/env bash
# Presses the window's convert button on java.base, on a virtual X display, and its stop button
# (bench/window_run.cpp): in merged mode at once, while the run reads the archive (a merged run of
# java.base takes a third of a second on a fast machine, less than a few of the window's progress
# updates, so no later moment can be counted on), in single mode once the progress bar shows 30
# percent. Then checks that the run said it stopped, that no merged unit was written, that every
# unit of one class written before the stop is whole, and that nothing was left in the temporary
# folder.
#   bash scripts/window-stop-check.sh [BUILD_DIR]      (default: build; built by scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/brastokpas_window_run
jar=$build/tests/fixtures/java.base.jar
[ -x "$program" ] && [ -f "$jar" ] || { echo "build first: bash scripts/test.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for mode in merged single; do
  rm -rf "$work/out" "$work/tmp" && mkdir -p "$work/out" "$work/tmp"
  mkdir -p -m 700 "$work/xdg"  # Qt's runtime folder, which it would otherwise make in TMPDIR
  if [ $mode = single ]; then stop_at=30; flags=(--single); else stop_at=0; flags=(); fi
  if ! env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" \
      env TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/xdg" "$program" "$jar" "$work/out" --stop-at $stop_at "${flags[@]}" 2>"$work/err"; then
    echo "$mode: the run did not end as stopped"; cat "$work/err"; failed=1; continue
  fi
  units=$(find "$work/out" -type f | wc -l)
  left=$(find "$work/tmp" -mindepth 1 | wc -l)
  partial=$(find "$work/out" -type f ! -name '*.pas' | wc -l)
  broken=0
  for unit in "$work/out"/*.pas; do
    [ -e "$unit" ] || continue
    tail -c 7 "$unit" | grep -q "end." || broken=$((broken + 1))
  done
  echo "$mode: stopped at $stop_at %, $units units written, $partial other files, $broken units not whole, $left things in TMPDIR"
  if [ $mode = merged ] && [ "$units" -ne 0 ]; then failed=1; fi
  if [ $mode = single ] && [ "$units" -eq 0 ]; then failed=1; fi
  if [ "$partial" -ne 0 ] || [ "$broken" -ne 0 ] || [ "$left" -ne 0 ]; then failed=1; fi
done
[ $failed -eq 0 ] && echo "window stop check: passed" || { echo "window stop check: FAILED"; exit 1; }
