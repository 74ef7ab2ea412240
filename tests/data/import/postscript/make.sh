#!/bin/sh
# Remakes the PostScript and EPS drawings of the PostScript route (tests/import/postscript_test.cpp
# and the batch run): potrace's EPS of a traced logo, GNU plotutils' PostScript and AI of a plot,
# asymptote's EPS, dia's EPS and cairosvg's PostScript and EPS, each of a drawing make.py writes,
# and for each FILE, FILE.facts, the paths it holds as the tool placed them. The tests only read the
# committed files; the tools are installed here when missing, not by scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
. ../fixture_tools.sh
fixture_tools .. potrace plotutils asymptote dia python3-cairosvg
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 ./make.py inputs "$scratch"
potrace -e -o potrace_logo.eps "$scratch/logo.pbm"
potrace -b svg -o "$scratch/potrace_logo.svg" "$scratch/logo.pbm"
graph -T ps -g 0 "$scratch/plot.txt" > plotutils_plot.ps
graph -T ai -g 0 "$scratch/plot.txt" > "$scratch/plotutils_plot.ai"
graph -T ai -L "Cut test" -X "width" -Y "height" "$scratch/plot.txt" > plotutils_graph.ai
(cd "$scratch" && asy -f eps -o shapes shapes.asy)
cp "$scratch/shapes.eps" asymptote_shapes.eps
HOME="$scratch" dia -n -e dia_shapes.eps -t eps-builtin "$scratch/shapes.dia" >/dev/null 2>&1
/usr/bin/python3 -m cairosvg "$scratch/shapes.svg" -f ps -o cairosvg_shapes.ps
/usr/bin/python3 -m cairosvg "$scratch/shapes.svg" -f eps -o cairosvg_shapes.eps
# The tools date their files and dia names its input's scratch path: both go, so that a remade
# file differs only where a tool does.
sed -i '/^%%Title: \//d' dia_shapes.eps
sed -i '/^%%CreationDate/d' plotutils_plot.ps plotutils_graph.ai asymptote_shapes.eps dia_shapes.eps \
  cairosvg_shapes.ps cairosvg_shapes.eps potrace_logo.eps
/usr/bin/python3 ./make.py facts "$scratch"
