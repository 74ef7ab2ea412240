#!/bin/sh
# Remakes the drawings a sign or CAD shop gets from tools no other script here runs: OpenSCAD's
# and potrace's DXF (LINEs and bulged POLYLINEs on layer "0", without a LAYER table) with
# ezdxf's reading of each (openscad_bracket.facts, potrace_logo.facts), potrace's SVG and PDF of
# the same logo (filled outlines without a stroke), and gerbv's RS-274X
# export of the hand-written circuit board handwritten_board.gbr. The tests only read the
# committed files; the tools that only this script needs are installed here, not by
# scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools . openscad potrace gerbv python3-ezdxf
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
openscad -o openscad_bracket.dxf openscad_bracket.scad 2>/dev/null
/usr/bin/python3 ./make_shop_files.py "$scratch"
potrace -b dxf -o potrace_logo.dxf "$scratch/potrace_logo.pbm"
potrace -b svg -o potrace_logo.svg "$scratch/potrace_logo.pbm"
potrace -b pdf -o potrace_logo.pdf "$scratch/potrace_logo.pbm"
gerbv -x rs274x -o gerbv_board.gbr handwritten_board.gbr 2>/dev/null
/usr/bin/python3 ./make_shop_files.py facts
