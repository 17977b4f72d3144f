#!/usr/bin/env bash
# Times whole runs of brastokpas-cli over the java.base jar, merged and single mode, against
# `unzip -q -o` of the same jar into a fresh folder (a floor for inflating every entry, which a run
# does into memory), and both runs again with IsDeclareExternalTypes on ("+ext":
# the classes the units only refer to declared in them). The five are interleaved, round after
# round, in one session; the script prints each one's median wall time and peak memory and the
# ratios of medians. "merged dex" and "single dex" run over the same classes as an Android package
# (java.base.apk: classes.dex, classes2.dex, classes3.dex, made at build time from the jar).
#   bash bench/run-whole.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-7}
cli=$build/src/brastokpas-cli
jar=$build/tests/fixtures/java.base.jar
apk=$build/tests/fixtures/dex/java.base.apk
[ -x "$cli" ] && [ -f "$jar" ] && [ -f "$apk" ] || { echo "build first: bash scripts/test.sh" >&2; exit 1; }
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
  # The plain rows keep external types off (on by default), so that "+ext" shows what the option costs.
  measure merged "$cli" --quiet --settings "$settings" --set IsDeclareExternalTypes=0 "$jar" "$work/out"
  measure single "$cli" --quiet --settings "$settings" --set MultiMode=0 --set IsDeclareExternalTypes=0 \
    "$jar" "$work/out"
  measure merged+ext "$cli" --quiet --settings "$settings" --set IsDeclareExternalTypes=1 "$jar" "$work/out"
  measure single+ext "$cli" --quiet --settings "$settings" --set MultiMode=0 --set IsDeclareExternalTypes=1 \
    "$jar" "$work/out"
  measure "merged dex" "$cli" --quiet --settings "$settings" --set IsDeclareExternalTypes=0 "$apk" "$work/out"
  measure "single dex" "$cli" --quiet --settings "$settings" --set MultiMode=0 --set IsDeclareExternalTypes=0 \
    "$apk" "$work/out"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
classes_kb=$(unzip -l "$jar" | awk '/\.class$/ { s += $1 } END { printf "%d", s / 1024 }')
declare -A wall
printf '%-10s %10s %14s %12s\n' run "median s" "peak RSS MB" "RSS/classes"
for name in unzip merged single merged+ext single+ext "merged dex" "single dex"; do
  wall[$name]=$(cut -d' ' -f1 "$work/$name.times" | median)
  peak=$(cut -d' ' -f2 "$work/$name.times" | sort -n | tail -1)
  printf '%-10s %10s %14.1f %12.2f\n' "$name" "${wall[$name]}" "$(echo "$peak / 1024" | bc -l)" "$(echo "$peak / $classes_kb" | bc -l)"
done
echo "classes in the jar: $(unzip -l "$jar" | grep -c '\.class$'), uncompressed $((classes_kb / 1024)) MB; $rounds rounds"
ratio() { echo "${wall[$1]} / ${wall[$2]}" | bc -l; }
printf 'merged / unzip = %.2f\nsingle / unzip = %.2f\n' "$(ratio merged unzip)" "$(ratio single unzip)"
printf 'merged+ext / merged = %.2f\nsingle+ext / single = %.2f\n' "$(ratio merged+ext merged)" "$(ratio single+ext single)"
printf 'merged dex / merged = %.2f\nsingle dex / single = %.2f\n' "$(ratio "merged dex" merged)" "$(ratio "single dex" single)"
