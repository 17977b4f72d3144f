#!/usr/bin/env bash
# Rebuilds samples/shapes.jar from the Java sources beside it (Java 8 class files, with debug tables
# so that parameter names come through), and samples/shapes.aar, the same classes packed the way an
# Android library comes: classes.jar, AndroidManifest.xml and an empty res/ folder (no libs/).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
javac --release 8 -g -nowarn -d "$work/classes" src/com/example/shapes/*.java
(cd "$work/classes" && jar --create --file "$OLDPWD/shapes.jar" --no-manifest $(find . -name '*.class' | sort))
echo "wrote samples/shapes.jar"

mkdir -p "$work/aar/res"
cp shapes.jar "$work/aar/classes.jar"
cat > "$work/aar/AndroidManifest.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="com.example.shapes" />
XML
rm -f shapes.aar
(cd "$work/aar" && jar --create --file "$OLDPWD/shapes.aar" --no-manifest AndroidManifest.xml classes.jar res)
echo "wrote samples/shapes.aar"
