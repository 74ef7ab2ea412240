#!/usr/bin/env bash
# Runs .ci/run RUNS times (3 by default) in a row while every core is kept busy by a spinning
# shell, to show the suite does not depend on an idle machine. CORES (as taskset takes them,
# "0,1" for the two-core CI) keeps the suite on those cores; the spinners still take one core
# each of the whole machine, whatever cores this script itself was given. The spinners are
# started here and ended here, also when a run fails or the script is stopped.
# Usage: scripts/ci_under_load.sh [RUNS [CORES]]
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cores=${2:-}
spinners=()
stop() { [ ${#spinners[@]} -eq 0 ] || kill "${spinners[@]}" 2>/dev/null; }
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for c in $(seq 0 $(($(getconf _NPROCESSORS_ONLN) - 1))); do
  taskset -c "$c" sh -c 'while :; do :; done' &
  spinners+=($!)
done
run() { if [ -n "$cores" ]; then taskset -c "$cores" bash .ci/run; else bash .ci/run; fi; }
status=0
for i in $(seq "$runs"); do
  start=$SECONDS
  if run; then result=passed; else result=FAILED; status=1; fi
  echo "run $i of $runs under load: $result in $((SECONDS - start)) s"
done
exit $status
