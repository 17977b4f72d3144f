#!/usr/bin/env bash
# Rebuilds samples/shapes.jar from the Java sources beside it (Java 8 class files, with debug tables
# so that parameter names come through), and samples/shapes.aar, the same classes packed the way an
# Android library comes: classes.jar, AndroidManifest.xml and an empty res/ folder (no libs/), and
# samples/shapes.apk, the same classes as an app carries them (classes.dex).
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

# samples/shapes.apk: the same classes as Android's compiled form, classes.dex in an app package, made
# by the DEX writer of the tests (Debian packages libsmali-java and libasm-java).
libs=/usr/share/java/dexlib2.jar:/usr/share/java/guava.jar:/usr/share/java/asm.jar:/usr/share/java/asm-tree.jar
javac -Xlint:none -cp "$libs" -d "$work/tool" ../tests/tools/JarToDex.java
mkdir -p "$work/apk"
java -cp "$work/tool:$libs" JarToDex --api 21 shapes.jar "$work/apk/classes.dex"
cp "$work/aar/AndroidManifest.xml" "$work/apk/"
rm -f shapes.apk
(cd "$work/apk" && jar --create --file "$OLDPWD/shapes.apk" --no-manifest --date 2000-01-01T00:00:00Z \
  AndroidManifest.xml classes.dex)
echo "wrote samples/shapes.apk"
