#!/usr/bin/env bash
# Cross-builds the command line for 64-bit Windows (Release, linked statically) into BUILD_DIR, with
# the libzip that scripts/windows-deps.sh builds from Debian's source:
#   bash scripts/windows-cli.sh [BUILD_DIR]      (default: build-win-cli)
# The program is BUILD_DIR/src/brastokpas-cli.exe, its settings file beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win-cli}
bash scripts/windows-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBRASTOK_BUILD_TESTS=OFF -DBRASTOK_WINDOW=OFF > /dev/null
cmake --build "$build" --parallel "$(nproc)" --target brastokpas-cli
