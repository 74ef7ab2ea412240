#!/usr/bin/python3
# Writes, with Debian's python3-svgwrite, drawings of filled shapes (a fill alone is cut along
# its outline, a filled and stroked shape once, as its stroke):
#   svgwrite_fills.svg       on a page in mm: a grey triangle filled without a stroke; a square
#                            filled and stroked red in one element; a square filled in one path
#                            and stroked blue in another of the same data, as a PDF converter
#                            writes a filled and outlined shape
#   svgwrite_only_fills.svg  the grey triangle alone
import svgwrite

TRIANGLE = "M 10 10 L 40 10 L 25 35 Z"
SQUARE = "M 50 10 L 80 10 L 80 35 L 50 35 Z"
APART = "M 10 50 L 40 50 L 40 80 L 10 80 Z"

d = svgwrite.Drawing("svgwrite_fills.svg", size=("100mm", "100mm"), profile="full")
d.add(d.path(d=TRIANGLE, fill="#808080"))
d.add(d.path(d=SQUARE, fill="#00c000", stroke="#ff0000"))
d.add(d.path(d=APART, fill="#c0c0ff"))
d.add(d.path(d=APART, fill="none", stroke="#0000ff"))
d.save()

d = svgwrite.Drawing("svgwrite_only_fills.svg", size=("100mm", "100mm"), profile="full")
d.add(d.path(d=TRIANGLE, fill="#808080"))
d.save()
