#!/usr/bin/env bash
# Puts the Debian packages that Brastok Pas needs onto this machine.
#   bash scripts/install-deps.sh        everything: the window, the tests, the benchmarks, the cross
#                                       build for Windows and Wine to run its tests
#   bash scripts/install-deps.sh cli    only what building and running the command line needs
# Idempotent: packages already installed are left alone, and nothing is printed when all are there.
set -euo pipefail

cli_packages=(
  build-essential cmake ninja-build pkg-config
  libsimpleini-dev
  libzip-dev zlib1g-dev
)
all_packages=(
  "${cli_packages[@]}"
  libgtest-dev googletest libbenchmark-dev
  unzip zip
  openjdk-17-jdk-headless
  fp-compiler
  libcommons-lang3-java libguava-java libkotlinx-coroutines-java kotlin libjsr305-java
  libgoogle-gson-java libjackson2-databind-java libokhttp-java
  libcommons-io-java libcommons-text-java libcommons-collections3-java libjsoup-java
  libokhttp-java libokio-java libguice-java libprotobuf-java libjoda-time-java
  libsmali-java libasm-java dexdump
  python3 time bc
  qt6-base-dev qt6-tools-dev qt6-l10n-tools fonts-noto-cjk fonts-wine
  xvfb xauth imagemagick librsvg2-bin xdotool
  help2man lintian
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
)

case "${1:-all}" in
  cli) packages=("${cli_packages[@]}") ;;
  all) packages=("${all_packages[@]}") ;;
  *) echo "usage: $0 [cli|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
