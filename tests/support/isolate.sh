#!/bin/sh
# Runs one test program with a VORN_HOME of its own, removed afterwards, so tests never touch
# a real home and can run in parallel.
home=$(mktemp -d "${TMPDIR:-/tmp}/vorn-test.XXXXXX") || exit 1
VORN_HOME="$home" "$@"
rc=$?
rm -rf "$home"
exit $rc
