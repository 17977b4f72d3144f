#!/usr/bin/env bash
# Makes the packages of a Linux build and a Windows build with CPack, checks them as a user would
# meet them, and puts them into DEST:
#   bash scripts/make-packages.sh LINUX_BUILD WINDOWS_BUILD DEST
# The .deb unpacked into a clean folder (dpkg -x) and the .tar.gz unpacked run brastokpas-cli
# --version and convert the sample jar; the .deb holds its files by the file-system layout, lintian
# finds no error in it, and scripts/deb-install-check.sh installs it with apt-get, uses it as a normal
# user (the command line and the window) and removes it; the Windows zip unpacked into a folder with a Chinese name
# runs brastokpas-cli.exe --help and converts the sample jar under Wine (WINEPREFIX and WINEDEBUG
# from the environment). Each package holds the RTL inventory where its programs find it (share/
# brastokpas/ on Linux, beside the programs on Windows), and its command line lists it with
# --list-known. Nothing is put into DEST unless every check passed.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: bash scripts/make-packages.sh LINUX_BUILD WINDOWS_BUILD DEST" >&2; exit 2; }
linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
dest=$3
cd "$(dirname "$0")/.."
sample=$PWD/samples/shapes.jar
inventory=$PWD/data/rtl/delphi-11-android.tsv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dir=$work/packages
(cd "$linux_build" && cpack -B "$work/cpack-linux" > "$work/cpack-linux.log") ||
  { cat "$work/cpack-linux.log" >&2; echo "make-packages: cpack failed in $linux_build" >&2; exit 1; }
(cd "$windows_build" && cpack -G ZIP -B "$work/cpack-windows" > "$work/cpack-windows.log") ||
  { cat "$work/cpack-windows.log" >&2; echo "make-packages: cpack failed in $windows_build" >&2; exit 1; }
