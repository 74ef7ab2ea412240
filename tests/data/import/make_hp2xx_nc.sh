#!/bin/sh
# Remakes the G-code that Debian's hp2xx writes with "-m nc" from a small HPGL drawing: a
# 100 x 50 mm rectangle and a line with pen 1, a circle of radius 10 about (25, 25) with pen 2.
# hp2xx writes a blank between each address letter and its number ("G01 X 100 Y 0"), comments
# after ';', tool changes "M06 T 2" and pen lifts as Z moves. -t keeps the plot's own size (40
# plotter units a millimetre). The tests only read the committed files.
set -eu
cd "$(dirname "$0")"
printf 'IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU;SP2;PA1000,1000;CI400;PU;SP1;PU6000,0;PD7000,1000;SP0;\n' > hp2xx_plot.hpgl
hp2xx -q -t -m nc -f hp2xx_plot.nc hp2xx_plot.hpgl
