#!/usr/bin/env bash
# Times whole runs of brastokpas-cli over the java.base jar, merged and single mode, against
# `unzip -q -o` of the same jar into a fresh folder (the least a run has to do: it lays the archive
# out in a temporary directory first), and both runs again with IsDeclareExternalTypes on ("+ext":
# the classes the units only refer to declared in them). The five are interleaved, round after
# round, in one session; the script prints each one's median wall time and peak memory and the
# ratios of medians.
#   bash bench/run-whole.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-7}
cli=$build/src/brastokpas-cli
jar=$build/tests/fixtures/java.base.jar
[ -x "$cli" ] && [ -f "$jar" ] || { echo "build first: bash scripts/test.sh" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "GNU time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
settings=$work/empty.ini
: > "$settings"

# One timed command: appends "seconds kilobytes" to $work/$1.times.
measure() {
  local name=$1; shift
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f "%e %M" -o "$work/last" "$@" >/dev/null
  cat "$work/last" >> "$work/$name.times"
}

for _ in $(seq "$rounds"); do
  measure unzip unzip -q -o "$jar" -d "$work/out"
  measure merged "$cli" --quiet --settings "$settings" "$jar" "$work/out"
  measure single "$cli" --quiet --settings "$settings" --set MultiMode=0 "$jar" "$work/out"
  measure merged+ext "$cli" --quiet --settings "$settings" --set IsDeclareExternalTypes=1 "$jar" "$work/out"
  measure single+ext "$cli" --quiet --settings "$settings" --set MultiMode=0 --set IsDeclareExternalTypes=1 \
    "$jar" "$work/out"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
classes_kb=$(unzip -l "$jar" | awk '/\.class$/ { s += $1 } END { printf "%d", s / 1024 }')
declare -A wall
printf '%-10s %10s %14s %12s\n' run "median s" "peak RSS MB" "RSS/classes"
for name in unzip merged single merged+ext single+ext; do
  wall[$name]=$(cut -d' ' -f1 "$work/$name.times" | median)
  peak=$(cut -d' ' -f2 "$work/$name.times" | sort -n | tail -1)
  printf '%-10s %10s %14.1f %12.2f\n' "$name" "${wall[$name]}" "$(echo "$peak / 1024" | bc -l)" "$(echo "$peak / $classes_kb" | bc -l)"
done
echo "classes in the jar: $(unzip -l "$jar" | grep -c '\.class$'), uncompressed $((classes_kb / 1024)) MB; $rounds rounds"
ratio() { echo "${wall[$1]} / ${wall[$2]}" | bc -l; }
printf 'merged / unzip = %.2f\nsingle / unzip = %.2f\n' "$(ratio merged unzip)" "$(ratio single unzip)"
printf 'merged+ext / merged = %.2f\nsingle+ext / single = %.2f\n' "$(ratio merged+ext merged)" "$(ratio single+ext single)"
