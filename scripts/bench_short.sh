#!/usr/bin/env bash
# Runs every benchmark program of bench/ once in its short mode, each with a program folder of
# its own, so that a benchmark that no longer builds, crashes, reports an error or prints a broken
# bound ("bound NAME: ... BROKEN", bench/bound.h) fails the run; then scripts/beside_anchors.sh
# in its short mode, with the programs of the same build.
# Usage: scripts/bench_short.sh [BUILD_BENCH_DIR]   (default build/job/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/job/bench}
status=0
for src in bench/*.cpp; do
  name=$(basename "$src" .cpp)
  prog="$dir/$name"
  if [ ! -x "$prog" ]; then
    echo "bench: $name was not built ($prog)" >&2
    status=1
    continue
  fi
  out=$(mktemp)
  # A program folder of its own, as every test has: settings left in the user's folder by an
  # earlier run (paging, another work area) must not change what a benchmark measures.
  home=$(mktemp -d)
  start=$(date +%s%N)
  if ! VORN_HOME="$home" VORN_BENCH_SHORT=1 "$prog" --benchmark_min_time=0.01 >"$out" 2>&1; then
    cat "$out" >&2
    echo "bench: $name failed" >&2
    status=1
  elif grep -q "ERROR OCCURRED" "$out"; then
    # A case that skips with an error still exits 0.
    cat "$out" >&2
    echo "bench: $name reported an error" >&2
    status=1
  elif grep -aq "bound [^:]*: .* BROKEN$" "$out"; then
    grep -a "bound [^:]*: .* BROKEN$" "$out" >&2
    echo "bench: $name broke a bound" >&2
    status=1
  else
    printf 'bench: %-24s ok (%d ms)\n' "$name" $(( ($(date +%s%N) - start) / 1000000 ))
  fi
  rm -rf "$out" "$home"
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
