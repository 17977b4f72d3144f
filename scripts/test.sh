#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests in three builds: every test in a
# plain build (build/); in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/) all but those labelled `tool` (Free Pascal compiles, dexdump's checks of the DEX
# fixtures) and `build` (the layer and install checks), which check no more memory than the plain
# build's; and in a build with ThreadSanitizer (build-tsan/, without the window, whose tests run on
# one thread) the programs labelled `threads`, the ones that start threads (labels: tests/CMakeLists.txt).
# The sanitizer options and the LeakSanitizer suppressions (tests/lsan.supp) are part of the tests'
# CTest settings, so a plain `ctest` in a sanitizer build runs the same way. Last, the command line
# and every test but the window's are cross-built for Windows with mingw-w64 (build-win/) and the
# tests run under Wine; the Windows command line's units are compared with the Linux build's, and
# its packages are made and checked. Where this machine has the Qt for Windows that
# scripts/windows-qt.sh builds, the window and its tests join the Windows build, and the Windows
# window is used under Wine and compared with the Linux window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

step() { echo "== $* (after $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

configure() {  # configure BUILD_DIR [CMAKE OPTIONS...] (a later -DCMAKE_BUILD_TYPE wins)
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRASTOK_BUILD_TESTS=ON "$@" >/dev/null
}

step "plain build"
configure build -DBRASTOK_WINDOW=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure -j2
bash scripts/window-stop-check.sh build

step "AddressSanitizer build"
configure build-asan -DBRASTOK_WINDOW=ON -DBRASTOK_SANITIZE=ON
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure -j2 -LE "tool|build"

step "ThreadSanitizer build"
# ThreadSanitizer's runtime cannot map its shadow memory beside a fully randomised address space on
# some kernels; setarch -R runs the tests with the layout fixed.
configure build-tsan -DBRASTOK_WINDOW=OFF -DBRASTOK_TSAN=ON
cmake --build build-tsan --parallel "$jobs" --target tests_with_threads
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j2 -L threads

# Windows: everything but the window, with libzip built from Debian's source package
# (scripts/windows-deps.sh, cached in build-win-deps/), cross-built with mingw-w64 (build-win/); the
# tests run under Wine in a prefix of the build folder (made once; Wine's own debug output is off),
# over the Java fixtures of build/.
step "Windows build"
bash scripts/windows-deps.sh
# The window joins the Windows build when this machine has the Qt for Windows that
# scripts/windows-qt.sh builds from Debian's source once (it takes longer than the rest of a run).
windows_window=false
if windows_qt=$(bash scripts/windows-qt.sh --where); then
  windows_window=true
  window_options=(-DBRASTOK_WINDOW=ON -DBRASTOK_WINDOWS_QT="$windows_qt")
else
  window_options=(-DBRASTOK_WINDOW=OFF -DBRASTOK_WINDOWS_QT=)
fi
configure build-win -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBRASTOK_CORE_ONLY=OFF "${window_options[@]}" -DBRASTOK_HOST_FIXTURES="$PWD/build/tests/fixtures"
cmake --build build-win --parallel "$jobs"
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i  # without the Mono and Gecko installers
  wineserver -w
fi
# One Wine server for all the test programs: two programs that start together without a running
# server were seen to fail at once, now and then.
wineserver -p
wine cmd /c exit >/dev/null 2>&1 || true  # the server is up once this has run
ctest --test-dir build-win --output-on-failure -j2

step "Windows comparisons and packages"
# The Windows command line gives the same units and log lines as the Linux build's for the same
# inputs, and stops cleanly on Ctrl+C.
bash scripts/compare-windows.sh build/src/brastokpas-cli build-win/src/brastokpas-cli.exe
bash scripts/windows-interrupt-check.sh build-win/src/brastokpas-cli.exe build/tests/fixtures/java.base.jar
# The Windows window, used under Wine as a user would, writes what the Linux window writes.
if $windows_window; then
  bash scripts/windows-window-check.sh build/src/brastokpas build-win/src/brastokpas.exe
fi
# The packages of these builds, checked as a user would meet them (scripts/package.sh makes the
# Release ones into dist/).
packages=$(mktemp -d)
bash scripts/make-packages.sh build build-win "$packages"
rm -rf "$packages"
wineserver -k || true
step "done"
