#!/usr/bin/env bash
# Reads each hostile file of tests/data/import/make_hostile_files.py, at full size, with the
# program itself under a 2 GB address space (prlimit --as), as a batch run would: no run may
# abort or be killed, each refused file ends with its refusal message and status 3, and each
# file read within its budget gets as far as the send (status 1: no machine listens). Its
# processor time (the program's and its converter's, user and system) and peak memory are
# printed, with the time on the clock; a file of up to 1 MB that took more than 5 s of processor
# time or more than 512 MB fails (the clock is only shown: a loaded machine stretches it).
# The sanitizer build cannot run here (its shadow memory alone is past the limit): give it the
# build folder of a build without sanitizers, the job preset's.
# Usage: scripts/hostile_limits.sh [BUILD_DIR [NAME...]]   (default build/job: src/vorn and
#        tests/tools/vorn_demo_folder; the NAMEs, when given, are the only files read)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/job}
shift $(( $# > 0 ? 1 : 0 ))
only=" $* "
vorn=$build/src/vorn
demo=$build/tests/tools/vorn_demo_folder
for p in "$vorn" "$demo" /usr/bin/time; do
  [ -x "$p" ] || { echo "hostile_limits: $p is missing (scripts/setup.sh installs time)" >&2; exit 1; }
done
out=$(mktemp -d "${TMPDIR:-/tmp}/vorn-hostile.XXXXXX") || exit 1
trap 'rm -rf "$out"' EXIT
python3 tests/data/import/make_hostile_files.py "$out/files" >"$out/list" || exit 1
# A program folder whose machine is an address where nothing listens.
"$demo" --home "$out/home" --ip 127.0.25.9 >/dev/null || exit 1
fail=0
while read -r name outcome; do
  if [ "$only" != "  " ] && [[ $only != *" $name "* ]]; then rm -f "$out/files/$name"; continue; fi
  log=$out/$name.log
  start=$(date +%s%N)
  bytes=$(stat -c %s "$out/files/$name")
  QT_QPA_PLATFORM=offscreen VORN_HOME="$out/home" /usr/bin/time -f '%M %U %S' -o "$out/$name.kb" \
    prlimit --as=2147483648 -- timeout -k 10 300 "$vorn" /m /f "$out/files/$name" /q >"$log" 2>&1
  status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  read -r kb user sys < <(tail -1 "$out/$name.kb" 2>/dev/null)
  [[ $kb =~ ^[0-9]+$ ]] || kb=0
  mb=$(( kb / 1024 ))
  # Processor seconds in hundredths, from the two figures time prints with two decimals.
  cs=0
  [[ $user =~ ^[0-9]+\.[0-9][0-9]$ && $sys =~ ^[0-9]+\.[0-9][0-9]$ ]] && cs=$(( 10#${user//./} + 10#${sys//./} ))
  want=1
  [ "$outcome" = read ] || want=3
  problem=
  if [ "$status" -ne "$want" ]; then problem="status $status, expected $want"; fi
  if grep -q -e "bad_alloc" -e "terminate called" -e "Aborted" "$log"; then problem="aborted"; fi
  if [ "$outcome" = too_large ] && ! grep -q -e "file too large" -e "文件太大" "$log"; then
    problem="${problem:+$problem; }no \"file too large\""
  fi
  if [ "$bytes" -le 1048576 ] && [ "$mb" -gt 512 ]; then
    problem="${problem:+$problem; }$mb MB for a file of $bytes bytes"
  fi
  if [ "$bytes" -le 1048576 ] && [ "$cs" -gt 500 ]; then
    problem="${problem:+$problem; }$((cs / 100)).$(printf %02d $((cs % 100))) s of processor time for a file of $bytes bytes"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name ($outcome): $problem"
    tail -5 "$log"
    fail=1
  else
    printf 'ok   %-22s %-9s status %d, %d.%02d s processor, %d MB, %d ms, %d bytes\n' "$name" "$outcome" "$status" \
      $((cs / 100)) $((cs % 100)) "$mb" "$ms" "$bytes"
  fi
  rm -f "$out/files/$name"
done <"$out/list"
exit $fail
