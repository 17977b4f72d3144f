#!/usr/bin/env bash
# Uses the Windows window under Wine the way a user does, and the Linux window the same way, on a
# virtual X display: each program stands in a fresh folder with the default settings file and the
# shipped RTL inventory beside it; once its window shows with its caption, the sample's path is typed into the input box (which
# has the focus) and an output folder into the output box (Windows paths for Wine), Tab goes on to
# the convert button and Space presses it; once the unit is there the window is closed (Alt+F4
# under Wine, a window manager's close request on Linux). The Windows program runs in a Wine
# virtual desktop, which draws the windows' frames and captions as Windows does.
# Then the captions must be the same, the units the same bytes (GUIDs and time masked), and the
# settings files beside the two programs must hold the same sections and keys in the same order.
#   bash scripts/windows-window-check.sh LINUX_PROGRAM WINDOWS_PROGRAM [PICTURE]
# With PICTURE, the Wine desktop with the Windows window is pictured there after its run. Wine
# runs in the WINEPREFIX of the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ $# -ge 2 ] || { echo "usage: $0 LINUX_PROGRAM WINDOWS_PROGRAM [PICTURE]" >&2; exit 2; }
if [ -z "${BRASTOK_ON_VIRTUAL_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    env -u QT_QPA_PLATFORM BRASTOK_ON_VIRTUAL_DISPLAY=1 bash "$0" "$@"
fi
linux_program=$(realpath "$1")
windows_program=$(realpath "$2")
picture=${3:+$(realpath -m "$3")}
sample=$root/samples/shapes.jar

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() { echo "windows window check: $*" >&2; echo "windows window check: FAILED"; exit 1; }

# drive SIDE PROGRAM INPUT_TEXT OUTPUT_TEXT: runs the program from $work/SIDE/program and converts
# through its window into $work/SIDE/out; the caption goes to $work/SIDE/caption.
drive() {
  local side=$1 program=$2 input=$3 output=$4
  local folder=$work/$side/program
  mkdir -p "$folder" "$work/$side/out"
  cp "$program" "$folder/"
  cp src/app/brastokpas.ini "$folder/"
  # The window reads the shipped RTL inventory from beside itself, and refuses to run without it.
  local inventory=$(dirname "$program")/delphi-11-android.tsv
  [ -f "$inventory" ] || die "$side: no $(basename "$inventory") beside $program"
  cp "$inventory" "$folder/"
  local launch=("$folder/$(basename "$program")")
  [ "$side" = windows ] && launch=(wine explorer /desktop=BrastokPas,820x640 "${launch[@]}")
  "${launch[@]}" > "$work/$side/stdout" 2>&1 &
  local pid=$!
  local window
  window=$(timeout 120 xdotool search --sync --name '^Brastok Pas V' | head -n 1) ||
    die "$side: no window showed within two minutes"
  xdotool getwindowname "$window" > "$work/$side/caption"
  # Under Wine the keys go to the desktop, which hands them to its active window.
  local keyboard=$window
  [ "$side" = windows ] && keyboard=$(xdotool search --name '^BrastokPas - Wine desktop$' | head -n 1)
  xdotool windowfocus --sync "$keyboard"
  # Once in a dozen runs under Wine the keys came before the new window took them and were lost:
  # a moment to settle, and a second go when no unit came of the first.
  [ "$side" = linux ] || sleep 2
  local attempt
  for attempt in 1 2; do
    [ $attempt -eq 1 ] || echo "$side: no unit after the first keys; typing them again"
    # The focus chain: the input box, the output box, the first six check boxes, the convert button.
    xdotool key ctrl+a
    xdotool type --delay 5 "$input"
    xdotool key Tab ctrl+a
    xdotool type --delay 5 "$output"
    xdotool key Tab Tab Tab Tab Tab Tab Tab space
    wait_for_unit "$work/$side/out" 60 && break
    [ $attempt -eq 1 ] || die "$side: no unit was written within a minute"
  done
  sleep 1  # the run's last lines and its summary
  if [ "$side" = windows ]; then
    if [ -n "$picture" ]; then
      mkdir -p "$(dirname "$picture")"
      import -window "$keyboard" "$picture"
    fi
    xdotool key alt+F4
  else
    python3 scripts/x-close-window.py "$window"
  fi
  timeout 60 tail --pid="$pid" -f /dev/null || die "$side: the window did not close when asked"
  # The Wine desktop closes after its last window.
  [ "$side" = linux ] || timeout 30 bash -c 'while xdotool search --name "^BrastokPas - Wine desktop$" > /dev/null; do sleep 0.2; done' ||
    die "the Wine desktop stayed after the window closed"
}

# wait_for_unit FOLDER SECONDS: whether a unit shows in FOLDER within that time.
wait_for_unit() {
  local tries=$(($2 * 2))
  until compgen -G "$1/*.pas" > /dev/null; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.5
  done
}

# The sections and keys of a settings file in their order, without values or line ends.
keys_of() { tr -d '\r' < "$1" | sed -n -E 's/^(\[[^]]*\]).*/\1/p; s/^([^=;#[][^=]*)=.*/\1/p'; }

# Wine draws the caption buttons with its Marlett font, which Debian installs where this Wine does
# not look; in the prefix's font folder it is found.
fonts=$(winepath -u 'C:\windows\Fonts')
[ -f "$fonts/marlett.ttf" ] || [ ! -f /usr/share/wine/fonts/marlett.ttf ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/"

drive linux "$linux_program" "$sample" "$work/linux/out"
drive windows "$windows_program" "$(winepath -w "$sample")" "$(winepath -w "$work/windows/out")"

failed=0
linux_caption=$(cat "$work/linux/caption")
windows_caption=$(cat "$work/windows/caption")
echo "captions: Linux \"$linux_caption\", Windows \"$windows_caption\""
[ "$linux_caption" = "$windows_caption" ] || failed=1

bash scripts/mask-units.sh "$work/linux/out" "$work/windows/out"
units=$(cd "$work/windows/out" && ls)
echo "units: Windows $(echo $units), Linux $(cd "$work/linux/out" && echo $(ls))"
if diff -r "$work/linux/out" "$work/windows/out" > "$work/units.diff"; then
  echo "units: the same bytes"
else
  echo "units: differ"; head -n 20 "$work/units.diff"; failed=1
fi

settings=$work/windows/program/brastokpas.ini
if cmp -s src/app/brastokpas.ini "$settings"; then
  echo "settings: the Windows window did not write its settings file"; failed=1
elif diff <(keys_of "$work/linux/program/brastokpas.ini") <(keys_of "$settings") > "$work/keys.diff"; then
  echo "settings: written beside brastokpas.exe, $(keys_of "$settings" | grep -vc '^\[') keys in the Linux window's order"
else
  echo "settings: the keys differ from the Linux window's"; cat "$work/keys.diff"; failed=1
fi

[ $failed -eq 0 ] || die "see above"
echo "windows window check: passed"