mkdir -p "$dir"
cp "$work"/cpack-linux/*.deb "$work"/cpack-linux/*.tar.gz "$work"/cpack-windows/*.zip "$dir/"

fail() { echo "make-packages: $*" >&2; exit 1; }
one() {  # the one file of DIR matching a pattern
  local found=("$dir"/$1)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "expected one $1 in $dir"
  echo "${found[0]}"
}
# The package's inventory ($1) is the shipped one, and its command line ($2... ) lists it.
ships_inventory() {
  local file=$1; shift
  cmp -s "$file" "$inventory" || fail "$* has no copy of data/rtl/delphi-11-android.tsv at $file"
  local listed
  listed=$("$@" --settings "$work/empty.ini" --list-known | tr -d '\r') || fail "$* --list-known failed"
  grep -q -x -P 'java/lang/Class\tJlang_Class\tAndroidapi.JNI.JavaTypes' <<< "$listed" ||
    fail "$* --list-known did not list the shipped inventory"
}
: > "$work/empty.ini"
# Converts the sample with a command line ($@ before the input) into a fresh folder and checks the unit.
converts_sample() {
  local out=$1; shift
  mkdir -p "$out"
  "$@" --quiet "$sample" "$out" || fail "$* could not convert the sample"
  [ -s "$out/Androidapi.JNI.shapes.pas" ] || fail "$* wrote no Androidapi.JNI.shapes.pas"
}

deb=$(one '*.deb')
dpkg-deb -f "$deb" Depends | grep -q libzip || fail "$(basename "$deb") declares no dependency on libzip"
dpkg -x "$deb" "$work/deb"
version=$("$work/deb/usr/bin/brastokpas-cli" --version) || fail "the .deb's brastokpas-cli does not run"
# The file-system layout: the programs alone in /usr/bin, their data in /usr/share/brastokpas/,
# the window's desktop entry and icons, both manual pages, the copyright file and the changelog.
in_bin=$(cd "$work/deb/usr/bin" && ls | tr '\n' ' ')
[ "$in_bin" = "brastokpas brastokpas-cli " ] || fail "the .deb's /usr/bin holds \"$in_bin\", not the two programs alone"
cmp -s "$work/deb/usr/share/brastokpas/brastokpas.ini" src/app/brastokpas.ini ||
  fail "the .deb has no default settings file at /usr/share/brastokpas/brastokpas.ini"
for file in usr/share/applications/brastokpas.desktop usr/share/icons/hicolor/scalable/apps/brastokpas.svg \
            usr/share/icons/hicolor/48x48/apps/brastokpas.png usr/share/doc/brastokpas/copyright; do
  [ -s "$work/deb/$file" ] || fail "the .deb has no /$file"
done
grep -q -x 'Exec=brastokpas' "$work/deb/usr/share/applications/brastokpas.desktop" ||
  fail "the .deb's desktop entry does not start brastokpas"
for page in brastokpas brastokpas-cli; do
  zcat "$work/deb/usr/share/man/man1/$page.1.gz" 2> /dev/null | grep -q "^$page \\\\- " ||
    fail "the .deb has no manual page of $page at /usr/share/man/man1/$page.1.gz"
done
zcat "$work/deb/usr/share/doc/brastokpas/changelog.gz" 2> /dev/null | head -n 1 | grep -q -F "brastokpas ($(dpkg-deb -f "$deb" Version))" ||
  fail "the .deb's changelog has no entry for its version"
# lintian: no error. Its warnings (and notes) are shown for whoever reads the log.
command -v lintian > /dev/null || fail "checking the .deb needs lintian: install it (scripts/install-deps.sh does)"
lintian --allow-root "$deb" > "$work/lintian.txt" 2>&1 || true
if grep -q '^E: ' "$work/lintian.txt"; then cat "$work/lintian.txt" >&2; fail "lintian finds errors in $(basename "$deb")"; fi
grep -q -v '^[WIPXN]: ' "$work/lintian.txt" && { cat "$work/lintian.txt" >&2; fail "lintian could not check $(basename "$deb")"; }
echo "$(basename "$deb"): lintian finds no error, $(grep -c '^W: ' "$work/lintian.txt") warnings"
sed -n 's/^W: /lintian: W: /p' "$work/lintian.txt"
ships_inventory "$work/deb/usr/share/brastokpas/delphi-11-android.tsv" "$work/deb/usr/bin/brastokpas-cli"
converts_sample "$work/deb-out" "$work/deb/usr/bin/brastokpas-cli"
echo "$(basename "$deb"): $version"
# Installed with apt-get and used by a normal user, then removed (skipped where not root).
bash scripts/deb-install-check.sh "$deb"

tgz=$(one '*.tar.gz')
mkdir -p "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
cli=$(find "$work/tgz" -name brastokpas-cli -type f)
"$cli" --version > /dev/null || fail "the .tar.gz's brastokpas-cli does not run"
ships_inventory "$(dirname "$cli")/../share/brastokpas/delphi-11-android.tsv" "$cli"
converts_sample "$work/tgz-out" "$cli"
echo "$(basename "$tgz"): runs"

zip=$(one '*-win64.zip')
mkdir -p "$work/程序"
unzip -q "$zip" -d "$work/程序"
exe=$(find "$work/程序" -name brastokpas-cli.exe -type f)
[ -f "$(dirname "$exe")/brastokpas.ini" ] || fail "the zip has no settings file beside the program"
[ -f "$(dirname "$exe")/README.txt" ] || fail "the zip has no README.txt"
wine "$exe" --help | grep -q 'usage: brastokpas-cli' || fail "the zip's brastokpas-cli.exe --help printed no usage"
ships_inventory "$(dirname "$exe")/delphi-11-android.tsv" wine "$exe"
converts_sample "$work/程序/输出" wine "$exe"
echo "$(basename "$zip"): runs under Wine from $(basename "$(dirname "$(dirname "$exe")")")"
# The Windows programs need no DLL but the system's own: no toolchain runtime, no zlib1.dll (Wine
# has one of its own, so running them under Wine would not show its lack).
system_dlls='kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|comctl32|imm32|winmm|ws2_32|uxtheme|dwmapi|version|netapi32|userenv|shlwapi|setupapi|d3d9|d3d11|d3d12|dxgi|dwrite|wtsapi32|msvcrt|authz|mpr|winspool.drv|secur32|crypt32|bcrypt|ntdll|shcore|api-ms-win-.*'
needs_only_system_dlls() {  # PROGRAM: fails naming the DLLs that are not the system's
  local dlls foreign
  dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//' | sort -u)
  foreign=$(grep -v -x -E "$system_dlls" <<< "$dlls" || true)
  [ -z "$foreign" ] || fail "the zip's $(basename "$1") needs DLLs that are not the system's: $(echo $foreign)"
}
needs_only_system_dlls "$exe"
# The window, when the Windows build was made with a Qt for Windows: beside the command line, a
# windowed program (no console opens with it).
if grep -q '^BRASTOK_WINDOWS_QT:PATH=.' "$windows_build/CMakeCache.txt"; then
  window=$(dirname "$exe")/brastokpas.exe
  [ -f "$window" ] || fail "the Windows build has the window but the zip has no brastokpas.exe"
  grep -q 'brastokpas.exe' "$(dirname "$exe")/README.txt" || fail "the zip's README.txt does not name the window"
  headers=$(x86_64-w64-mingw32-objdump -p "$window")
  grep -q 'Subsystem.*(Windows GUI)' <<< "$headers" || fail "the zip's brastokpas.exe is no windowed program"
  needs_only_system_dlls "$window"
  echo "$(basename "$zip"): holds the window, a windowed program; both programs need only the system's DLLs"
fi

mkdir -p "$dest"
cp "$dir"/* "$dest/"
