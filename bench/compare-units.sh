#!/usr/bin/env bash
# Checks that two builds of brastokpas-cli write the same units and the same log lines, for example
# the build before a refactoring and the build after it:
#   bash bench/compare-units.sh OLD_CLI NEW_CLI [JAR...]
# Without JAR arguments it uses the java.base jar the build makes (build/tests/fixtures/java.base.jar,
# or the path in $JAVA_BASE_JAR; skipped with a message when missing) and the Debian jars
# /usr/share/java/guava.jar, commons-lang3.jar and kotlin-stdlib.jar (packages libguava-java,
# libcommons-lang3-java, kotlin), each skipped with a message when missing.
#
# Every jar is converted in merged mode (the default) and in single mode (--set MultiMode=0), each
# with three option sets — the defaults, every option of [Common] on, every one off — each with the
# log in Chinese and in English (--lang; COMPARE_LANGS="zh" for one), and each of those twice: with an empty settings file and with one that holds a [UsesChangeList] and a
# [JavaClassNameChangeList] whose entries hit these jars. The second settings file must change the
# output of NEW_CLI; a configuration where it does not counts as a failure, since the comparison
# would then not cover the change lists. OLD_CLI and NEW_CLI run back to back with the same command
# line and the same output folder (moved aside after each run).
#
# Two things differ from run to run and are masked before comparing: the interface GUIDs
# (  ['{24099473-E942-46E6-AEC9-B238FFB5F6D6}']) and the generation time in the banner
# (//  生成时间：...). After that, the file lists and every file must be equal byte for byte (no
# line-end normalising: units are UTF-8 with a BOM and CR LF), and so must standard output (the
# log), standard error (without its closing summary line, which holds the run's time) and the exit status. One line per configuration says "same" or "DIFFERENT",
# with the number of unit files and their bytes after masking; a difference shows the first lines
# of its diff. Exit status: 0 when everything matched, 1 when anything differed, 2 on bad arguments.
# Over the four default jars (96 configurations, 192 runs) it took 44 s on a 15-core machine.
set -euo pipefail

