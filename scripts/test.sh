#!/usr/bin/env bash
# Installs what is missing, builds the tests (sanitizers on, warnings as errors) and runs them;
# then the fuzz targets, the hostile files, the Debian package, the benchmarks and the
# ThreadSanitizer tests. Each stage prints its wall and CPU time when it ends, so a slow stage
# shows in the log.
# Usage: scripts/test.sh   (no arguments; .ci/run calls it)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Many tests spend part of their time waiting (on a machine simulator, a child program, a virtual
# display), so the suites run two more tests than there are cores to keep every core busy.
test_jobs=$((jobs + 2))
stage() {
  local name=$1; shift
  local t0=$SECONDS c0 c1
  c0=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  "$@"
  c1=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  printf 'stage %-22s %5d s wall, %6d s cpu\n' "$name" $((SECONDS - t0)) \
    $(( (c1 - c0) / $(getconf CLK_TCK) ))
}
quiet() { "$@" >/dev/null; }
stage setup bash scripts/setup.sh
# Every stage sees the project's fonts alone (tests/fonts.conf): the program, the converters it
# runs and the test programs draw text with the same outlines on every machine.
export FONTCONFIG_FILE="$PWD/tests/fonts.conf"
# ---- the suite under AddressSanitizer and UndefinedBehaviorSanitizer ----
stage configure-test quiet cmake --preset test
stage build-test cmake --build --preset test
stage suite ctest --preset test -j "$test_jobs"
# The drawings read through a converter once more, with one more font package in view as on a
# desktop machine (tests/fonts_extra.conf): a result that depends on the fonts installed fails here.
converted='^(SvgRouteTest|RealFileTest|ToolFilesTest|AiTest|PdfTest|PdfPagesTest|FrameTest|BatchRun)\.'
stage suite-other-fonts env VORN_TEST_FONTS="$PWD/tests/fonts_extra.conf" \
  ctest --preset test -j "$test_jobs" -R "$converted"
# ---- test programs run whole, as by hand: no VORN_HOME, an operator's settings in HOME ----
stage whole-binaries bash scripts/whole_binaries.sh build/test test_commands test_settings test_engine
# ---- the fuzz targets: built with clang, all run at once, each from its seeds ----
stage fuzz bash scripts/fuzz.sh
# ---- end of the fuzz run ----
# ---- the hostile files read by the program itself under a 2 GB address space (no sanitizers) ----
stage configure-job quiet cmake --preset job
stage build-job cmake --build --preset job
stage hostile-limits bash scripts/hostile_limits.sh build/job
# ---- the Debian package of that build, checked and its program run unpacked ----
# Only the manual page, the icons and CPack's packing are added to the build above.
stage package bash scripts/package.sh
stage package-check bash scripts/package_check.sh build/package/vorn_*.deb
# ---- every benchmark once in its short mode, built optimised with the program above ----
stage build-benchmarks cmake --build build/job --target benchmarks
stage benchmarks bash scripts/bench_short.sh build/job/bench
# ---- the machine, worker, pool and parallel operation tests under ThreadSanitizer ----
stage configure-tsan quiet cmake --preset tsan
stage build-tsan cmake --build --preset tsan
stage tsan ctest --preset tsan -j "$test_jobs"
# ---- end of the benchmark and ThreadSanitizer runs ----
