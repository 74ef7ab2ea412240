#!/usr/bin/env bash
# Checks the Debian package as a shop would meet it: lintian without an error, the metainfo, the
# menu entry and the hot folder's user unit valid; then the package unpacked into a scratch root
# (dpkg-deb -x) and its program run from an empty working folder with an empty home: --version
# and --help, the manual page through man -l, a whole job sent to the loopback machine, the
# unit's command watching a demo folder until SIGTERM, and the window started offscreen in
# Chinese with its icons and Qt's texts; last its files against
# dist/installed_files.txt, so that a file a run wrote into the tree fails too.
# Usage: scripts/package_check.sh DEB
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorn-package.XXXXXX") || exit 1
win_pid=
sim_pid=
cleanup() {
  [ -n "$win_pid" ] && kill "$win_pid" 2>/dev/null && wait "$win_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

# --- the package and its files as Debian's tools judge them ---
lintian --fail-on error --tag-display-limit 0 "$deb" || bad "lintian found errors"
root=$scratch/root
dpkg-deb -x "$deb" "$root" || { bad "dpkg-deb -x"; exit 1; }
bin=$root/usr/bin
appstreamcli validate --no-net "$root/usr/share/metainfo/org.vorn.vorn.metainfo.xml" || bad "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/org.vorn.vorn.desktop" || bad "desktop-file-validate"
# The unit as installed, but starting the unpacked program (verify wants its command present),
# with the manual page its documentation names in view and a runtime folder of its own.
unit=$scratch/units/vorn-hotfolder@.service
mkdir -p "$scratch/units" "$scratch/runtime" && chmod 700 "$scratch/runtime"
sed "s|=/usr/bin/|=$bin/|" "$root/usr/lib/systemd/user/vorn-hotfolder@.service" >"$unit"
grep -q "^ExecStart=$bin/vorn /m$" "$unit" || bad "the unit does not start /usr/bin/vorn /m"
XDG_RUNTIME_DIR=$scratch/runtime MANPATH=$root/usr/share/man systemd-analyze --user verify "$unit" ||
  bad "systemd-analyze verify"

# --- the unpacked program, away from the tree, with nothing of the user's ---
work=$scratch/work
mkdir -p "$work" "$scratch/home"
cd "$work" || exit 1
export HOME=$scratch/home LANG=C.UTF-8
unset VORN_HOME LC_ALL LC_MESSAGES DISPLAY WAYLAND_DISPLAY
"$bin/vorn" --version | grep -qx "vorn [0-9.]*" || bad "vorn --version"
"$bin/vorn" --help | grep -q "^usage: vorn " || bad "vorn --help"
man -l "$root/usr/share/man/man1/vorn.1.gz" >"$scratch/man.txt" 2>"$scratch/man.err" || bad "man -l: $(cat "$scratch/man.err")"
for section in SYNOPSIS OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
  grep -q "^$section" "$scratch/man.txt" || bad "the manual page has no $section"
done

# A whole job as the README's command runs it, with the unpacked programs and demo drawing.
VORN=$bin/vorn VORN_MACHINE_SIM=$bin/vorn_machine_sim VORN_DEMO_FOLDER=$bin/vorn_demo_folder \
  VORN_JOB_IP=127.0.27.1 bash "$src/scripts/job.sh" "$root/usr/share/vorn/samples/demo.plt" >"$scratch/job" 2>&1
status=$?
if [ "$status" -ne 0 ] || ! diff <(grep -E '^(head|  pen)' "$scratch/job") "$src/tests/tools/job_demo_plt.expected"; then
  bad "the job from the package ended with $status"; cat "$scratch/job"
fi

# The unit's command as systemd runs it on a demo folder: its environment lines, %f the folder.
# A drawing renamed into the monitor folder is sent, and SIGTERM ends the run within a few seconds
# with a status the unit takes as a stop, not a failure to restart.
hot=$scratch/hot
"$bin/vorn_demo_folder" --home "$hot" --ip 127.0.27.2 >/dev/null || bad "vorn_demo_folder"
"$bin/vorn_machine_sim" --ip 127.0.27.2 --print job >"$scratch/hot-machine" 2>&1 &
sim_pid=$!
wait_for() {  # pattern, file: two minutes at most, for a loaded machine
  for _ in $(seq 1200); do
    grep -q "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}
wait_for "^machine on" "$scratch/hot-machine" || bad "the loopback machine did not start"
mapfile -t unit_env < <(sed -n "s|^Environment=||p" "$unit" | sed "s|%f|$hot|g")
read -r -a unit_cmd < <(sed -n "s|^ExecStart=||p" "$unit")
env "${unit_env[@]}" VORN_TEST_HOT_TRACE=1 "${unit_cmd[@]}" >"$scratch/hot.log" 2>&1 &
win_pid=$!
wait_for "hot folder scan" "$scratch/hot.log" || bad "the unit's run never scanned its folder"
cp "$root/usr/share/vorn/samples/demo.plt" "$hot/file/demo.part" && mv "$hot/file/demo.part" "$hot/file/demo.plt"
wait_for "send to net finish" "$scratch/hot.log" || { bad "the hot folder sent nothing"; cat "$scratch/hot.log"; }
t0=$SECONDS
kill -TERM "$win_pid" 2>/dev/null
wait "$win_pid"
status=$?
win_pid=
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] || bad "the unit's run ended with $status on SIGTERM"
[ $((SECONDS - t0)) -le 10 ] || bad "the unit's run took $((SECONDS - t0)) s to stop"
kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
sim_pid=
diff <(grep -E '^(head|  pen)' "$scratch/hot-machine") "$src/tests/tools/job_demo_plt.expected" ||
  bad "the machine did not receive the hot folder's drawing whole"

# The window offscreen on a new program folder, whose language is Chinese: the first menu's
# caption in Chinese, every toolbar icon and the window's own found, and Qt's own texts (its
# installed catalogues) in Chinese.
VORN_HOME=$scratch/window QT_QPA_PLATFORM=offscreen VORN_TEST_PANELS=1 \
  "$bin/vorn" "$root/usr/share/vorn/samples/demo.plt" >"$scratch/window.log" 2>&1 &
win_pid=$!
for _ in $(seq 1200); do  # two minutes, for a loaded machine
  grep -q "^vorn window " "$scratch/window.log" && break
  kill -0 "$win_pid" 2>/dev/null || break
  sleep 0.1
done
line=$(grep "^vorn window " "$scratch/window.log")
if ! [[ $line =~ ^vorn\ window\ menu\ 文件(\ File)?\ icons\ ([0-9]+)\ of\ ([0-9]+)\ window\ icon\ shown\ qt\ cancel\ 取消$ ]] ||
   [ "${BASH_REMATCH[2]}" != "${BASH_REMATCH[3]}" ] || [ "${BASH_REMATCH[3]}" -eq 0 ]; then
  bad "the window: ${line:-no report}"; cat "$scratch/window.log"
fi
kill -TERM "$win_pid" 2>/dev/null
wait "$win_pid"
status=$?
win_pid=
[ "$status" -eq 143 ] || [ "$status" -eq 0 ] || bad "the window ended with $status on SIGTERM"
[ -z "$(ls -A "$work")" ] || bad "the program wrote into its working folder: $(ls -A "$work")"

python3 "$src/scripts/check_installed.py" "$root/usr" "$src" || fail=1
[ "$fail" -eq 0 ] && echo "package check: $(basename "$deb") passed"
exit $fail
