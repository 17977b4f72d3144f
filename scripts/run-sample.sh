#!/usr/bin/env bash
# Installs what the command line needs, builds it and converts the bundled sample archive
# samples/shapes.jar into out/sample (one merged unit), out/sample-single (one unit per class) and
# out/sample-classes (a merged unit of two chosen classes, one of them nested).
# The build folder build-cli/ holds the command line alone: no window, no tests, so neither Qt nor
# Java nor GoogleTest is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cli
cmake -S . -B build-cli -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRASTOK_WINDOW=OFF \
  -DBRASTOK_BUILD_TESTS=OFF >/dev/null
cmake --build build-cli --target brastokpas-cli
mkdir -p out/sample out/sample-single out/sample-classes
# An empty settings file keeps the sample independent of the brastokpas.ini beside the build (the
# default one, or one that the window or a user has changed since).
settings=$(mktemp)
trap 'rm -f "$settings"' EXIT
build-cli/src/brastokpas-cli --settings "$settings" samples/shapes.jar out/sample
build-cli/src/brastokpas-cli --settings "$settings" --set MultiMode=0 samples/shapes.jar out/sample-single
build-cli/src/brastokpas-cli --settings "$settings" --classes com.example.shapes.Circle \
  --classes 'com.example.shapes.Polygon$Builder' samples/shapes.jar out/sample-classes
echo
echo "Wrote:"
ls -l out/sample/*.pas out/sample-single/*.pas out/sample-classes/*.pas
echo
echo "The classes that out/sample-classes declares:"
grep ' = interface; //' out/sample-classes/*.pas
