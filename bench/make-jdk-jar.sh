#!/usr/bin/env bash
# Makes one jar of the classes of every module of the installed JDK (the largest input the
# benchmarks use: some 26,500 class files, 120 MB uncompressed):
#   bash bench/make-jdk-jar.sh OUT.jar [JMODS_DIR]
# JMODS_DIR defaults to the jmods folder of the JDK that `javac` belongs to. A jmod is a zip behind
# the 4-byte header "JM\1\0"; its classes are under classes/. The modules' module-info.class files
# are left out (every module has one, under the same name).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bash bench/make-jdk-jar.sh OUT.jar [JMODS_DIR]" >&2; exit 2; }
out=$(realpath -m "$1")
jmods=${2:-$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")/jmods}
[ -d "$jmods" ] || { echo "no jmods folder at $jmods" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for jmod in "$jmods"/*.jmod; do
  tail -c +5 "$jmod" > "$work/module.zip"
  unzip -q -o "$work/module.zip" 'classes/*' -d "$work" || true  # a module may hold no classes
done
rm -f "$work/classes/module-info.class" "$out"
(cd "$work/classes" && jar --create --file "$out" --no-manifest .)
echo "$out: $(unzip -Z1 "$out" | grep -c '\.class$') class files"
