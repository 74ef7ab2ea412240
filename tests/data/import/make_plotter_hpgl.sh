#!/bin/sh
# Remakes the HPGL files that plotting programs write (GNU plotutils' graph and plot, HP-GL/1
# and HP-GL/2), hand-written ones with each scaling, move, shape, polygon and encoding
# instruction, and hp2xx's reading of each: NAME.hp2xx is what "hp2xx -t -n -m hpgl" draws,
# written back as PU/PD pairs in plotter units with the drawing's lower left corner at 0,0.
# Each hand-written case starts with a short line before its scaling, so that the place of
# what follows shows. The tests only read the committed files.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools . plotutils hp2xx

# A frame, two curves, point symbols (circles in HP-GL/2, polygons of strokes in HP-GL/1) and
# the axis labels in the plotter's stroke font.
printf '0 0\n1 1\n2 4\n3 9\n4 16\n5 25\n' > plotter_data.txt
printf '0 3\n1 5\n2 2\n3 8\n4 1\n5 6\n' > plotter_data2.txt
graph_args="-X time -Y value -m 1 -S 4 0.05 plotter_data.txt -m 2 -S 3 0.04 plotter_data2.txt"
HPGL_VERSION=1 graph -T hpgl $graph_args > plotutils_graph_hpgl1.hpgl
HPGL_VERSION=2 graph -T hpgl $graph_args > plotutils_graph_hpgl2.hpgl
graph -T meta -f 0.03 --title-font-size 0.05 -L "measured" $graph_args > plotter.meta
HPGL_VERSION=1 plot -T hpgl plotter.meta > plotutils_plot_hpgl1.hpgl
HPGL_VERSION=2 plot -T hpgl --bg-color white plotter.meta > plotutils_plot_hpgl2.hpgl
rm -f plotter_data.txt plotter_data2.txt plotter.meta

# hp2xx takes IR from the scaling points in force and RO as a turn from the one before, so each
# is kept to what HP-GL/2 and it agree on: one RO, no IR.
printf '%s\n' \
  'IN;SP1;PU0,0;PD40,0;IP1000,1000,5000,5000;SC0,100,0,100;PU10,10;PD90,10,90,40;PU;' \
  'SC0,100,0,50,1;PU0,0;PD100,0,100,50,0,50,0,0;PU;SC0,100,0,50,1,0,100;PU0,0;PD100,0,100,50;PU;' \
  'IP2000,2000;SC0,2,0,3,2;PU100,100;PD200,100;PU;SC;IP;PU0,4000;PD0,4040;' \
  'RO90;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD100,0,100,50;PU;IN;SP1;PU0,9000;PD400,9000;' > handwritten_scaling.hpgl
printf '%s\n' \
  'IN;SP1;PU0,0;PD4000,0,4000,2000;PR;PU400,400;PD800,0,0,800,-800,0,0,-800;PA;PU;' \
  'PU10000,1000;CI500,30;PU10000,1000;CI300;PU12000,0;PD;AA12000,1000,450;PU;' \
  'PU0,4000;PD;PR400,0;AR0,400,-180;PD0,-400;PA;PU;PR;PU100,100;PD100,0;PA;' > handwritten_moves.hpgl
# Fills are left to the tables of the tests: hp2xx hatches them, also with -n.
printf '%s\n' \
  'IN;SP1;PU0,0;PD40,0;PU6000,0;EA8000,1000;ER-400,400;' \
  'PU3000,4000;EW600,30,120;EW400,200,90,10;PU0,0;PD40,0;' > handwritten_shapes.hpgl
printf '%s\n' \
  'IN;SP1;PU0,0;PD40,0;PU6000,4000;PM0;PD6400,4000,6400,4400;PM1;PU6100,4100;PD6200,4100,6200,4200;PM2;EP;FP;' \
  'PU;PA1000,1000;PM0;PD;PA1400,1000,1400,1300;PU;PM2;EP;PA2000,1000;PM0;PD;PA2400,1000,2200,1300;PM2;PU;EP;' > handwritten_polygons.hpgl
# A window (IW) cutting lines across it, then none.
printf '%s\n' \
  'IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;IW1000,1000,3000,3000;PU0,2000;PD4000,2000;' \
  'PU2000,0;PD2000,4000,0,2000;PU;IW;PU0,500;PD4000,500;' > handwritten_window.hpgl
# Encoded polylines in base 64 and, after "7", base 32: a pen-up move, three drawn pairs
# relative to the pen, one absolute pair. (hp2xx multiplies by the fractional bits of ">"
# where HP-GL/2 divides: they are left out here.)
python3 - <<'PY'
def enc(v, seven=False):
    v = 2 * v if v >= 0 else 2 * -v + 1
    base, low, high = (32, 63, 95) if seven else (64, 63, 191)
    out = b""
    while v >= base:
        out += bytes([low + v % base])
        v //= base
    return out + bytes([high + v])
def pairs(ps, seven=False):
    return b"".join(enc(x, seven) + enc(y, seven) for x, y in ps)
data = (b"IN;SP1;PA400,400;PE<" + pairs([(0, 0), (4000, 0), (0, 2000), (-1500, -700)]) + b"=" + pairs([(400, 400)])
        + b";PU;PA8000,0;PE7<" + pairs([(100, 100), (3000, 0), (0, -3000)], True) + b"=" + pairs([(8000, 0)], True)
        + b";PU;\n")
open("handwritten_encoded.hpgl", "wb").write(data)
PY
for f in plotutils_*.hpgl handwritten_scaling.hpgl handwritten_moves.hpgl handwritten_shapes.hpgl \
         handwritten_polygons.hpgl handwritten_window.hpgl handwritten_encoded.hpgl handwritten_hpgl2_job.hpgl; do
  hp2xx -q -t -n -m hpgl -f "${f%.hpgl}.hp2xx" "$f"
done
