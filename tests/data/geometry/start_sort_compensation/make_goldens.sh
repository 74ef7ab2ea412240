#!/bin/sh
# Rewrites the golden results of the path steps on the drawings of tests/data/import.
# Run from the repository root after building the test preset; review the diff before committing.
set -e
home=$(mktemp -d "${TMPDIR:-/tmp}/vorn-golden.XXXXXX")
VORN_HOME="$home" VORN_UPDATE_GOLDEN=1 build/test/tests/test_geometry --gtest_filter='RealFileStepsTest.*'
rm -rf "$home"
