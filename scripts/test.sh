#!/usr/bin/env bash
# Installs what is missing, builds the tests (sanitizers on, warnings as errors) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# ---- the fuzz targets: built with clang, all run at once, each from its seeds ----
bash scripts/fuzz.sh
# ---- end of the fuzz run ----
