#!/usr/bin/env bash
# Installs what is missing, builds the program and the benchmarks optimised (build/release) and
# starts the program's window.
# Usage: scripts/run.sh [vorn's arguments]   (a drawing, switches; see vorn --help)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/src/vorn "$@"
