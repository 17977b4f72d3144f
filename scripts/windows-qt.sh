#!/usr/bin/env bash
# Cross-builds the part of Qt that the window needs for 64-bit Windows, from Debian's own source
# package qt6-base (the same version as the host's Qt, whose tools - moc, rcc, uic - the cross build
# runs: QT_HOST_PATH), static, with the project's mingw-w64 toolchain: Core, Gui, Widgets, Test and
# the Windows and offscreen platform plugins; no network, SQL, D-Bus, OpenGL, print support, tests
# or examples. Without zstd (Debian's patches make Qt take the system's, which mingw has not) and
# without tablet events: Debian's source leaves out the Wintab header that the Windows plugin's
# tablet support includes (its licence does not allow changes), and the window has no use for a
# tablet's pressure or tilt.
#   bash scripts/windows-qt.sh [CACHE]          builds it, unless it is there
#   bash scripts/windows-qt.sh --where [CACHE]  prints its prefix when it is there, else says in
#                                               one line on standard error that it is not, and fails
# (CACHE by default: $XDG_CACHE_HOME/brastokpas/windows-qt, else ~/.cache/brastokpas/windows-qt.)
# It takes long, so its result is kept outside the clone, once per machine: CACHE/prefix is the Qt
# to build against (BRASTOK_WINDOWS_QT). A second run with the same source version does nothing.
# The source comes through apt over a private source list (scripts/apt-sources.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
where_only=false
if [ "${1:-}" = --where ]; then where_only=true; shift; fi
cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/brastokpas/windows-qt}
package=qt6-base
prefix=$cache/prefix
stamp=$prefix/.$package-version
built() { [ -f "$stamp" ] && [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; }
if $where_only; then
  built || {
    echo "The window is left out of the Windows build: no Qt for Windows on this machine (bash scripts/windows-qt.sh builds it once)" >&2
    exit 1
  }
  (cd "$prefix" && pwd)
  exit
fi
if built; then
  echo "windows-qt: $package $(cat "$stamp") already built in $prefix"
  exit 0
fi

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix
stamp=$prefix/.$package-version
work=$cache/work
apt_dir=$cache/apt

die() { echo "windows-qt: $*" >&2; exit 1; }

source "$root/scripts/apt-sources.sh"
[ -x /usr/lib/qt6/libexec/moc ] || die "the host's Qt tools are missing: install qt6-base-dev-tools"

started=$SECONDS
version=$(fetch_source "$package" "$work")
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
[ "${host_version%%+*}" = "${version%%+*}" ] ||
  die "the source is Qt $version but the host's Qt is ${host_version:-missing}: the cross build needs the same version"

echo "windows-qt: configuring $package $version for Windows (log: $work/configure.log)"
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
  -DFEATURE_printsupport=OFF -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF \
  -DFEATURE_tabletevent=OFF > "$work/configure.log" 2>&1 || {
  tail -n 40 "$work/configure.log" >&2
  die "cannot configure $package for Windows (the whole log: $work/configure.log)"
}
echo "windows-qt: building it on $(nproc) cores, the longest part (log: $work/build.log)"
cmake --build "$work/build" --parallel "$(nproc)" > "$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  die "cannot build $package for Windows (the whole log: $work/build.log)"
}
cmake --install "$work/build" > "$work/install.log" 2>&1 || die "cannot install $package into $prefix"
echo "$version" > "$stamp"
rm -rf "$work"
echo "windows-qt: $package $version built into $prefix in $(( (SECONDS - started) / 60 )) min, $(du -sh "$prefix" | cut -f1)"
