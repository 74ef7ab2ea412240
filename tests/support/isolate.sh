#!/bin/sh
# Runs one test program with a VORN_HOME of its own, removed afterwards, so tests never touch
# a real home and can run in parallel.
# Font configuration keeps its caches for the life of the process; that is no leak of ours.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
home=$(mktemp -d "${TMPDIR:-/tmp}/vorn-test.XXXXXX") || exit 1
# Qt's own settings (the file dialogs' last folder) go there too, not to one file that every
# test process on the machine locks and rewrites.
VORN_HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@"
rc=$?
rm -rf "$home"
exit $rc
