#!/bin/sh
# Remakes the drawings of the real-tool table (tool_files.facts): pstoedit's HPGL and DXF,
# ezdxf's DXF in four versions, its block attributes in two and the entities outside the DXF
# reader's subset in one, Inkscape's plain SVG,
# svgwrite's and matplotlib's SVG, and reportlab's, matplotlib's and Ghostscript's PDF. The
# tests only read the committed files; the tools that only this script needs are installed
# here, not by scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools . pstoedit ghostscript inkscape python3-matplotlib python3-ezdxf python3-svgwrite python3-reportlab
pstoedit -f dxf tool_colours.ps pstoedit_colours.dxf 2>/dev/null
pstoedit -f hpgl tool_colours.ps pstoedit_colours.hpgl 2>/dev/null
ps2pdf tool_colours.ps ps2pdf_colours.pdf
# Inkscape run without a display or a profile of its own: a fresh profile in a scratch folder.
export HOME="$(mktemp -d)"
inkscape --export-plain-svg --export-filename=inkscape_plain.svg inkscape_input.svg 2>/dev/null
inkscape --actions="select-all:all;object-to-path" --export-plain-svg --export-filename=inkscape_paths.svg \
    inkscape_input.svg 2>/dev/null
/usr/bin/python3 ./make_tool_files.py > tool_files.facts
{
  echo "# made by: $(pstoedit 2>&1 | head -1 | sed 's/.*version \([0-9.]*\).*/pstoedit \1/'); $(inkscape --version 2>/dev/null | head -1)"
  echo "# ghostscript $(gs --version); ezdxf, svgwrite, matplotlib: $(/usr/bin/python3 -c 'import ezdxf, svgwrite, matplotlib; print(ezdxf.__version__, svgwrite.version[:3], matplotlib.__version__)')"
  cat tool_files.facts
} > tool_files.facts.tmp && mv tool_files.facts.tmp tool_files.facts
