#!/usr/bin/env bash
# Makes the packages to hand out into dist/, from a clean clone (installing what it needs):
#   dist/brastokpas-<version>-win64.zip           both Windows programs (the window and the command
#                                                 line), the settings file, a README
#   dist/brastokpas-<version>-linux-x86_64.tar.gz both Linux programs, their data (the settings file,
#                                                 the RTL inventory) in share/brastokpas/
#   dist/brastokpas_<version>_amd64.deb           the same by the file-system layout, with the window's
#                                                 desktop entry and icon, manual pages, copyright and
#                                                 changelog, and its run-time dependencies declared
# Release builds in build-release/ (Linux) and build-win-release/ (Windows, with the libzip that
# scripts/windows-deps.sh builds from Debian's source); each package is checked before it is kept.
# The Windows window needs the Qt for Windows of scripts/windows-qt.sh: where this machine has none
# yet, it is built first (once per machine, kept in its cache outside the clone), so that a release
# made from a fresh clone always holds brastokpas.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

die() { echo "package: $*" >&2; exit 1; }

if ! bash scripts/windows-qt.sh --where > /dev/null 2>&1; then
  echo "package: building the Qt for Windows that the window needs, once for this machine" \
    "(about half an hour on two cores, about 2½ minutes on fifteen; this machine has $jobs);" \
    "later releases reuse it"
  bash scripts/windows-qt.sh
fi

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASTOK_BUILD_TESTS=OFF -DBRASTOK_WINDOW=ON >/dev/null
cmake --build build-release --parallel "$jobs"

bash scripts/windows-release.sh build-win-release
[ -f build-win-release/src/brastokpas.exe ] || die "the Windows build has no brastokpas.exe"

bash scripts/make-packages.sh build-release build-win-release dist
zip=$(find dist -maxdepth 1 -name '*-win64.zip' -newer build-win-release/src/brastokpas.exe | head -n 1)
[ -n "$zip" ] || die "no Windows zip was made in dist/"
unzip -Z1 "$zip" | grep -Eq '(^|/)brastokpas\.exe$' || die "$zip holds no brastokpas.exe"
ls -l dist
