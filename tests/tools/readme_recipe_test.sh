#!/usr/bin/env bash
# Runs the recipe of docs/developer.md for trying the machine link by hand, as written there:
# the loopback machine writes the settings of a program folder, vorn started on that folder
# reaches it over TCP, and the machine prints the board reads and status queries that arrive.
# Usage: readme_recipe_test.sh VORN_MACHINE_SIM VORN
set -u
sim=$1
vorn=$2
home=$(mktemp -d "${TMPDIR:-/tmp}/vorn-sim.XXXXXX") || exit 1
logs=$(mktemp -d "${TMPDIR:-/tmp}/vorn-sim-logs.XXXXXX") || exit 1

"$sim" --ip 127.0.0.1 --heads 2 --home "$home" >"$logs/sim" 2>&1 &
sim_pid=$!
# The ceilings (two minutes each) only end a run that fails: a loaded machine starts slowly.
for _ in $(seq 1200); do grep -q '^machine on' "$logs/sim" && break; kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done

VORN_HOME="$home" "$vorn" >"$logs/vorn" 2>&1 &
vorn_pid=$!

# The first poll reads the board date and number, then asks head 1 for its status.
status=1
for _ in $(seq 1200); do
  if grep -q '"greg(121)"' "$logs/sim" && grep -q '"que1(7)"' "$logs/sim" && grep -q '"que2(7)"' "$logs/sim"; then
    status=0
    break
  fi
  kill -0 "$vorn_pid" 2>/dev/null && kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done

stop() {
  kill "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
stop "$vorn_pid"
stop "$sim_pid"
if [ $status -ne 0 ] || grep -q 'bind error' "$logs/vorn"; then
  echo "--- machine"; cat "$logs/sim"; echo "--- vorn"; cat "$logs/vorn"
  status=1
fi
rm -rf "$home" "$logs"
exit $status
