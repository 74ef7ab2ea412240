#!/usr/bin/python3
# Writes svgwrite_sample.svg with Debian's python3-svgwrite and prints its facts: on an A4 page
# in millimetres, a closed square path with a red stroke, an open path with a blue stroke and a
# matrix, and a path inside a clip path that must not be drawn. Facts: one path a line, its
# pen colour and its vertices in millimetres with y up from the page's lower edge.
import svgwrite

d = svgwrite.Drawing("svgwrite_sample.svg", size=("210mm", "297mm"), profile="full")
clip = d.defs.add(d.clipPath(id="clip"))
clip.add(d.path(d="M 0 0 L 50 0 L 50 50 Z"))
d.add(d.path(d="M 10 10 L 60 10 L 60 40 L 10 40 Z", stroke="#ff0000", fill="none"))
d.add(d.path(d="M 0 0 L 20 0 L 20 20", stroke="#0000ff", fill="none",
             transform="matrix(1,0,0,1,100,200)"))
d.save()
print("ff0000 10 287 60 287 60 257 10 257 10 287")
print("0000ff 100 97 120 97 120 77")
