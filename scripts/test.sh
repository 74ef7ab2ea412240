#!/usr/bin/env bash
# Installs what is missing, builds the tests (sanitizers on, warnings as errors) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# The fuzz targets, built with clang, each run from its seeds for a while, all at once.
bash scripts/fuzz.sh
