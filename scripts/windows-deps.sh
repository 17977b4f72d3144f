#!/usr/bin/env bash
# Builds the libraries that the Windows command line needs and Debian ships no mingw build of, from
# Debian's own source packages, into a prefix of the build tree:
#   bash scripts/windows-deps.sh [PREFIX]        (default: build-win-deps/prefix)
# Today that is libzip (Debian's source package "libzip"), cross-built static with the project's
# mingw-w64 toolchain against Debian's zlib for mingw (libz-mingw-w64-dev).
#
# The source comes through apt, from the addresses this machine's own apt sources name: the script
# writes a private source list beside the prefix (the same entries, type deb-src) and a private
# lists folder, and points apt-get at them with -o options, so nothing of the system's apt setup
# changes and no address is written into the repository. apt checks what it fetches as it always does
# (the signed Release files, the checksums of the index and of every file of the source package).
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

# The machine's apt source entries as deb-src entries: deb822 files (*.sources) and one-line lists
# (sources.list and *.list), whichever the machine has; entries already of type deb-src are kept.
write_source_list() {
  rm -rf "$apt_dir/sources"
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local n=0 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    n=$((n + 1))
    sed -E 's/^Types:.*/Types: deb-src/' "$file" > "$apt_dir/sources/$n-$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    n=$((n + 1))
    sed -E -n 's/^[[:space:]]*deb(-src)?([[:space:]])/deb-src\2/p' "$file" > "$apt_dir/sources/$n-$(basename "$file")"
  done
  [ "$n" -gt 0 ] || die "this machine lists no apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d)"
}

# apt-get or apt-cache ($1) over the private source list and lists folder.
private_apt() {
  local tool=$1; shift
  "$tool" -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o APT::Sandbox::User=root "$@"
}

# The source version apt would fetch, or empty.
source_version() {
  private_apt apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1
}

stamp=$prefix/.$package-version
if [ -f "$stamp" ] && [ -f "$prefix/lib/libzip.a" ]; then
  # Cached; the recorded version is the one built.
  echo "windows-deps: $package $(cat "$stamp") already built in $prefix"
  exit 0
fi

write_source_list
private_apt apt-get update > "$apt_dir/update.log" 2>&1 || {
  cat "$apt_dir/update.log" >&2
  die "cannot read the source index from this machine's apt sources (see above)"
}
version=$(source_version)
[ -n "$version" ] || die "no source package $package in this machine's apt sources"

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && private_apt apt-get source --download-only "$package" > fetch.log 2>&1) || {
  cat "$work/fetch.log" >&2
  die "cannot fetch the source of $package $version"
}
dsc=$(ls "$work"/*.dsc)
# The files were checked against the signed index by apt; dpkg-source checks them against the .dsc
# again while unpacking.
dpkg-source --no-copy -x "$dsc" "$work/src" > "$work/unpack.log" 2>&1 || {
  cat "$work/unpack.log" >&2
  die "cannot unpack $dsc"
}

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
