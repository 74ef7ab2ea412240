#!/bin/sh
# Remakes the drawings of real tools that tests/ui/real_tool_cuts_test.cpp sends: Inkscape's
# PDF and DXF (R14 and R12) of drawing.svg, pstoedit's dxf_s of its PostScript in inches and in
# millimetres, matplotlib's PDF and SVG of a 7-line plot, and expected.facts. The tests only
# read the committed files; the tools are installed here when missing, not by scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
# Inkscape runs its DXF exports in Python, with the CSS modules it only recommends.
. ../fixture_tools.sh
fixture_tools .. inkscape python3-cssselect python3-tinycss2 pstoedit ghostscript python3-matplotlib python3-ezdxf
/usr/bin/python3 ./make_drawing.py
# Inkscape without a display or a profile of its own: a fresh profile in a scratch folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch"
# A fixed creation date, so that a remade PDF differs only where the tools do.
export SOURCE_DATE_EPOCH=1700000000
inkscape --export-type=pdf --export-filename=inkscape_drawing.pdf drawing.svg 2>/dev/null
inkscape --export-extension=org.ekips.output.dxf_outlines --export-filename=inkscape_drawing_r14.dxf \
    drawing.svg 2>/dev/null
inkscape --export-extension=org.inkscape.output.dxf_twelve --export-filename=inkscape_drawing_r12.dxf \
    drawing.svg 2>/dev/null
# pstoedit reads Inkscape's PostScript of the drawing: from the PDF, Ghostscript 10's PDF
# interpreter hands it nothing (an empty ENTITIES section).
inkscape --export-type=ps --export-filename="$scratch/drawing.ps" drawing.svg 2>/dev/null
pstoedit -f dxf_s "$scratch/drawing.ps" pstoedit_dxf_s.dxf 2>/dev/null
pstoedit -f 'dxf_s:-mm' "$scratch/drawing.ps" pstoedit_dxf_s_mm.dxf 2>/dev/null
{
  echo "# made by: $(inkscape --version 2>/dev/null | head -1); $(pstoedit 2>&1 | head -1 | sed 's/.*version \([0-9.]*\).*/pstoedit \1/'); ghostscript $(gs --version)"
  /usr/bin/python3 ./make_drawing.py facts
} > expected.facts.tmp && mv expected.facts.tmp expected.facts
