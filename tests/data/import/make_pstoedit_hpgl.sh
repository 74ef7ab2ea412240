#!/bin/sh
# Remakes the HPGL that Debian's pstoedit writes with instructions the HPGL readers pass over:
# its own HPGL driver draws a fill in polygon mode (PM, FP, EP) beside a label holding "PR SC",
# and, with -hpgl2, wraps the same in PCL escape sequences; libplot's HP-GL/2 driver
# (plot-hpgl) scales with IP and SC and edges every path in polygon mode. The tests only read
# the committed files.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools . pstoedit
pstoedit -f hpgl pstoedit_fill_label.ps pstoedit_fill_label.hpgl 2>/dev/null
pstoedit -f hpgl:-hpgl2 pstoedit_fill_label.ps pstoedit_fill_label_hpgl2.hpgl 2>/dev/null
pstoedit -f plot-hpgl pstoedit_sample.ps pstoedit_plot_hpgl.hpgl 2>/dev/null
