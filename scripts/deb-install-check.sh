#!/usr/bin/env bash
# Installs the .deb with apt-get, as an administrator would, and uses it as a normal user meets it:
# that user (brastokcheck, made with useradd -m when there is none, and removed again afterwards)
# runs the installed command line, converts the sample with it, then opens the installed window on a
# virtual X display, converts the sample through it (typing the paths and pressing the convert
# button, as scripts/windows-window-check.sh does) and closes it. The window must then have saved
# its settings into that user's own settings file, ~/.config/brastokpas/brastokpas.ini, since
# /usr/bin is not the user's to write. Last, the package is removed and must leave none of its
# files behind.
#   bash scripts/deb-install-check.sh DEB
# Skipped, with one line saying why, only where it cannot run at all: not root, or no apt-get.
# It refuses to run where brastokpas is installed already, so as not to remove a package it did not
# install.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check_user=brastokcheck
say() { echo "deb install check: $*"; }
fail() { say "$*" >&2; say "FAILED" >&2; exit 1; }

# wait_for_unit FOLDER SECONDS: whether a unit shows in FOLDER within that time.
wait_for_unit() {
  local tries=$(($2 * 2))
  until compgen -G "$1/*.pas" > /dev/null; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.5
  done
}

# As the user, on the virtual display: opens the window, converts the sample into WORK/window-out
# through it, and asks it to close the way a window manager's close button does.
on_display() {
  local work=$1
  /usr/bin/brastokpas > "$work/window.log" 2>&1 &
  local pid=$!
  local window
  window=$(timeout 120 xdotool search --sync --name '^Brastok Pas V' | head -n 1) ||
    { kill "$pid" 2> /dev/null; fail "the installed window did not show within two minutes"; }
  xdotool windowfocus --sync "$window"
  # The focus chain: the input box, the output box, the first six check boxes, the convert button.
  xdotool key ctrl+a
  xdotool type --delay 5 "$work/shapes.jar"
  xdotool key Tab ctrl+a
  xdotool type --delay 5 "$work/window-out"
  xdotool key Tab Tab Tab Tab Tab Tab Tab space
  wait_for_unit "$work/window-out" 60 ||
    { kill "$pid" 2> /dev/null; cat "$work/window.log" >&2; fail "the installed window wrote no unit within a minute"; }
  sleep 1  # the run's last lines and its summary
  python3 "$root/scripts/x-close-window.py" "$window"
  timeout 60 tail --pid="$pid" -f /dev/null ||
    { kill "$pid" 2> /dev/null; fail "the installed window did not close when asked"; }
}

# As the user, in a login-like environment: the command line, then the window.
as_user() {
  local work=$1
  [ "$(command -v brastokpas-cli)" = /usr/bin/brastokpas-cli ] || fail "brastokpas-cli is not on the user's PATH as /usr/bin/brastokpas-cli"
  local version
  version=$(brastokpas-cli --version) || fail "the installed brastokpas-cli does not run for $USER"
  mkdir -p "$work/cli-out" "$work/window-out"
  brastokpas-cli --quiet "$work/shapes.jar" "$work/cli-out" || fail "the installed brastokpas-cli could not convert the sample for $USER"
  [ -s "$work/cli-out/Androidapi.JNI.shapes.pas" ] || fail "the installed brastokpas-cli wrote no Androidapi.JNI.shapes.pas"
  say "$USER: $version converted the sample"
  mkdir -p -m 700 "$work/xdg"  # Qt's runtime folder
  XDG_RUNTIME_DIR="$work/xdg" xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/scripts/deb-install-check.sh" --on-display "$work"
  [ -s "$work/window-out/Androidapi.JNI.shapes.pas" ] || fail "the installed window wrote no Androidapi.JNI.shapes.pas"
  say "$USER: the window converted the sample and closed"
}

case "${1:-}" in
  --on-display) on_display "$2"; exit 0 ;;
  --as-user) as_user "$2"; exit 0 ;;
esac
[ $# -eq 1 ] || { echo "usage: bash scripts/deb-install-check.sh DEB" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { say "skipped: installing a package needs root"; exit 0; }
command -v apt-get > /dev/null || { say "skipped: this machine has no apt-get"; exit 0; }
if dpkg-query -W -f='${Status}' brastokpas 2> /dev/null | grep -q "install ok installed"; then
  fail "brastokpas is installed on this machine already; remove it (apt-get remove brastokpas) for this check to install and remove its own"
fi

# The package in a folder that apt's own user may read, so that apt installs it without a warning.
stage=$(mktemp -d)
made_user=false
installed=false
cleanup() {
  if $installed; then DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq brastokpas > /dev/null 2>&1 || true; fi
  if $made_user; then userdel -r "$check_user" 2> /dev/null || true; fi
  rm -rf "$stage"
}
trap cleanup EXIT
chmod 755 "$stage"
cp "$1" "$stage/"
deb=$stage/$(basename "$1")
chmod 644 "$deb"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" > "$stage/apt.log" 2>&1 ||
  { cat "$stage/apt.log" >&2; fail "apt-get could not install $(basename "$deb")"; }
installed=true
files=$(dpkg -L brastokpas)
for file in /usr/bin/brastokpas /usr/bin/brastokpas-cli /usr/share/brastokpas/brastokpas.ini \
            /usr/share/brastokpas/delphi-11-android.tsv /usr/share/applications/brastokpas.desktop; do
  [ -f "$file" ] || fail "the installed package has no $file"
done
say "installed $(basename "$deb") with apt-get"

if ! id "$check_user" > /dev/null 2>&1; then
  useradd -m -s /bin/bash "$check_user"
  made_user=true
fi
home=$(getent passwd "$check_user" | cut -d: -f6)
work=$home/brastok-check
rm -rf "$work" "$home/.config/brastokpas"
runuser -u "$check_user" -- mkdir -p "$work"
cp samples/shapes.jar "$work/"
# The user's part runs from copies in the user's own folder: the clone may sit in a folder only
# root can enter (mktemp -d makes it 0700).
mkdir -p "$work/scripts"
cp scripts/deb-install-check.sh scripts/x-close-window.py "$work/scripts/"
chown -R "$check_user:" "$work/shapes.jar" "$work/scripts"
# A login's environment, nothing of this shell's: the user's own HOME, no XDG_CONFIG_HOME.
runuser -u "$check_user" -- env -i HOME="$home" USER="$check_user" LOGNAME="$check_user" SHELL=/bin/bash \
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 bash "$work/scripts/deb-install-check.sh" --as-user "$work"

settings=$home/.config/brastokpas/brastokpas.ini
[ -f "$settings" ] || fail "the window saved no settings into $settings"
[ "$(stat -c %U "$settings")" = "$check_user" ] || fail "$settings does not belong to $check_user"
grep -q -F "$work/window-out" "$settings" || fail "$settings does not hold the output folder the window used"
[ ! -e /usr/bin/brastokpas.ini ] || fail "a settings file was written into /usr/bin"
cmp -s /usr/share/brastokpas/brastokpas.ini src/app/brastokpas.ini || fail "the shipped default settings file was changed"
say "$check_user: the window saved its settings into ~/.config/brastokpas/brastokpas.ini"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq brastokpas > "$stage/apt.log" 2>&1 ||
  { cat "$stage/apt.log" >&2; fail "apt-get could not remove brastokpas"; }
installed=false
left=$(while read -r file; do [ ! -f "$file" ] || echo "$file"; done <<< "$files")
[ -z "$left" ] || fail "removing the package left $(echo $left)"
say "removed brastokpas, none of its files left; passed"
