#!/usr/bin/env bash
# Rebuilds samples/shapes.jar from the Java sources beside it (Java 8 class files, with debug tables
# so that parameter names come through).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
javac --release 8 -g -nowarn -d "$work" src/com/example/shapes/*.java
(cd "$work" && jar --create --file "$OLDPWD/shapes.jar" --no-manifest $(find . -name '*.class' | sort))
echo "wrote samples/shapes.jar"
