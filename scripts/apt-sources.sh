# Sourced by the scripts that fetch Debian source packages (windows-deps.sh, windows-qt.sh).
#
# The source comes through apt, from the addresses this machine's own apt sources name: a private
# source list (the same entries, type deb-src) and a private lists folder in $apt_dir, handed to
# apt-get with -o options, so nothing of the system's apt setup changes and no address is written
# into the repository. apt checks what it fetches as it always does (the signed Release files, the
# checksums of the index and of every file of the source package).
#
# Needs: $apt_dir (a folder of the caller's), and a function die.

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

# The source version apt would fetch of package $1, or empty.
source_version() {
  private_apt apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1
}

# Reads the source index, then fetches and unpacks the source of package $1 into $2/src (the
# files in $2); prints the version. dpkg-source checks the files against the .dsc while unpacking.
fetch_source() {
  local package=$1 work=$2 version dsc
  write_source_list
  private_apt apt-get update > "$apt_dir/update.log" 2>&1 || {
    cat "$apt_dir/update.log" >&2
    die "cannot read the source index from this machine's apt sources (see above)"
  }
  version=$(source_version "$package")
  [ -n "$version" ] || die "no source package $package in this machine's apt sources"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && private_apt apt-get source --download-only "$package" > fetch.log 2>&1) || {
    cat "$work/fetch.log" >&2
    die "cannot fetch the source of $package $version"
  }
  dsc=$(ls "$work"/*.dsc)
  dpkg-source --no-copy -x "$dsc" "$work/src" > "$work/unpack.log" 2>&1 || {
    cat "$work/unpack.log" >&2
    die "cannot unpack $dsc"
  }
  echo "$version"
}
