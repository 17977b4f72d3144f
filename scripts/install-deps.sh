#!/usr/bin/env bash
# Puts every Debian package that building, testing and running Brastok Pas needs onto this machine.
# Idempotent: packages already installed are left alone, and nothing is printed when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev googletest libbenchmark-dev
  libsimpleini-dev
  libzip-dev zlib1g-dev unzip zip
  openjdk-17-jdk-headless
  fp-compiler
  libcommons-lang3-java libguava-java libkotlinx-coroutines-java kotlin
  python3 time bc
  qt6-base-dev fonts-noto-cjk fonts-wine
  xvfb xauth imagemagick
)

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
