#!/usr/bin/python3
"""Writes matplotlib 3.6's hatched patches as SVG and PDF (matplotlib_hatches.svg, .pdf) and
their facts (matplotlib_hatches.facts): on a 4 x 3 in figure whose axes take the whole figure
in inches, a rectangle hatched '//' without a face, a triangle '\\\\', a circle 'xx', a rectangle
'|', one '-', and inset axes (their frame, no ticks) holding a rectangle '+'. Run with Debian's
python3-matplotlib; the tests only read the files.

The facts are what a PDF viewer draws, from matplotlib's own hatch path (Path.hatch, scaled to
the 72 pt cell both backends tile from the page's top-left corner): one "seg X0 Y0 X1 Y1" a line,
in millimetres with y up from the page's bottom, for each hatch line cut to its cell and then to
its patch (flattened to 0.01 mm), and for each side of the patches' outlines and the inset
frame. matplotlib_hatch_face.pdf (and its facts) holds a rectangle hatched 'x' with a yellow
face, whose pattern cells carry the face as their ground."""
import math

import matplotlib

matplotlib.use("agg")
matplotlib.rcParams["svg.hashsalt"] = "hatches"
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import Circle, Polygon, Rectangle  # noqa: E402
from matplotlib.path import Path  # noqa: E402

PT = 25.4 / 72
W, H = 4, 3
SIDE = 72.0

fig = plt.figure(figsize=(W, H), dpi=72)  # display units are points
ax = fig.add_axes([0, 0, 1, 1])
ax.set_axis_off()
ax.set_xlim(0, W)
ax.set_ylim(0, H)
patches = [
    ax.add_patch(Rectangle((0.2, 0.2), 1, 0.8, fill=False, hatch="//")),
    ax.add_patch(Polygon([(0.3, 1.5), (1.3, 1.5), (0.8, 2.6)], fill=False, hatch="\\\\")),
    ax.add_patch(Circle((3.3, 0.7), 0.5, fill=False, hatch="xx")),
    ax.add_patch(Rectangle((1.6, 0.2), 0.9, 0.6, fill=False, hatch="|")),
    ax.add_patch(Rectangle((1.6, 1.1), 0.9, 0.5, fill=False, hatch="-")),
]
ins = fig.add_axes([0.55, 0.55, 0.4, 0.4])
ins.set_xticks([])
ins.set_yticks([])
patches.append(ins.add_patch(Rectangle((0.2, 0.2), 0.5, 0.5, fill=False, hatch="+")))
fig.savefig("matplotlib_hatches.svg", metadata={"Date": None})
fig.savefig("matplotlib_hatches.pdf", metadata={"CreationDate": None})


def flattened(path):
    """The closed outline of a path in display points, its curves in 64 steps."""
    pts = []
    for curve, _ in path.iter_bezier():
        n = 1 if curve.degree == 1 else 64
        for k in range(1, n + 1) if pts else range(0, n + 1):
            pts.append(tuple(curve.point_at_t(k / n)))
    return pts


def clip_convex(a, b, poly):
    """The part of segment a-b inside the convex polygon poly (Cyrus-Beck), or None."""
    cx = sum(p[0] for p in poly) / len(poly)
    cy = sum(p[1] for p in poly) / len(poly)
    t0, t1 = 0.0, 1.0
    d = (b[0] - a[0], b[1] - a[1])
    for p, q in zip(poly, poly[1:] + poly[:1]):
        n = (q[1] - p[1], p[0] - q[0])
        if n[0] * (cx - p[0]) + n[1] * (cy - p[1]) < 0:
            n = (-n[0], -n[1])
        num = n[0] * (a[0] - p[0]) + n[1] * (a[1] - p[1])
        den = n[0] * d[0] + n[1] * d[1]
        if abs(den) < 1e-12:
            if num < 0:
                return None
            continue
        t = -num / den
        if den > 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
    if t1 - t0 < 1e-9:
        return None
    return (a[0] + t0 * d[0], a[1] + t0 * d[1]), (a[0] + t1 * d[0], a[1] + t1 * d[1])


def box(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def write_facts(name, patches, frames, page_h):
    segs = []
    top = page_h * 72.0
    for patch in patches:
        outline = flattened(patch.get_path().transformed(patch.get_transform()))
        if math.dist(outline[0], outline[-1]) < 1e-6:
            outline.pop()
        segs += list(zip(outline, outline[1:] + outline[:1]))
        hatch = Path.hatch(patch.get_hatch())
        lines = []
        verts = hatch.vertices * SIDE
        for i, code in enumerate(hatch.codes):
            if code == Path.LINETO:
                lines.append((tuple(verts[i - 1]), tuple(verts[i])))
        xs = [p[0] for p in outline]
        ys = [p[1] for p in outline]
        for cx in range(math.floor(min(xs) / SIDE) - 1, math.ceil(max(xs) / SIDE) + 1):
            for cy in range(math.floor((min(ys) - top) / SIDE) - 1, math.ceil((max(ys) - top) / SIDE) + 1):
                ox, oy = cx * SIDE, top + cy * SIDE
                cell = box(ox, oy, ox + SIDE, oy + SIDE)
                for a, b in lines:
                    s = clip_convex((a[0] + ox, a[1] + oy), (b[0] + ox, b[1] + oy), cell)
                    s = s and clip_convex(s[0], s[1], outline)
                    if s and math.dist(*s) > 1e-6:
                        segs.append(s)
    for frame in frames:
        corners = box(frame.x0, frame.y0, frame.x1, frame.y1)
        segs += list(zip(corners, corners[1:] + corners[:1]))
    with open(name, "w") as f:
        f.write("# made by: matplotlib %s\n" % matplotlib.__version__)
        for a, b in segs:
            f.write("seg %.4f %.4f %.4f %.4f\n" % (a[0] * PT, a[1] * PT, b[0] * PT, b[1] * PT))


write_facts("matplotlib_hatches.facts", patches, [ins.get_window_extent()], H)

# A hatch with a face colour, whose cells carry the face as their ground: in PDF alone (the SVG
# library draws its cells one by one, ground and all).
face_fig = plt.figure(figsize=(2, 1.5), dpi=72)
face_ax = face_fig.add_axes([0, 0, 1, 1])
face_ax.set_axis_off()
face_ax.set_xlim(0, 2)
face_ax.set_ylim(0, 1.5)
face = face_ax.add_patch(Rectangle((0.3, 0.3), 1.2, 0.8, facecolor="#ffcc00", edgecolor="#000000", hatch="x"))
face_fig.savefig("matplotlib_hatch_face.pdf", metadata={"CreationDate": None})
write_facts("matplotlib_hatch_face.facts", [face], [], 1.5)
