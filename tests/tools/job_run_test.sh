#!/usr/bin/env bash
# Runs the README's main command, scripts/job.sh, on both shipped samples with the programs of
# this build, and checks what the loopback machine received, the exit status and the language
# the demo folder takes from the locale; then a run without a machine, and one whose drawing
# cannot be opened, must end non-zero, and one without automatic sending zero; and job.sh stopped by Ctrl-C, by its time limit or cut
# short by a closed pipe leaves no process behind.
# Usage: job_run_test.sh SOURCE_DIR VORN VORN_MACHINE_SIM VORN_DEMO_FOLDER
set -u
src=$1
export VORN=$2 VORN_MACHINE_SIM=$3 VORN_DEMO_FOLDER=$4
export VORN_JOB_IP=127.0.25.1  # apart from the other loopback tests
out=$(mktemp -d "${TMPDIR:-/tmp}/vorn-jobtest.XXXXXX") || exit 1
trap 'rm -rf "$out"' EXIT
# The operator's own settings in the default program folder (a shifted origin among them) must
# not reach the demo folder.
export HOME=$out/user
mkdir -p "$HOME/.local/share/vorn"
cp "$src/tests/data/tools/user_xparam.dat" "$HOME/.local/share/vorn/xparam.dat"
fail=0

check() {  # name, file with the output, expected status, status, expected lines file
  if [ "$4" -ne "$3" ]; then
    echo "FAIL $1: status $4, expected $3"; cat "$2"; fail=1; return
  fi
  if [ -n "${5:-}" ] && ! diff <(grep -E '^(head|  pen)' "$2") "$5"; then
    echo "FAIL $1: what the machine received differs"; cat "$2"; fail=1
  fi
}

# The demo folder speaks the user's language: English unless the locale is Chinese.
env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 bash "$src/scripts/job.sh" >"$out/plt" 2>&1
check plt "$out/plt" 0 $? "$src/tests/tools/job_demo_plt.expected"
env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8 bash "$src/scripts/job.sh" "$src/samples/demo.dxf" >"$out/dxf" 2>&1
check dxf "$out/dxf" 0 $? "$src/tests/tools/job_demo_dxf.expected"
spoken() {  # name, output, the read line expected, the one not expected
  if ! grep -qF "] $3" "$2" || grep -qF "] $4" "$2"; then
    echo "FAIL $1: the read is not reported as \"$3\""; cat "$2"; fail=1
  fi
}
spoken "English under LANG=C.UTF-8" "$out/plt" "read: " "读入: "
spoken "Chinese under LANG=zh_CN.UTF-8" "$out/dxf" "读入: " "read: "

# The two commands the job runs, without the machine: the send fails (1); a drawing that cannot
# be opened is told apart (3).
home=$out/home
"$VORN_DEMO_FOLDER" --home "$home" --ip 127.0.25.2 >/dev/null || fail=1
QT_QPA_PLATFORM=offscreen VORN_HOME="$home" timeout 300 "$VORN" /m /f "$src/samples/demo.plt" /q >"$out/none" 2>&1
check "no machine" "$out/none" 1 $?
QT_QPA_PLATFORM=offscreen VORN_HOME="$home" timeout 300 "$VORN" /m /f "$out/missing.plt" /q >"$out/missing" 2>&1
check "missing drawing" "$out/missing" 3 $?
# A folder without automatic sending ends its run after the processing, with nothing to send to
# (how the job is timed beside other tools); a value other than 0 or 1 is refused.
"$VORN_DEMO_FOLDER" --home "$out/unsent-home" --ip 127.0.25.2 --auto-send 0 >/dev/null || fail=1
QT_QPA_PLATFORM=offscreen VORN_HOME="$out/unsent-home" timeout 300 "$VORN" /m /f "$src/samples/demo.plt" /q \
  >"$out/unsent" 2>&1
check "automatic sending off" "$out/unsent" 0 $?
"$VORN_DEMO_FOLDER" --home "$out/refused-home" --auto-send 2 >"$out/refused" 2>&1
check "automatic sending 2" "$out/refused" 2 $?
# Stopped from outside, or cut short by a closed pipe: the script ends, and with it vorn and the
# machine; Ctrl-C reaches vorn, whose status says it was stopped.
big=$out/big.plt
python3 -c '
import sys
out = ["IN;SP1;"]
for i in range(1500000):
    x, y = (i % 1000) * 4, (i // 1000 % 1000) * 4
    out.append("PU%d,%d;PD%d,%d,%d,%d;" % (x, y, x + 30, y, x + 30, y + 30))
sys.stdout.write("".join(out))' >"$big"
left() {  # processes of these runs still alive
  pgrep -f "$big"; pgrep -f "vorn_machine_sim --ip 127.0.25.3"
}
reading() {  # vorn holds the big drawing open: its read is under way, its signals are caught
  local p
  for p in $(pgrep -f "$big"); do
    ls -l "/proc/$p/fd" 2>/dev/null | grep -qF "$big" && return 0
  done
  return 1
}
export VORN_JOB_IP=127.0.25.3
# Ctrl-C comes once vorn reads, not after a fixed time: on a loaded machine the set-up alone may
# take longer, and a signal that comes before vorn runs is not the one judged here. timeout
# passes it to job.sh and the rest of its process group, as the terminal does. The job's limit
# and the ceilings here are only for a run that never stops.
VORN_JOB_LIMIT=600 timeout --preserve-status -s INT 600 bash "$src/scripts/job.sh" "$big" >"$out/int" 2>&1 &
stopper=$!
for _ in $(seq 1200); do
  reading && break
  kill -0 "$stopper" 2>/dev/null || break
  sleep 0.1
done
reading || { echo "FAIL Ctrl-C: vorn never began to read $big"; fail=1; }
kill -INT "$stopper" 2>/dev/null
wait "$stopper"
check "Ctrl-C" "$out/int" 130 $?
timeout -k 120 5 bash "$src/scripts/job.sh" "$big" >"$out/term" 2>&1
check "under timeout" "$out/term" 124 $?
bash "$src/scripts/job.sh" | head -1 >"$out/head"
check "into head" "$out/head" 0 $?
# The runs have ended: what they started is gone, or ends on its own soon after.
for _ in $(seq 1200); do left >/dev/null || break; sleep 0.1; done
if left >/dev/null; then
  echo "FAIL: processes left behind:"; left | xargs -r ps -o pid,args -p; fail=1
fi
exit $fail
