#!/bin/sh
# Regenerates the files of this folder that other programs wrote (see README.md). Needs
# Debian's python3-ezdxf and pstoedit (with ghostscript). The committed files are what the
# tests read; run this only to remake them.
set -eu
cd "$(dirname "$0")"
/usr/bin/python3 ./make_ezdxf_sample.py
/usr/bin/python3 ./make_notch_outline.py
/usr/bin/python3 ./make_ezdxf_texts.py
pstoedit -f hpgl pstoedit_sample.ps pstoedit_sample.hpgl 2>/dev/null
/usr/bin/python3 ./make_ezdxf_chains.py
./make_pictures.sh
/usr/bin/python3 ./make_pdf_files.py > reportlab_sample.facts
/usr/bin/python3 ./make_pdf_dxf.py
ps2pdf pstoedit_sample.ps pstoedit_sample.pdf
mutool convert -O text=path -o mutool_page%d.svg reportlab_sample.pdf && mv mutool_page1.svg mutool_page.svg
/usr/bin/python3 ./make_svg_files.py > svgwrite_sample.facts
