#!/usr/bin/env bash
# Installs what is missing, builds the command line and converts the bundled sample archive
# samples/shapes.jar into out/sample (one merged unit) and out/sample-single (one unit per class).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target brastokpas-cli
mkdir -p out/sample out/sample-single
# An empty settings file keeps the sample independent of a brastokpas.ini left beside the build.
settings=$(mktemp)
trap 'rm -f "$settings"' EXIT
build/src/brastokpas-cli --settings "$settings" samples/shapes.jar out/sample
build/src/brastokpas-cli --settings "$settings" --set MultiMode=0 samples/shapes.jar out/sample-single
echo
echo "Wrote:"
ls -l out/sample/*.pas out/sample-single/*.pas
