#!/usr/bin/env bash
# Runs the README's main command, scripts/job.sh, on both shipped samples with the programs of
# this build, and checks what the loopback machine received and the exit status; then a run
# without a machine, and one whose drawing cannot be opened, must end non-zero.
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

bash "$src/scripts/job.sh" >"$out/plt" 2>&1
check plt "$out/plt" 0 $? "$src/tests/tools/job_demo_plt.expected"
bash "$src/scripts/job.sh" "$src/samples/demo.dxf" >"$out/dxf" 2>&1
check dxf "$out/dxf" 0 $? "$src/tests/tools/job_demo_dxf.expected"

# The two commands the job runs, without the machine: the send fails, the status says so.
home=$out/home
"$VORN_DEMO_FOLDER" --home "$home" --ip 127.0.25.2 >/dev/null || fail=1
QT_QPA_PLATFORM=offscreen VORN_HOME="$home" timeout 300 "$VORN" /m /f "$src/samples/demo.plt" /q >"$out/none" 2>&1
check "no machine" "$out/none" 1 $?
QT_QPA_PLATFORM=offscreen VORN_HOME="$home" timeout 300 "$VORN" /m /f "$out/missing.plt" /q >"$out/missing" 2>&1
check "missing drawing" "$out/missing" 1 $?
exit $fail
