#!/usr/bin/env bash
# Runs test programs whole, each as one process, as a developer starts one by hand: VORN_HOME not
# set, and a HOME whose default program folder holds an operator's settings file. A test that
# leans on what another left behind, on the home folder or on ctest's grouping fails here; so
# does a program that writes into that home. Each program's output is kept in BUILD_DIR/whole/.
# Usage: scripts/whole_binaries.sh BUILD_DIR PROGRAM...   (e.g. build/test test_commands)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR PROGRAM..." >&2
  exit 2
fi
build=$(cd "$1" && pwd); shift
logs=$build/whole
mkdir -p "$logs"
user=$(mktemp -d "${TMPDIR:-/tmp}/vorn-whole.XXXXXX")
trap 'rm -rf "$user"' EXIT
# Settings far from the defaults, written by the program's own settings code.
mkdir -p "$user/.local/share/vorn"
cp tests/data/tools/user_xparam.dat "$user/.local/share/vorn/xparam.dat"
before=$(cd "$user" && find . | sort; md5sum .local/share/vorn/xparam.dat)
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

run_one() {  # program: its status, its failed tests and the end of its output when it failed
  local name=$1 log=$logs/$1.log t0=$SECONDS
  # From the programs' folder, as ctest runs them: pictures for a person go beside them.
  if (cd "$build/tests" && env -u VORN_HOME -u XDG_CONFIG_HOME HOME="$user" QT_QPA_PLATFORM=offscreen \
        "./$name" >"$log" 2>&1); then
    echo "whole $name: passed in $((SECONDS - t0)) s"
  else
    echo "whole $name: FAILED (status $?, after $((SECONDS - t0)) s, output in $log)"
    grep -E '^\[  FAILED  \] .*\([0-9]+ ms\)$' "$log" || tail -n 40 "$log"
    return 1
  fi
}
export -f run_one
export build logs user

# As many programs at a time as there are cores; each waits on simulators and child programs.
status=0
printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {} || status=1
after=$(cd "$user" && find . | sort; md5sum .local/share/vorn/xparam.dat)
if [ "$before" != "$after" ]; then
  echo "whole: the tests changed the home folder:"
  diff <(echo "$before") <(echo "$after") || true
  status=1
fi
exit $status
