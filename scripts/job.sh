#!/usr/bin/env bash
# Sends one drawing as a whole unattended job: builds what is missing, prepares a demo program
# folder, starts the loopback machine, runs "vorn /m /f DRAWING /q", prints what the machine
# received, stops it and ends with vorn's exit status (0 sent, 1 the send failed, 3 the drawing
# could not be read or held nothing to send, 4 sent in part, 130/143 stopped; the README's
# table of exit statuses). Its own: 2 no such drawing; 1 the set-up, the build, the demo folder
# or the loopback machine failed; 124 vorn passed the time limit; 141 its output pipe closed.
# Usage: scripts/job.sh [drawing]     (default: samples/demo.plt)
# VORN, VORN_MACHINE_SIM and VORN_DEMO_FOLDER, all three set, name ready programs (nothing is
# installed or built then); VORN_JOB_IP chooses the loopback address (default 127.0.0.1);
# VORN_JOB_LIMIT the seconds the run may take (default 180).
# Ctrl-C (or SIGTERM) is passed on to vorn, which stops without sending more; whichever way
# the script ends (a signal, a closed pipe, a limit), the machine and vorn end with it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
drawing=${1:-$root/samples/demo.plt}
[ -f "$drawing" ] || { echo "job.sh: no drawing $drawing" >&2; exit 2; }
drawing=$(cd "$(dirname "$drawing")" && pwd)/$(basename "$drawing")
ip=${VORN_JOB_IP:-127.0.0.1}
limit=${VORN_JOB_LIMIT:-180}

if [ -z "${VORN:-}" ] || [ -z "${VORN_MACHINE_SIM:-}" ] || [ -z "${VORN_DEMO_FOLDER:-}" ]; then
  # A second run starts its job within about a second: the package check is one query, a
  # configured build is not configured again (ninja re-runs CMake itself when a CMakeLists
  # changed; the presets file is checked here) and a built one builds nothing.
  (cd "$root" && bash scripts/setup.sh &&
     { [ build/job/build.ninja -nt CMakePresets.json ] || cmake --preset job >/dev/null; } &&
     cmake --build --preset job) || exit 1
  VORN=$root/build/job/src/vorn
  VORN_MACHINE_SIM=$root/build/job/tests/tools/vorn_machine_sim
  VORN_DEMO_FOLDER=$root/build/job/tests/tools/vorn_demo_folder
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-job.XXXXXX") || exit 1
sim_pid=
vorn_pid=
cleanup() {
  [ -n "$vorn_pid" ] && kill -TERM "$vorn_pid" 2>/dev/null && wait "$vorn_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A reader that went away (job.sh ... | head -1) ends the script, and the trap the machine.
trap 'exit 141' PIPE
trap 'exit 129' HUP
home=$work/home
"$VORN_DEMO_FOLDER" --home "$home" --ip "$ip" || exit 1

: >"$work/machine"
"$VORN_MACHINE_SIM" --ip "$ip" --print job >"$work/machine" 2>&1 &
sim_pid=$!
# Within two minutes (a loaded machine starts it slowly), unless it ended before.
for _ in $(seq 1200); do
  grep -q '^machine on' "$work/machine" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^machine on' "$work/machine"; then
  cat "$work/machine" >&2
  exit 1
fi

echo "vorn /m /f $drawing /q"
# No display needed: without one the program runs offscreen. timeout runs vorn in a process
# group of its own, away from the terminal's Ctrl-C: the traps below pass the signal on, and
# timeout hands it to vorn.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen VORN_HOME="$home" \
  timeout -k 10 "$limit" "$VORN" /m /f "$drawing" /q &
vorn_pid=$!
trap 'kill -INT "$vorn_pid" 2>/dev/null' INT
trap 'kill -TERM "$vorn_pid" 2>/dev/null' TERM
# wait returns early when a trapped signal arrives; the run's own status comes once it ended.
while :; do
  wait "$vorn_pid"
  status=$?
  kill -0 "$vorn_pid" 2>/dev/null || break
done
vorn_pid=
[ "$status" -eq 124 ] && echo "job.sh: vorn did not end within $limit s" >&2

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
sim_pid=
grep -v '^machine on' "$work/machine"
echo "vorn ended with status $status"
exit $status
