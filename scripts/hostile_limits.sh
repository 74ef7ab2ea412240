#!/usr/bin/env bash
# Reads each hostile file of tests/data/import/make_hostile_files.py, at full size, with the
# program itself under a 2 GB address space (prlimit --as), as a batch run would: no run may
# abort or be killed, each refused file ends with its refusal message and status 3, and each
# file read within its budget gets as far as the send (status 1: no machine listens). Its
# processor time (the program's and its converter's, user and system) and peak memory are
# printed, with the time on the clock; a file of up to 1 MB that took more than 5 s of processor
# time or more than 512 MB fails (the clock is only shown: a loaded machine stretches it), unless
# the generator lists it as "over", a known fault whose time is printed beside its line.
# A busy machine stretches processor time too (shared caches, page clearing): an ordinary 8 MB
# drawing is read first, and when it costs more than its 0.55 s on an idle machine of the kind
# the 5 s were measured on, the bound grows in proportion, never shrinks, and never passes 7.5 s:
# a busy machine may excuse half again, not a file that takes 10 s. So a file must stay within
# about nine times an ordinary drawing's cost, whatever else the machine is doing.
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
# Processor seconds in hundredths of the last run, from the two figures time prints with two
# decimals (0 when they are missing).
cpu_cs() {
  local kb user sys
  read -r kb user sys < <(tail -1 "$1" 2>/dev/null)
  [[ $user =~ ^[0-9]+\.[0-9][0-9]$ && $sys =~ ^[0-9]+\.[0-9][0-9]$ ]] || { echo 0; return; }
  echo $(( 10#${user//./} + 10#${sys//./} ))
}
# The ordinary drawing: 8 MB of plain 100-point polylines, read as the files below are; the least
# of three runs, so one slow moment does not loosen the bound.
python3 - "$out/ordinary.plt" <<'PY' || exit 1
import sys
rows, size, i = ["IN;SP1;"], 0, 0
while size < 8_000_000:
    x, y = (i % 40) * 1000, (i // 40) * 1000
    row = f"PU{x},{y};PD" + ",".join(f"{x + k * 7},{y + (k * 37) % 500}" for k in range(100)) + ";"
    rows.append(row); size += len(row); i += 1
open(sys.argv[1], "w").write("\n".join(rows))
PY
ordinary=0
for _ in 1 2 3; do
  QT_QPA_PLATFORM=offscreen VORN_HOME="$out/home" /usr/bin/time -f '%M %U %S' -o "$out/ordinary.kb" \
    "$vorn" /m /f "$out/ordinary.plt" /q >/dev/null 2>&1
  cs=$(cpu_cs "$out/ordinary.kb")
  if [ "$cs" -gt 0 ] && { [ "$ordinary" -eq 0 ] || [ "$cs" -lt "$ordinary" ]; }; then ordinary=$cs; fi
done
rm -f "$out/ordinary.plt"
[ "$ordinary" -gt 0 ] || { echo "hostile_limits: the ordinary drawing could not be timed" >&2; exit 1; }
bound=$(( ordinary > 55 ? ordinary * 500 / 55 : 500 ))
bound=$(( bound > 750 ? 750 : bound ))
printf 'an ordinary 8 MB drawing: %d.%02d s processor; bound for a file of up to 1 MB: %d.%02d s\n' \
  $((ordinary / 100)) $((ordinary % 100)) $((bound / 100)) $((bound % 100))
fail=0
while read -r name outcome; do
  if [ "$only" != "  " ] && [[ $only != *" $name "* ]]; then rm -f "$out/files/$name"; continue; fi
  log=$out/$name.log
  bytes=$(stat -c %s "$out/files/$name")
  # A small file over the time bound is read twice more and its least time counts: a moment of
  # load is not the file's cost.
  tries=1
  [ "$bytes" -le 1048576 ] && tries=3
  for try in $(seq "$tries"); do
    start=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen VORN_HOME="$out/home" /usr/bin/time -f '%M %U %S' -o "$out/$name.kb" \
      prlimit --as=2147483648 -- timeout -k 10 300 "$vorn" /m /f "$out/files/$name" /q >"$log" 2>&1
    status=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    read -r kb _ < <(tail -1 "$out/$name.kb" 2>/dev/null)
    [[ $kb =~ ^[0-9]+$ ]] || kb=0
    mb=$(( kb / 1024 ))
    this=$(cpu_cs "$out/$name.kb")
    if [ "$try" -eq 1 ] || [ "$this" -lt "$cs" ]; then cs=$this; fi
    [ "$cs" -gt "$bound" ] || break
  done
  want=1
  [ "$outcome" = read ] || [ "$outcome" = over ] || want=3
  problem=
  if [ "$status" -ne "$want" ]; then problem="status $status, expected $want"; fi
  if grep -q -e "bad_alloc" -e "terminate called" -e "Aborted" "$log"; then problem="aborted"; fi
  if [ "$outcome" = too_large ] && ! grep -q -e "file too large" -e "文件太大" "$log"; then
    problem="${problem:+$problem; }no \"file too large\""
  fi
  if [ "$bytes" -le 1048576 ] && [ "$mb" -gt 512 ]; then
    problem="${problem:+$problem; }$mb MB for a file of $bytes bytes"
  fi
  over=
  if [ "$outcome" = over ] && [ "$cs" -gt "$bound" ]; then
    over=" (over the bound: a known fault)"
  elif [ "$bytes" -le 1048576 ] && [ "$cs" -gt "$bound" ]; then
    problem="${problem:+$problem; }$((cs / 100)).$(printf %02d $((cs % 100))) s of processor time for a file of $bytes bytes"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name ($outcome): $problem"
    tail -5 "$log"
    fail=1
  else
    printf 'ok   %-22s %-9s status %d, %d.%02d s processor, %d MB, %d ms, %d bytes%s\n' "$name" "$outcome" "$status" \
      $((cs / 100)) $((cs % 100)) "$mb" "$ms" "$bytes" "$over"
  fi
  rm -f "$out/files/$name"
done <"$out/list"
exit $fail
