#!/usr/bin/env bash
# The dump tool's launcher beside a stand-in reader: the reader gets the arguments in order, a
# program folder of its own (a new folder under TMPDIR, not the caller's VORN_HOME) and the
# offscreen platform unless the caller chose one; its exit status is the launcher's (a reader
# ended by a signal gives 1, a reader that cannot run 127); and the folder is gone afterwards
# whatever the reader left in it. Then the real reader once, beside the launcher, on a drawing.
# Usage: dump_launcher_test.sh VORN_DUMP DRAWING
set -u
dump=$1 drawing=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-dumptest.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail=0
mkdir "$work/bin" "$work/tmp" "$work/caller_home"
cp "$dump" "$work/bin/vorn_dump"
# The stand-in writes what it was given, fills its folder as a reader would, then ends as its
# first argument asks.
cat > "$work/bin/vorn_dump_reader" <<'SH'
#!/bin/sh
printf 'home %s\nplatform %s\nargs' "$VORN_HOME" "$QT_QPA_PLATFORM" > "$VORN_HOME/../seen"
for a in "$@"; do printf ' [%s]' "$a" >> "$VORN_HOME/../seen"; done
mkdir -p "$VORN_HOME/prfile/0" && echo x > "$VORN_HOME/prfile/0/oplist.dat"
case $1 in
  exit*) exit "${1#exit}" ;;
  signal) kill -9 $$ ;;
esac
SH
chmod +x "$work/bin/vorn_dump_reader"

expect() {  # name, expected status, status, expected "seen" line pattern
  if [ "$3" -ne "$2" ]; then echo "FAIL $1: status $3, expected $2"; fail=1; fi
  if [ -n "$4" ] && ! grep -qE "$4" "$work/tmp/seen"; then
    echo "FAIL $1: the reader saw"; cat "$work/tmp/seen"; echo; fail=1
  fi
  rm -f "$work/tmp/seen"
  if [ -n "$(ls -A "$work/tmp")" ]; then echo "FAIL $1: left behind:"; ls -R "$work/tmp"; fail=1; fi
  rm -rf "${work:?}/tmp/"*
}

# name | status | arguments | expected "args" of the reader
while IFS='|' read -r name status args seen; do
  # shellcheck disable=SC2086
  TMPDIR=$work/tmp VORN_HOME=$work/caller_home "$work/bin/vorn_dump" $args > /dev/null 2>&1
  expect "$name" "$status" $? "$seen"
done <<'CASES'
arguments in order|0|exit0 --exact --count a.plt|^args \[exit0\] \[--exact\] \[--count\] \[a\.plt\]$
an exit status passes|1|exit1 a.plt|^args \[exit1\] \[a\.plt\]$
another exit status passes|3|exit3 a.plt|^args \[exit3\] \[a\.plt\]$
a reader ended by a signal|1|signal a.plt|^args \[signal\] \[a\.plt\]$
CASES

TMPDIR=$work/tmp "$work/bin/vorn_dump" exit0 a.plt > /dev/null 2>&1
expect "a folder under TMPDIR, offscreen" 0 $? "^home $work/tmp/vorn-dump\.[A-Za-z0-9]{6}$"
TMPDIR=$work/tmp "$work/bin/vorn_dump" exit0 a.plt > /dev/null 2>&1
expect "offscreen by default" 0 $? "^platform offscreen$"
TMPDIR=$work/tmp QT_QPA_PLATFORM=minimal "$work/bin/vorn_dump" exit0 a.plt > /dev/null 2>&1
expect "the caller's platform stands" 0 $? "^platform minimal$"
if [ -n "$(ls -A "$work/caller_home")" ]; then echo "FAIL the caller's VORN_HOME was written"; fail=1; fi

"$work/bin/vorn_dump" > /dev/null 2> "$work/usage"
status=$?
if [ $status -ne 2 ] || ! grep -q '^usage: vorn_dump' "$work/usage"; then echo "FAIL no arguments: status $status"; fail=1; fi

rm "$work/bin/vorn_dump_reader"
TMPDIR=$work/tmp "$work/bin/vorn_dump" a.plt > /dev/null 2> "$work/err"
status=$?
expect "no reader" 127 $status ""
grep -q 'cannot run vorn_dump_reader' "$work/err" || { echo "FAIL no reader: no message"; cat "$work/err"; fail=1; }

# The real reader beside the launcher.
TMPDIR=$work/tmp "$dump" --count "$drawing" > "$work/count" 2>&1
status=$?
if [ $status -ne 0 ] || ! grep -qE '^polylines [1-9][0-9]*, points [1-9][0-9]*$' "$work/count"; then
  echo "FAIL the real reader: status $status"; cat "$work/count"; fail=1
fi
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL the real reader left:"; ls -R "$work/tmp"; fail=1; }
exit $fail
