#!/bin/sh
# Regenerates the files of this folder that other programs wrote (see README.md). Needs
# Debian's python3-ezdxf and pstoedit (with ghostscript). The committed files are what the
# tests read; run this only to remake them.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools .
/usr/bin/python3 ./make_ezdxf_sample.py
/usr/bin/python3 ./make_notch_outline.py
/usr/bin/python3 ./make_ezdxf_texts.py
/usr/bin/python3 ./make_ezdxf_heights.py
pstoedit -f hpgl pstoedit_sample.ps pstoedit_sample.hpgl 2>/dev/null
sh ./make_pstoedit_hpgl.sh
/usr/bin/python3 ./make_ezdxf_chains.py
./make_pictures.sh
/usr/bin/python3 ./make_pdf_files.py > reportlab_sample.facts
/usr/bin/python3 ./make_pdf_dxf.py
ps2pdf pstoedit_sample.ps pstoedit_sample.pdf
pstoedit -f ps2ai pstoedit_sample.ps ps2ai_sample.ai
mutool convert -O text=path -o mutool_page%d.svg reportlab_sample.pdf && mv mutool_page1.svg mutool_page.svg
/usr/bin/python3 ./make_svg_files.py > svgwrite_sample.facts
/usr/bin/python3 ./make_svgwrite_layouts.py > svgwrite_layouts.facts
# PCE files of our own writer (build the test preset first), and the hand-made ZZF file.
tools=../../../build/test/tests/tools
for v in 1 2 3 4; do "$tools/vorn_pce_convert" ezdxf_sample.dxf "ezdxf_sample_v$v.pce" "$v"; done
"$tools/vorn_pce_convert" ezdxf_texts.dxf ezdxf_texts_v4.pce 4
perl -e 'print pack("l<l<", 1001, 6);
         print pack("l<d<d<", @$_) for [0, 10, 10], [1, 50, 10], [1, 50, 40], [1, 10, 10], [0, 70, 10], [2, 90, 30];' \
    >handwritten.zzf
# The real-tool table (tool_files.facts): installs the tools only it needs, then runs them.
sh ./make_tool_files.sh
# OpenSCAD's, potrace's and gerbv's drawings: installs the tools only it needs, then runs them.
sh ./make_shop_files.sh
