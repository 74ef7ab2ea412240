#!/usr/bin/env bash
# Makes the Debian package build/package/vorn_VERSION_ARCH.deb from the optimised build that
# scripts/job.sh and CI already make (build/job): only the manual page and the icons are added
# to it, then CPack installs it into a scratch root, strips it and packs it.
# Usage: scripts/package.sh   (no arguments; prints the package's path last)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Configured as job.sh configures it: only when missing or older than the presets.
{ [ build/job/build.ninja -nt CMakePresets.json ] || cmake --preset job >/dev/null; }
cmake --build --preset job
rm -f build/package/vorn_*.deb
cpack --config build/job/CPackConfig.cmake -B build/package >/dev/null
ls build/package/vorn_*.deb
