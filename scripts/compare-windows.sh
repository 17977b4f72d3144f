#!/usr/bin/env bash
# Converts the same inputs with the Linux command line and with the Windows one under Wine and checks
# that both write the same units and the same log, byte for byte, GUIDs and generation time masked:
#   bash scripts/compare-windows.sh LINUX_CLI WINDOWS_CLI_EXE
# The inputs: the sample jar, the sample as an Android library (.aar) and as an app (.apk), guava
# (when /usr/share/java/guava.jar is there), and the sample jar under a folder and a file name in
# Chinese, written into an output folder named in Chinese; each in merged and in single mode. Then
# the known declarations both list (--list-known) from the shipped inventory and from a copy of the
# tests' folder of units under a Chinese name.
# WINEPREFIX and WINEDEBUG are taken from the environment. Exit status 0 when everything matched.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash scripts/compare-windows.sh LINUX_CLI WINDOWS_CLI_EXE" >&2; exit 2; }
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
cd "$(dirname "$0")/.."
root=$PWD

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/输入/示例库"
cp samples/shapes.jar "$work/输入/示例库/图形.jar"
: > "$work/empty.ini"

inputs=("$root/samples/shapes.jar" "$root/samples/shapes.aar" "$root/samples/shapes.apk"
        "$work/输入/示例库/图形.jar")
[ -f /usr/share/java/guava.jar ] && inputs+=(/usr/share/java/guava.jar)

mask() { bash "$root/scripts/mask-units.sh" "$@"; }

different=0
for input in "${inputs[@]}"; do
  for mode in 1 0; do
    for side in linux windows; do
      out="$work/$side/输出"
      rm -rf "$work/$side"
      mkdir -p "$out"
      status=0
      if [ "$side" = linux ]; then
        "$linux_cli" --settings "$work/empty.ini" --set MultiMode=$mode "$input" "$out" \
          > "$work/$side.log" 2> "$work/$side.err" || status=$?
      else
        # Wine reaches the same files through its Z: drive, under the same Unix paths.
        wine "$windows_cli" --settings "$work/empty.ini" --set MultiMode=$mode "$input" "$out" \
          > "$work/$side.log" 2> "$work/$side.err" || status=$?
      fi
      echo "$status" > "$work/$side.status"
      mask "$out"
    done
    # A Windows console program ends its lines with CR LF; the lines themselves must be the same.
    sed -i 's/\r$//' "$work/windows.log" "$work/windows.err"
    # The closing summary says how long the run took, which differs from run to run: masked.
    sed -i -E 's/用时 [0-9.]+ 秒/用时 T 秒/; s/, [0-9.]+ s\.$/, T s./' "$work/linux.err" "$work/windows.err"
    verdict=same
    cmp -s "$work/linux.status" "$work/windows.status" || verdict=DIFFERENT
    cmp -s "$work/linux.err" "$work/windows.err" || verdict=DIFFERENT
    cmp -s "$work/linux.log" "$work/windows.log" || verdict=DIFFERENT
    diff -r -q "$work/linux/输出" "$work/windows/输出" > /dev/null || verdict=DIFFERENT
    units=$(find "$work/linux/输出" -type f | wc -l)
    printf '%-12s %-7s %s (%d units, exit %s)\n' "$(basename "$input")" \
      "$([ $mode = 1 ] && echo merged || echo single)" "$verdict" "$units" "$(cat "$work/linux.status")"
    if [ "$verdict" != same ]; then
      different=$((different + 1))
      { diff "$work/linux.log" "$work/windows.log" | head -n 8
        diff -r "$work/linux/输出" "$work/windows/输出" | head -n 8
        head -c 600 "$work/windows.err"; } | sed 's/^/    /' || true
    fi
  done
done
cp -r tests/fixtures/known-units "$work/输入/已知单元"
"$linux_cli" --settings "$work/empty.ini" --known "$work/输入/已知单元" --list-known > "$work/linux.known"
wine "$windows_cli" --settings "$work/empty.ini" --known "$work/输入/已知单元" --list-known |
  sed 's/\r$//' > "$work/windows.known"
if cmp -s "$work/linux.known" "$work/windows.known"; then
  echo "--list-known  same ($(($(wc -l < "$work/linux.known") - 1)) declarations)"
else
  different=$((different + 1))
  echo "--list-known  DIFFERENT"
  diff "$work/linux.known" "$work/windows.known" | head -n 8 | sed 's/^/    /' || true
fi
runs=$((${#inputs[@]} * 2 + 1))
[ "$different" -eq 0 ] || { echo "$different of $runs comparisons differ" >&2; exit 1; }
echo "the Windows command line under Wine wrote the same units, log lines and known declarations for all $runs runs"
