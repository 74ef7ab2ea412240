#!/usr/bin/env bash
# Sends one drawing as a whole unattended job: builds what is missing, prepares a demo program
# folder, starts the loopback machine, runs "vorn /m /f DRAWING /q", prints what the machine
# received, stops it and ends with vorn's exit status (0: the job went out).
# Usage: scripts/job.sh [drawing]     (default: samples/demo.plt)
# VORN, VORN_MACHINE_SIM and VORN_DEMO_FOLDER name ready programs (nothing is built then);
# VORN_JOB_IP chooses the loopback address (default 127.0.0.1).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
drawing=${1:-$root/samples/demo.plt}
[ -f "$drawing" ] || { echo "job.sh: no drawing $drawing" >&2; exit 2; }
drawing=$(cd "$(dirname "$drawing")" && pwd)/$(basename "$drawing")
ip=${VORN_JOB_IP:-127.0.0.1}

if [ -z "${VORN:-}" ] || [ -z "${VORN_MACHINE_SIM:-}" ] || [ -z "${VORN_DEMO_FOLDER:-}" ]; then
  (cd "$root" && bash scripts/setup.sh && cmake --preset job >/dev/null && cmake --build --preset job) || exit 1
  VORN=$root/build/job/src/vorn
  VORN_MACHINE_SIM=$root/build/job/tests/tools/vorn_machine_sim
  VORN_DEMO_FOLDER=$root/build/job/tests/tools/vorn_demo_folder
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-job.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
home=$work/home
"$VORN_DEMO_FOLDER" --home "$home" --ip "$ip" || exit 1

"$VORN_MACHINE_SIM" --ip "$ip" --print job >"$work/machine" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^machine on' "$work/machine" && break; sleep 0.1; done
if ! grep -q '^machine on' "$work/machine"; then
  cat "$work/machine" >&2
  kill "$sim_pid" 2>/dev/null
  exit 1
fi

echo "vorn /m /f $drawing /q"
# No display needed: without one the program runs offscreen.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen VORN_HOME="$home" \
  timeout 180 "$VORN" /m /f "$drawing" /q
status=$?

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
grep -v '^machine on' "$work/machine"
echo "vorn ended with status $status"
exit $status
