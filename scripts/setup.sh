#!/usr/bin/env bash
# Installs the Debian packages vorn builds and tests with. Idempotent: quick and quiet
# when everything is present; uses sudo when not run as root.
# Usage: scripts/setup.sh   (no arguments; job.sh, run.sh, test.sh and screenshots.sh call it)
set -euo pipefail

pkgs=(build-essential cmake ninja-build ccache pkg-config
      qt6-base-dev libgl-dev libpolyclipping-dev libgtest-dev libgmock-dev libbenchmark-dev
      mupdf-tools python3-ezdxf)
# The fonts the tests see, and none other (tests/fonts.conf): text drawn through a converter
# then has the same outlines on every machine.
pkgs+=(fonts-dejavu-core fonts-liberation fonts-wqy-zenhei)
# A second version of the default serif, as desktop machines have beside the first: the suite
# reads its converted drawings again with it in view (tests/fonts_extra.conf).
pkgs+=(fonts-liberation2)
# Roman simplex stroke glyphs: the built-in font's table and the test-made SHX font come from them.
pkgs+=(hershey-fonts-data)
# The start-up tests run the program on a virtual X display.
pkgs+=(xvfb xauth)
# The window tests on a real X server: a window manager, synthetic input and window queries.
pkgs+=(openbox xdotool x11-utils)
# A file dropped on the window by a small X client of the tests.
pkgs+=(libx11-dev)
# The view asks the X server whether a jog key is still held down.
pkgs+=(libxcb1-dev)
# Qt's own dialog texts (Look in, Cancel, File name) in the interface language.
pkgs+=(qt6-translations-l10n)
# Toolbar icons: the freedesktop-named theme icons and Qt's SVG icon and image plugins.
pkgs+=(breeze-icon-theme libqt6svg6)
# Test fixtures: pictures, drawings made by script.
pkgs+=(imagemagick python3-reportlab python3-svgwrite)
# PostScript and EPS drawings are drawn into a PDF by Ghostscript (gs) for the PDF route.
pkgs+=(ghostscript)
pkgs+=(faketime)  # the manual's pictures: the program's wall clock stands still (scripts/screenshots.sh)
pkgs+=(clang libclang-rt-dev)  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
pkgs+=(mold)  # links the test and tool programs, each holding the whole static core
pkgs+=(libgeos-dev)  # the benchmarks measure against its C API; the program never links it
pkgs+=(time)  # the hostile files' peak memory (scripts/hostile_limits.sh)
pkgs+=(hp2xx)  # the whole job is measured beside it on the same HPGL file (bench/job_bench.cpp)
# An SVG outside the reader's subset is drawn into a PDF by rsvg-convert; fc-list tells whether
# the system has a font for its text.
pkgs+=(librsvg2-bin fontconfig)
pkgs+=(linux-perf)  # profiles of the readers and operations where a benchmark says they are slow
pkgs+=(universal-ctags)  # finds the functions of src/ the long-function test measures (scripts/long_functions.py)
# The Debian package's checks (scripts/package_check.sh): its lint, the metainfo, the menu
# entry, the hot folder's user unit and its manual page read by man.
pkgs+=(lintian appstream systemd man-db desktop-file-utils)

# One query for the whole list (a call per package costs seconds): a package dpkg does not know
# prints nothing, so it is missing as one that is not installed is.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${pkgs[@]}" 2>/dev/null || true; } |
              awk '$1 == "ii" { printf "%s ", $2 }')"
missing=()
for p in "${pkgs[@]}"; do
  [[ $installed == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