usage() { echo "usage: bash bench/compare-units.sh OLD_CLI NEW_CLI [JAR...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
old_cli=$1
new_cli=$2
shift 2
for cli in "$old_cli" "$new_cli"; do
  if [ ! -f "$cli" ] || [ ! -x "$cli" ]; then echo "not an executable file: $cli" >&2; exit 2; fi
done

root=$(cd "$(dirname "$0")/.." && pwd)
jars=()
if [ $# -gt 0 ]; then
  for jar in "$@"; do
    [ -f "$jar" ] || { echo "no such jar: $jar" >&2; exit 2; }
    jars+=("$jar")
  done
else
  java_base=${JAVA_BASE_JAR:-$root/build/tests/fixtures/java.base.jar}
  if [ -f "$java_base" ]; then
    jars+=("$java_base")
  else
    echo "skipped: no java.base jar at $java_base (build it with bash scripts/test.sh, or set JAVA_BASE_JAR)"
  fi
  for jar in /usr/share/java/guava.jar /usr/share/java/commons-lang3.jar /usr/share/java/kotlin-stdlib.jar; do
    if [ -f "$jar" ]; then
      jars+=("$jar")
    else
      echo "skipped: $jar is missing (Debian packages libguava-java, libcommons-lang3-java, kotlin)"
    fi
  done
fi
[ ${#jars[@]} -gt 0 ] || { echo "no jar to compare" >&2; exit 2; }

# Work in memory where possible: on disk, deleting a single-mode output folder that sed -i has
# rewritten took about 20 s here, longer than the runs themselves.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT

# The two settings files. The uses entries map packages these jars refer to (java.nio and java.math
# from all of them, guava's and kotlin's own packages), the longer java.nio prefix before the
# shorter one; the class names occur in every jar, as parameter, result or ancestor types.
: > "$work/empty.ini"
cat > "$work/lists.ini" <<'EOF'
[UsesChangeList]
java.nio.charset.=Androidapi.JNI.Charset
java.nio.=Androidapi.JNI.Nio
java.math.=Androidapi.JNI.MathTypes
com.google.common.=Androidapi.JNI.Guava
kotlin.=Androidapi.JNI.Kotlin

[JavaClassNameChangeList]
JString=JMyString
JList=JMyList
JObject=JMyObject
JMap_Entry=JMyMapEntry
EOF

# The log's languages: both by default; COMPARE_LANGS="zh" (or "en") for one.
read -r -a langs <<< "${COMPARE_LANGS:-zh en}"

keys=(IsGetNoAccessForClass IsGetNoAccess IsAutoDefineANDROID IsJavaInstanceJI IsAutoAddRegisterTypes
      IsAutoAddTypeSignatures IsUsesSuperClass RenameDuplicateClassNameTo_NNN)
all_on=()
all_off=()
for key in "${keys[@]}"; do
  all_on+=(--set "$key=1")
  all_off+=(--set "$key=0")
done

# Runs one binary into $work/out and moves the results to $work/$1/$2 (out, stdout, stderr, status),
# so that both binaries see the very same command line.
run() {
  local dest=$work/$1/$2 cli=$3; shift 3
  rm -rf "$dest" "$work/out"
  mkdir -p "$dest" "$work/out"
  local status=0
  "$cli" "$@" "$work/out" > "$dest/stdout" 2> "$dest/stderr.all" || status=$?
  # The closing summary holds the time the run took, and builds before it had none: left out.
  grep -v -e '^小结' -e '^Summary' "$dest/stderr.all" > "$dest/stderr" || true
  rm -f "$dest/stderr.all"
  echo "$status" > "$dest/status"
  mv "$work/out" "$dest/out"
}

# Replaces the GUIDs and the generation time in every written file, keeping the CR of each line.
mask() { bash "$root/scripts/mask-units.sh" "$@"; }

listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# Prints the first lines of a diff; diff's own status (and head closing the pipe) are no failure.
show_diff() { { diff "$@" | head -n 12 | sed 's/^/      /'; } || true; }

# Compares $work/$1/old with $work/$1/new (called in a subshell); prints what differs and returns
# 1 when anything does.
compare() {
  cd "$work/$1" || return 1    # for shorter paths in the diffs
  local a=old b=new same=0
  if [ "$(cat "$a/status")" != "$(cat "$b/status")" ]; then
    echo "    exit status: old $(cat "$a/status"), new $(cat "$b/status")"
    same=1
  fi
  if ! cmp -s <(listing "$a/out") <(listing "$b/out"); then
    echo "    written files differ (old <, new >):"
    show_diff <(listing "$a/out") <(listing "$b/out")
    same=1
  elif ! diff -r -q "$a/out" "$b/out" > /dev/null; then
    echo "    file contents differ:"
    show_diff -r "$a/out" "$b/out"
    same=1
  fi
  local stream
  for stream in stdout stderr; do
    if ! cmp -s "$a/$stream" "$b/$stream"; then
      echo "    $stream differs:"
      show_diff "$a/$stream" "$b/$stream"
      same=1
    fi
  done
  return "$same"
}

configs=0
different=0
no_effect=0
total_files=0
total_bytes=0
total_log_bytes=0
for jar in "${jars[@]}"; do
  for mode in merged single; do
    mode_args=()
    if [ "$mode" = single ]; then mode_args=(--set MultiMode=0); fi
    for options in defaults all-on all-off; do
      option_args=()
      case $options in
        all-on) option_args=("${all_on[@]}") ;;
        all-off) option_args=("${all_off[@]}") ;;
      esac
      for lang in "${langs[@]}"; do
      for lists in empty lists; do
        args=(--settings "$work/$lists.ini" --lang "$lang" ${mode_args[@]+"${mode_args[@]}"}
              ${option_args[@]+"${option_args[@]}"} "$jar")
        start=$SECONDS
        run "$lists" old "$old_cli" "${args[@]}"
        run "$lists" new "$new_cli" "${args[@]}"
        mask "$work/$lists/old/out" "$work/$lists/new/out"
        files=$(find "$work/$lists/new/out" -type f | wc -l)
        bytes=$(find "$work/$lists/new/out" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }')
        log_bytes=$(stat -c %s "$work/$lists/new/stdout")
        configs=$((configs + 1))
        total_files=$((total_files + files))
        total_bytes=$((total_bytes + bytes))
        total_log_bytes=$((total_log_bytes + log_bytes))
        report=$(compare "$lists") && verdict=same || verdict=DIFFERENT
        [ "$verdict" = same ] || different=$((different + 1))
        printf '%-22s %-6s %-8s %-2s %-11s %-9s %5d units %10d bytes, log %7d bytes, exit %s, %3d s\n' \
          "$(basename "$jar")" "$mode" "$options" "$lang" "$lists.ini" "$verdict" "$files" "$bytes" \
          "$log_bytes" "$(cat "$work/$lists/new/status")" $((SECONDS - start))
        [ -z "$report" ] || echo "$report"
      done
      # The change lists must show in the output, or the runs above did not exercise them.
      if diff -r -q "$work/empty/new/out" "$work/lists/new/out" > /dev/null; then
        echo "    FAILED: the change lists did not change the units of $(basename "$jar")" \
          "$mode $options (new build)"
        no_effect=$((no_effect + 1))
      fi
      done
    done
  done
done

echo
echo "$configs configurations over ${#jars[@]} jar(s) ($((configs * 2)) runs, $SECONDS s):" \
  "$((configs - different)) same, $different DIFFERENT;" \
  "$total_files unit files, $total_bytes bytes of units and $total_log_bytes bytes of logs per side compared"
if [ "$no_effect" -gt 0 ]; then
  echo "the change lists had no effect in $no_effect of $((configs / 2)) configurations"
fi
[ "$different" -eq 0 ] && [ "$no_effect" -eq 0 ]
