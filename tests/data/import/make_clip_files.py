#!/usr/bin/python3
"""Writes the drawings of clip_files.facts, each with a clip the reader must apply, and their
facts: matplotlib 3.6.3's PDF of one 18 x 14 mm rectangle hatched '//', Inkscape 1.2's PDF of a
110 mm line clipped to 40 mm (from inkscape_clip.svg, written here), and svgwrite 1.4.3's SVG
of a 190 mm line clipped to an 80 mm square. One fact a line:
  FILE pieces=N length=MM box=X0,Y0,X1,Y1
the cut polylines (pen 0 left out), their total length, and a box every one of them lies in, in
millimetres, y up. The hatch's length is matplotlib's own hatch path (Path.hatch, scaled to the
72 pt pattern cell the PDF backend tiles from the page's top-left corner), each cell cut to its
cell as a PDF draws a tiling pattern, then to the rectangle."""
import math
import os
import subprocess
import tempfile

import matplotlib

matplotlib.use("pdf")
import matplotlib.pyplot as plt  # noqa: E402
import svgwrite  # noqa: E402
from matplotlib.patches import Rectangle  # noqa: E402
from matplotlib.path import Path  # noqa: E402

PT = 25.4 / 72
facts = []


def clip_segment(a, b, box):
    """The part of segment a-b inside box (x0, y0, x1, y1), or None (Liang-Barsky)."""
    t0, t1 = 0.0, 1.0
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in ((-dx, a[0] - box[0]), (dx, box[2] - a[0]), (-dy, a[1] - box[1]), (dy, box[3] - a[1])):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
    if t0 >= t1:
        return None
    return (a[0] + t0 * dx, a[1] + t0 * dy), (a[0] + t1 * dx, a[1] + t1 * dy)


def fact(name, pieces, length, box):
    facts.append("%s pieces=%d length=%.4f box=%s" % (name, pieces, length, ",".join("%.4f" % v for v in box)))


# matplotlib: a 3 x 2 in figure, the rectangle 18 x 14 mm with its corner at 20 %, 20 %.
w_in, h_in = 3, 2
fig = plt.figure(figsize=(w_in, h_in))
ax = fig.add_axes([0, 0, 1, 1])
ax.set_axis_off()
rw, rh = 18 / (w_in * 25.4), 14 / (h_in * 25.4)
ax.add_patch(Rectangle((0.2, 0.2), rw, rh, fill=False, hatch="//"))
fig.savefig("matplotlib_hatch.pdf", metadata={"CreationDate": None})
rect = (0.2 * w_in * 72, 0.2 * h_in * 72, (0.2 + rw) * w_in * 72, (0.2 + rh) * h_in * 72)  # points
side, top = 72.0, h_in * 72.0
hatch = Path.hatch("//")
segments = []
verts = hatch.vertices * side
for i, code in enumerate(hatch.codes):
    if code == Path.LINETO:
        segments.append((tuple(verts[i - 1]), tuple(verts[i])))
hatch_len = 0.0
for cx in range(-1, int(w_in * 72 / side) + 2):
    for cy in range(-int(h_in * 72 / side) - 2, 2):
        ox, oy = cx * side, top + cy * side
        cell = (ox, oy, ox + side, oy + side)
        for a, b in segments:
            s = clip_segment((a[0] + ox, a[1] + oy), (b[0] + ox, b[1] + oy), cell)
            s = s and clip_segment(s[0], s[1], rect)
            if s and math.dist(*s) > 1e-9:
                hatch_len += math.dist(*s) * PT
outline = 2 * (rect[2] - rect[0] + rect[3] - rect[1]) * PT
# The hatch's lines run on across the cells' edges: each line inside the rectangle is one piece
# however many cells it crosses.
lines = set()
for cx in range(-1, int(w_in * 72 / side) + 2):
    for cy in range(-int(h_in * 72 / side) - 2, 2):
        for a, b in segments:
            s = clip_segment((a[0] + cx * side, a[1] + top + cy * side), (b[0] + cx * side, b[1] + top + cy * side), rect)
            if s and math.dist(*s) > 1e-9:
                lines.add(round(s[0][1] - s[0][0], 6))  # y - x names a line of slope 1
fact("matplotlib_hatch.pdf", 1 + len(lines), outline + hatch_len, [v * PT for v in rect])

# Inkscape: a 150 x 100 mm page, a 110 mm line from x 20 to 130 at y 50 clipped to the rect
# x 50 to 90; the PDF of Inkscape's own export.
with open("inkscape_clip.svg", "w") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" width="150mm" height="100mm" viewBox="0 0 150 100">\n'
            '<defs><clipPath id="c"><rect x="50" y="20" width="40" height="60"/></clipPath></defs>\n'
            '<path d="M 20 50 L 130 50" stroke="#000000" stroke-width="0.5" fill="none" clip-path="url(#c)"/>\n'
            '</svg>\n')
with tempfile.TemporaryDirectory() as home:
    subprocess.run(["inkscape", "--export-type=pdf", "--export-filename=inkscape_clip.pdf", "inkscape_clip.svg"],
                   check=True, stderr=subprocess.DEVNULL, env=dict(os.environ, HOME=home))
fact("inkscape_clip.pdf", 1, 40, (50, 50, 90, 50))

# svgwrite: an A4 page in millimetres, a 190 mm line from x 10 to 200 at y 100 clipped to the
# 80 mm square from x 60 to 140, y 60 to 140 (y down in the file).
d = svgwrite.Drawing("svgwrite_clip.svg", size=("210mm", "297mm"), profile="full")
clip = d.defs.add(d.clipPath(id="square"))
clip.add(d.path(d="M 60 60 L 140 60 L 140 140 L 60 140 Z"))
d.add(d.path(d="M 10 100 L 200 100", fill="none", stroke="#000000", clip_path="url(#square)"))
d.save()
fact("svgwrite_clip.svg", 1, 80, (60, 297 - 100, 140, 297 - 100))

with open("clip_files.facts", "w") as f:
    f.write("# made by: matplotlib %s, svgwrite %s, %s\n" % (
        matplotlib.__version__, svgwrite.version[:3] if isinstance(svgwrite.version, str) else svgwrite.__version__,
        subprocess.run(["inkscape", "--version"], capture_output=True, text=True).stdout.splitlines()[0]))
    f.write("\n".join(facts) + "\n")
