#!/usr/bin/env bash
# Builds the libraries that the Windows command line needs and Debian ships no mingw build of, from
# Debian's own source packages, into a prefix of the build tree:
#   bash scripts/windows-deps.sh [PREFIX]        (default: build-win-deps/prefix)
# Today that is libzip (Debian's source package "libzip"), cross-built static with the project's
# mingw-w64 toolchain against Debian's zlib for mingw (libz-mingw-w64-dev).
#
# The source comes through apt, from the addresses this machine's own apt sources name, over a
# private source list beside the prefix (scripts/apt-sources.sh): nothing of the system's apt setup
# changes and no address is written into the repository.
#
# Cached: a second run with the same source version does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=${1:-build-win-deps/prefix}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$(dirname "$prefix")/work
apt_dir=$(dirname "$prefix")/apt
package=libzip

die() { echo "windows-deps: $*" >&2; exit 1; }

source "$root/scripts/apt-sources.sh"

stamp=$prefix/.$package-version
if [ -f "$stamp" ] && [ -f "$prefix/lib/libzip.a" ]; then
  # Cached; the recorded version is the one built.
  echo "windows-deps: $package $(cat "$stamp") already built in $prefix"
  exit 0
fi

version=$(fetch_source "$package" "$work")

zlib_root=/usr/x86_64-w64-mingw32
[ -f "$zlib_root/lib/libz.a" ] || die "zlib for mingw is missing: install libz-mingw-w64-dev"

cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=ON \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  -DZLIB_INCLUDE_DIR="$zlib_root/include" -DZLIB_LIBRARY="$zlib_root/lib/libz.a" > "$work/configure.log" 2>&1 || {
  cat "$work/configure.log" >&2
  die "cannot configure $package for Windows"
}
cmake --build "$work/build" > "$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  die "cannot build $package for Windows"
}
cmake --install "$work/build" > "$work/install.log" 2>&1 || die "cannot install $package into $prefix"
echo "$version" > "$stamp"
rm -rf "$work"
echo "windows-deps: $package $version built into $prefix"
