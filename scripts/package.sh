#!/usr/bin/env bash
# Makes the packages to hand out into dist/, from a clean clone (installing what it needs):
#   dist/brastokpas-<version>-win64.zip           the Windows command line (and the window, where this
#                                                 machine has the Qt of scripts/windows-qt.sh), its
#                                                 settings file, a README
#   dist/brastokpas-<version>-linux-x86_64.tar.gz both Linux programs, their data (the settings file,
#                                                 the RTL inventory) in share/brastokpas/
#   dist/brastokpas_<version>_amd64.deb           the same by the file-system layout, with the window's
#                                                 desktop entry and icon, manual pages, copyright and
#                                                 changelog, and its run-time dependencies declared
# Release builds in build-release/ (Linux) and build-win-release/ (Windows, with the libzip that
# scripts/windows-deps.sh builds from Debian's source); each package is checked before it is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASTOK_BUILD_TESTS=OFF -DBRASTOK_WINDOW=ON >/dev/null
cmake --build build-release --parallel "$jobs"

bash scripts/windows-release.sh build-win-release

bash scripts/make-packages.sh build-release build-win-release dist
ls -l dist
