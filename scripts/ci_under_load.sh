#!/usr/bin/env bash
# Runs .ci/run RUNS times (3 by default) in a row while every core is kept busy by a spinning
# shell, to show the suite does not depend on an idle machine. The spinners are started here
# and ended here, also when a run fails or the script is stopped.
# Usage: scripts/ci_under_load.sh [RUNS]
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
spinners=()
stop() { [ ${#spinners[@]} -eq 0 ] || kill "${spinners[@]}" 2>/dev/null; }
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  spinners+=($!)
done
status=0
for i in $(seq "$runs"); do
  start=$SECONDS
  if bash .ci/run; then result=passed; else result=FAILED; status=1; fi
  echo "run $i of $runs under load: $result in $((SECONDS - start)) s"
done
exit $status
