#!/usr/bin/env bash
# Stops a run of the Windows command line under Wine with Ctrl+C (SIGINT to its process, which Wine
# hands to the program's console control handler) and checks that it ends with Windows' status for
# that (STATUS_CONTROL_C_EXIT, 58 as a Unix exit status) and leaves no file behind: nothing new in
# Wine's temporary folder, no half-written unit in the output folder.
#   bash scripts/windows-interrupt-check.sh WINDOWS_CLI_EXE JAR
# JAR should take some seconds to convert (java.base in single mode does). WINEPREFIX and WINEDEBUG
# are taken from the environment.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash scripts/windows-interrupt-check.sh WINDOWS_CLI_EXE JAR" >&2; exit 2; }
exe=$(realpath "$1")
jar=$(realpath "$2")
fail() { echo "windows-interrupt-check: $*" >&2; exit 1; }

temp=$(winepath -u "$(wine cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')")
[ -d "$temp" ] || fail "cannot find Wine's temporary folder ($temp)"
listing() { find "$temp" -mindepth 1 | sort; }
before=$(listing)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
wine "$exe" --quiet --set MultiMode=0 "$jar" "$out" &
wine_pid=$!
# The run is under way once it has saved its first unit.
for _ in $(seq 1 300); do
  [ -n "$(find "$out" -name '*.pas' -print -quit 2>/dev/null)" ] && break
  kill -0 "$wine_pid" 2>/dev/null || fail "the run ended before it could be interrupted"
  sleep 0.1
done
program=$(pgrep -n -f '^[^ ]*brastokpas-cli\.exe( |$)')
[ -n "$program" ] || fail "cannot find the program's process"
kill -INT "$program"
status=0
wait "$wine_pid" || status=$?
[ "$status" -eq 58 ] || fail "exit status $status after Ctrl+C, not 58 (STATUS_CONTROL_C_EXIT)"
[ "$(listing)" = "$before" ] || fail "the interrupted run left files in $temp: $(diff <(echo "$before") <(listing) | head -5)"
[ -z "$(find "$out" -type f ! -name '*.pas' -print -quit)" ] || fail "the interrupted run left a half-written unit in $out"
echo "Ctrl+C under Wine: the run stopped (status $status) and left no file behind"
