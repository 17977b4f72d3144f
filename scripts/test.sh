#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test three times: in a plain build
# (build/), in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and in a
# build with ThreadSanitizer (build-tsan/, without the window, whose tests run on one thread). The
# sanitizer options and the LeakSanitizer suppressions (tests/lsan.supp) are part of the tests'
# CTest settings, so a plain `ctest` in a sanitizer build runs the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

configure() {  # configure BUILD_DIR [CMAKE OPTIONS...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRASTOK_BUILD_TESTS=ON "$@" >/dev/null
}

configure build -DBRASTOK_WINDOW=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure -j2

configure build-asan -DBRASTOK_WINDOW=ON -DBRASTOK_SANITIZE=ON
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure -j2

# ThreadSanitizer's runtime cannot map its shadow memory beside a fully randomised address space on
# some kernels; setarch -R runs the tests with the layout fixed.
configure build-tsan -DBRASTOK_WINDOW=OFF -DBRASTOK_TSAN=ON
cmake --build build-tsan --parallel "$jobs"
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j2
