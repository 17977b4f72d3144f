#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test twice: in a plain build (build/)
# and in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/). The sanitizer
# options and the LeakSanitizer suppressions (tests/lsan.supp) are part of the tests' CTest settings,
# so a plain `ctest` in build-asan/ runs the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure -j2

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRASTOK_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure -j2
