#!/usr/bin/env bash
# Cross-builds the programs for 64-bit Windows (Release, linked statically, tests off) into
# BUILD_DIR, with the libzip that scripts/windows-deps.sh builds from Debian's source: the command
# line always, and the window when this machine has the Qt for Windows of scripts/windows-qt.sh
# (one line says so when it has not).
#   bash scripts/windows-release.sh [BUILD_DIR]      (default: build-win-release)
# The programs are BUILD_DIR/src/brastokpas-cli.exe and brastokpas.exe, the settings file beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win-release}
bash scripts/windows-deps.sh
if windows_qt=$(bash scripts/windows-qt.sh --where); then
  window_options=(-DBRASTOK_WINDOW=ON -DBRASTOK_WINDOWS_QT="$windows_qt")
  targets=(brastokpas-cli brastokpas)
else
  window_options=(-DBRASTOK_WINDOW=OFF -DBRASTOK_WINDOWS_QT=)
  targets=(brastokpas-cli)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBRASTOK_BUILD_TESTS=OFF "${window_options[@]}" > /dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
