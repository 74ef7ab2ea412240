#!/bin/sh
# Remakes the SVG drawings that the SVG library draws for the reader (tests/import/svg_route_test.cpp):
# Inkscape's own and plain SVG, matplotlib's SVG and PDF, svgwrite's, hp2xx's, pstoedit's and
# fig2dev's SVG, each of a drawing make_drawings.py writes, and route.facts, the shapes each holds
# as the tool placed them. The tests only read the committed files; the tools are installed here
# when missing, not by scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
. ../fixture_tools.sh
fixture_tools .. inkscape python3-matplotlib python3-svgwrite hp2xx pstoedit ghostscript fig2dev
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 ./make_drawings.py inputs "$scratch"
# Inkscape without a display or a profile of its own: a fresh profile in the scratch folder.
HOME="$scratch" inkscape --export-type=svg --export-filename=inkscape_shapes.svg "$scratch/inkscape_input.svg" 2>/dev/null
HOME="$scratch" inkscape --export-plain-svg --export-filename=inkscape_shapes_plain.svg "$scratch/inkscape_input.svg" 2>/dev/null
hp2xx -q -m svg -w 100 -h 50 -f hp2xx_shapes.svg "$scratch/shapes.hpgl" >/dev/null
pstoedit -q -f plot-svg "$scratch/shapes.ps" pstoedit_shapes.svg 2>/dev/null
fig2dev -L svg "$scratch/shapes.fig" fig2dev_shapes.svg
# fig2dev dates its file: the date goes, so that a remade file differs only where the tool does.
sed -i '/CreationDate/d' fig2dev_shapes.svg
/usr/bin/python3 ./make_drawings.py tools "$scratch"
/usr/bin/python3 ./make_drawings.py facts "$scratch" > route.facts
