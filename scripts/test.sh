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
# ---- the hostile files read by the program itself under a 2 GB address space (no sanitizers) ----
cmake --preset job >/dev/null
cmake --build --preset job
bash scripts/hostile_limits.sh build/job
# ---- every benchmark once in its short mode (built with the tests above) ----
bash scripts/bench_short.sh build/test/bench
# ---- the machine, worker, pool and parallel operation tests under ThreadSanitizer ----
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)"
# ---- end of the benchmark and ThreadSanitizer runs ----
