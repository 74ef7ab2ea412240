#!/usr/bin/env bash
# Runs every benchmark program of bench/ once in its short mode, each with a program folder of
# its own, so that a benchmark that no longer builds, crashes, reports an error or prints a broken
# bound ("bound NAME: ... BROKEN", bench/bound.h) fails the run, as does a timing bound ("timing
# bound NAME: ... BROKEN") broken in each of three runs; then scripts/beside_anchors.sh in its
# short mode, with the programs of the same build.
# Usage: scripts/bench_short.sh [BUILD_BENCH_DIR]   (default build/job/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/job/bench}
status=0
# The timing bounds broken in a run's output ("timing bound NAME: ... BROKEN"), one name a line.
broken_timings() {
  grep -a "^timing bound [^:]*: .* BROKEN$" "$1" | sed 's/^timing bound \([^:]*\):.*/\1/' | sort -u || true
}
# One short run of a program into $2; fails on a crash, an error or a broken bound of memory,
# counts or outputs ("bound NAME: ... BROKEN"), which hold however loaded the machine.
run_short() {
  local prog=$1 out=$2 home
  # A program folder of its own, as every test has: settings left in the user's folder by an
  # earlier run (paging, another work area) must not change what a benchmark measures.
  home=$(mktemp -d)
  local ok=0
  if ! VORN_HOME="$home" VORN_BENCH_SHORT=1 "$prog" --benchmark_min_time=0.01 >"$out" 2>&1; then
    cat "$out" >&2
    echo "bench: $name failed" >&2
    ok=1
  elif grep -q "ERROR OCCURRED" "$out"; then
    # A case that skips with an error still exits 0.
    cat "$out" >&2
    echo "bench: $name reported an error" >&2
    ok=1
  elif grep -aq "^bound [^:]*: .* BROKEN$" "$out"; then
    grep -a "^bound [^:]*: .* BROKEN$" "$out" >&2
    echo "bench: $name broke a bound" >&2
    ok=1
  fi
  rm -rf "$home"
  return $ok
}
# A timing bound sets a time against its anchor timed in turns in the same run, with room for
# the run's own spread; a moment of load on a shared machine can still break it once. A program
# that breaks one runs again, up to twice more, and fails only on a bound broken in every run.
timing_runs=3
for src in bench/*.cpp; do
  name=$(basename "$src" .cpp)
  prog="$dir/$name"
  if [ ! -x "$prog" ]; then
    echo "bench: $name was not built ($prog)" >&2
    status=1
    continue
  fi
  out=$(mktemp)
  start=$(date +%s%N)
  if ! run_short "$prog" "$out"; then
    status=1
    rm -f "$out"
    continue
  fi
  broken=$(broken_timings "$out")
  runs=1
  while [ -n "$broken" ] && [ $runs -lt $timing_runs ]; do
    echo "bench: $name broke a timing bound ($(echo $broken)); running it again" >&2
    if ! run_short "$prog" "$out"; then
      broken=
      runs=0
      break
    fi
    broken=$(comm -12 <(echo "$broken") <(broken_timings "$out"))
    runs=$((runs + 1))
  done
  if [ $runs -eq 0 ]; then
    status=1
  elif [ -n "$broken" ]; then
    grep -a "^timing bound [^:]*: .* BROKEN$" "$out" >&2
    echo "bench: $name broke a timing bound in each of $timing_runs runs" >&2
    status=1
  else
    printf 'bench: %-24s ok (%d ms)\n' "$name" $(( ($(date +%s%N) - start) / 1000000 ))
  fi
  rm -f "$out"
done
out=$(mktemp)
if ! bash scripts/beside_anchors.sh --short "$dir/.." >"$out" 2>&1; then
  cat "$out" >&2
  echo "bench: beside_anchors.sh --short failed" >&2
  status=1
else
  echo "bench: beside_anchors.sh --short ok"
fi
rm -f "$out"
exit $status
