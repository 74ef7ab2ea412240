#!/bin/sh
# Rewrites the golden results of the offsets and the difference on the drawings of
# tests/data/import. Run from the repository root after building the test preset; review the
# diff before committing.
set -e
home=$(mktemp -d "${TMPDIR:-/tmp}/vorn-golden.XXXXXX")
VORN_HOME="$home" VORN_UPDATE_GOLDEN=1 build/test/tests/test_operations --gtest_filter='OffsetOpsRealFiles.*'
rm -rf "$home"
