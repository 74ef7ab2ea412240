#!/usr/bin/python3
"""The drawings of make.sh and their facts.

make_drawings.py inputs DIR   writes the tools' inputs into DIR (an Inkscape SVG, HPGL,
                              PostScript and a FIG file)
make_drawings.py tools DIR    writes svgwrite's SVG and matplotlib's SVG and PDF here, and
                              matplotlib's own placement of its plot into DIR
make_drawings.py facts DIR    prints route.facts: each file's shapes as its tool placed them,
                              in millimetres with y up from the bottom of the file's page

A fact a line, the file first:
  poly COLOUR closed|open x y ...   a polyline of that stroke colour with these vertices
  ellipse COLOUR cx cy rx ry        a circle or ellipse of that stroke colour
  vertices COLOUR x y ...           a polyline of that colour passes through these points
  empty x0 y0 x1 y1                 nothing is cut inside this box (hidden content)
  within COLOUR x0 y0 x1 y1         every polyline of that stroke colour lies inside this box,
                                    one at least (what a clip leaves of it)
  only                              every polyline cut is one of the file's poly and ellipse facts
  text x0 y0 x1 y1                  the outlines of a text are cut inside this box, and only there
  named                             the read names what it does not cut (text in a font the PDF
                                    converter does not outline), so the job ends 4 (as it does
                                    for colours past the pen table)
  background                        the read line names a fill of the background (white, or the
                                    whole page), which is not cut
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

MM_PER_PT = 25.4 / 72
MM_PER_PX = 25.4 / 96
SVG = "{http://www.w3.org/2000/svg}"


def num(v):
    return "%.4f" % v


def poly(name, colour, closed, pts):
    return "%s poly %s %s %s" % (name, colour, "closed" if closed else "open",
                                 " ".join(num(c) for p in pts for c in p))


def ellipse(name, colour, cx, cy, rx, ry):
    return "%s ellipse %s %s %s %s %s" % (name, colour, num(cx), num(cy), num(rx), num(ry))


# ---- the inputs ----

# An Inkscape 1.2 drawing on a 120 x 80 mm page in mm: a rect and a circle stroked in styles, a
# path of relative commands in a group turned and moved, a clone of the rect, a text, and a
# hidden layer with a square that must not be cut.
INKSCAPE = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg width="120mm" height="80mm" viewBox="0 0 120 80" version="1.1" id="svg1"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns:xlink="http://www.w3.org/1999/xlink"
   xmlns="http://www.w3.org/2000/svg" xmlns:svg="http://www.w3.org/2000/svg">
  <sodipodi:namedview id="namedview1" inkscape:document-units="mm"/>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1">
    <rect style="fill:none;stroke:#ff0000;stroke-width:0.5" id="rect1" width="30" height="15" x="10" y="10"/>
    <circle style="fill:none;stroke:#0000ff;stroke-width:0.5" id="circle1" cx="60" cy="20" r="8"/>
    <g id="g1" transform="translate(20,40) rotate(30)">
      <path style="fill:none;stroke:#008000;stroke-width:0.5" d="m 0,0 h 20 v 10" id="path1"/>
    </g>
    <use x="0" y="0" xlink:href="#rect1" id="use1" transform="translate(70)"/>
    <text xml:space="preserve" style="font-size:8px;font-family:sans-serif;fill:#000000;stroke:none" x="10" y="70" id="text1"><tspan sodipodi:role="line" id="tspan1" x="10" y="70">Ab</tspan></text>
  </g>
  <g inkscape:label="Hidden" inkscape:groupmode="layer" id="layer2" style="display:none">
    <rect style="fill:none;stroke:#ff00ff;stroke-width:0.5" id="rect2" width="20" height="20" x="50" y="50"/>
  </g>
</svg>
"""


def inkscape_facts(name):
    h = 80
    out = [poly(name, "#ff0000", True, [(10, h - 10), (40, h - 10), (40, h - 25), (10, h - 25)]),
           ellipse(name, "#0000ff", 60, h - 20, 8, 8)]
    a = math.radians(30)
    turned = [(20 + x * math.cos(a) - y * math.sin(a), 40 + x * math.sin(a) + y * math.cos(a))
              for x, y in [(0, 0), (20, 0), (20, 10)]]
    out.append(poly(name, "#008000", False, [(x, h - y) for x, y in turned]))
    out.append(poly(name, "#ff0000", True, [(80, h - 10), (110, h - 10), (110, h - 25), (80, h - 25)]))
    # The text "Ab" from its baseline's start at (10, 70), 8 mm high: two letters as wide as
    # they are high at most, descending a quarter of the size at most.
    size, x, base = 8, 10, h - 70
    out.append("%s text %s %s %s %s" % (name, num(x), num(base - size / 4), num(x + 2 * size), num(base + size)))
    out += ["%s empty 49 9 71 31" % name, "%s only" % name]
    return out


# HPGL in plotter units (40 a millimetre): a frame in pen 1, a line in pen 2 and a circle in pen 3.
HPGL = "IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;SP2;PU400,400;PD1600,1200;SP3;PU3000,1000;CI400;PU;SP0;\n"

# PostScript in points: five shapes, two of which pstoedit's libplot places below its page.
PS_SHAPES = [
    ("rect", "red", [(20, 300), (120, 300), (120, 360), (20, 360)]),
    ("circle", "blue", (200, 380, 40)),
    ("zigzag", "green", [(260, 300), (300, 360), (340, 300)]),
    ("triangle", "magenta", [(20, 20), (120, 20), (70, 80)]),
    ("line", "cyan", [(150, 10), (300, 60)]),
]
PS_COLOURS = {"red": "1 0 0", "blue": "0 0 1", "green": "0 1 0", "magenta": "1 0 1", "cyan": "0 1 1"}
HEX = {"red": "#ff0000", "blue": "#0000ff", "green": "#00ff00", "magenta": "#ff00ff", "cyan": "#00ffff"}


def postscript():
    lines = ["%!PS-Adobe-3.0", "%%BoundingBox: 0 0 400 400", "1 setlinewidth"]
    for kind, colour, geo in PS_SHAPES:
        lines.append(PS_COLOURS[colour] + " setrgbcolor newpath")
        if kind == "circle":
            lines.append("%g %g %g 0 360 arc closepath stroke" % geo)
            continue
        lines.append("%g %g moveto" % geo[0])
        lines += ["%g %g lineto" % p for p in geo[1:]]
        lines.append("closepath stroke" if kind in ("rect", "triangle") else "stroke")
    lines.append("showpage")
    return "\n".join(lines) + "\n"


# FIG in 1200 units an inch: an open polyline in red, a box in blue, a circle in green.
FIG = """#FIG 3.2  Produced by make_drawings.py
Landscape
Center
Metric
A4
100.00
Single
-2
1200 2
2 1 0 1 4 7 50 -1 -1 0.000 0 0 -1 0 0 3
\t 1200 1200 3600 1200 3600 2400
2 2 0 1 1 7 50 -1 -1 0.000 0 0 -1 0 0 5
\t 1200 3000 2400 3000 2400 3600 1200 3600 1200 3000
1 3 0 1 2 7 50 -1 -1 0.000 1 0.0000 4800 2400 600 600 4800 2400 5400 2400
"""


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# ---- the files' own placement ----

def root_of(path):
    return ET.parse(path).getroot()


def length_pt(text):
    m = re.fullmatch(r"\s*([0-9.]+)\s*(pt|in|mm|px|)\s*", text)
    v, unit = float(m.group(1)), m.group(2)
    return v * {"pt": 1, "in": 72, "mm": 72 / 25.4, "px": 0.75, "": 0.75}[unit]


def fig2dev_facts(name):
    # The viewBox, in FIG units, fitted into the page's points keeping its shape, centred.
    r = root_of(name)
    x0, y0, w, h = (float(v) for v in r.get("viewBox").split())
    wpt, hpt = length_pt(r.get("width")), length_pt(r.get("height"))
    k = min(wpt / w, hpt / h)
    ox, oy = (wpt - w * k) / 2, (hpt - h * k) / 2

    def mm(x, y):
        return (((x - x0) * k + ox) * MM_PER_PT, (hpt - ((y - y0) * k + oy)) * MM_PER_PT)

    c = mm(4800, 2400)
    return [poly(name, "#ff0000", False, [mm(1200, 1200), mm(3600, 1200), mm(3600, 2400)]),
            poly(name, "#0000ff", True, [mm(1200, 3000), mm(2400, 3000), mm(2400, 3600), mm(1200, 3600)]),
            ellipse(name, "#00ff00", c[0], c[1], 600 * k * MM_PER_PT, 600 * k * MM_PER_PT),
            "%s only" % name]


def pstoedit_facts(name):
    # libplot's page: a viewBox of 0 0 1 1 stretched over the page, its content group moved and
    # scaled from PostScript points.
    r = root_of(name)
    wpt, hpt = length_pt(r.get("width")), length_pt(r.get("height"))
    g = r.find(SVG + "g")
    m = re.fullmatch(r"\s*translate\(([-0-9.e]+),([-0-9.e]+)\)\s*scale\(1,-1\)\s*scale\(([-0-9.e]+)\)\s*",
                     g.get("transform"))
    tx, ty, s = (float(v) for v in m.groups())

    def mm(x, y):
        return ((tx + s * x) * wpt * MM_PER_PT, (1 - (ty - s * y)) * hpt * MM_PER_PT)

    out = []
    for kind, colour, geo in PS_SHAPES:
        if kind == "circle":
            cx, cy = mm(geo[0], geo[1])
            out.append(ellipse(name, HEX[colour], cx, cy, geo[2] * s * wpt * MM_PER_PT, geo[2] * s * hpt * MM_PER_PT))
        else:
            out.append(poly(name, HEX[colour], kind in ("rect", "triangle"), [mm(x, y) for x, y in geo]))
    # libplot paints its page white first: a background, named but not cut.
    return out + ["%s only" % name, "%s background" % name]


def hp2xx_facts(name):
    # hp2xx writes a viewBox without a size: its user units are px, and y runs down the page.
    # Its paths are M and L only, each group of one pen stroked in its style's colour.
    r = root_of(name)
    vb = [float(v) for v in r.get("viewBox").split()]
    out = []
    for g in r.iter(SVG + "g"):
        m = re.search(r"stroke:rgb\((\d+),(\d+),(\d+)\)", g.get("style", ""))
        for p in g.findall(SVG + "path"):
            nums = [float(v) for v in re.findall(r"[-0-9.]+", p.get("d"))]
            pts = []
            for i in range(0, len(nums), 2):
                p = ((nums[i] - vb[0]) * MM_PER_PX, (vb[1] + vb[3] - nums[i + 1]) * MM_PER_PX)
                if not pts or p != pts[-1]:  # a repeated point draws nothing
                    pts.append(p)
            closed = len(pts) > 2 and pts[0] == pts[-1]
            if closed:
                pts = pts[:-1]
            out.append(poly(name, "#%02x%02x%02x" % tuple(int(v) for v in m.groups()), closed, pts))
    return out + ["%s only" % name]


def svgwrite_drawing(name):
    import svgwrite

    d = svgwrite.Drawing(name, size=("120mm", "80mm"), viewBox="0 0 120 80", profile="full")
    d.add(d.rect((10, 10), (30, 15), stroke="red", fill="none"))
    d.add(d.circle((60, 20), 8, stroke="blue", fill="none"))
    d.add(d.ellipse((95, 20), (12, 6), stroke="green", fill="none"))
    d.add(d.line((10, 40), (50, 45), stroke="black"))
    d.add(d.polyline([(60, 40), (70, 50), (80, 40)], stroke="orange", fill="none"))
    d.add(d.polygon([(90, 40), (110, 40), (100, 55)], stroke="purple", fill="none"))
    d.add(d.path(d="m 10,60 h 20 v 10 l -5,5", stroke="navy", fill="none"))
    g = d.g(transform="translate(50,60) scale(2)")
    g.add(d.rect((0, 0), (10, 5), stroke="teal", fill="none"))
    d.add(g)
    d.save()


def svgwrite_facts(name):
    h = 80
    return [poly(name, "#ff0000", True, [(10, h - 10), (40, h - 10), (40, h - 25), (10, h - 25)]),
            ellipse(name, "#0000ff", 60, h - 20, 8, 8),
            ellipse(name, "#008000", 95, h - 20, 12, 6),
            poly(name, "#000000", False, [(10, h - 40), (50, h - 45)]),
            poly(name, "#ffa500", False, [(60, h - 40), (70, h - 50), (80, h - 40)]),
            poly(name, "#800080", True, [(90, h - 40), (110, h - 40), (100, h - 55)]),
            poly(name, "#000080", False, [(10, h - 60), (30, h - 60), (30, h - 70), (25, h - 75)]),
            poly(name, "#008080", True, [(50, h - 60), (70, h - 60), (70, h - 70), (50, h - 70)]),
            "%s only" % name]


def matplotlib_drawing(scratch):
    # A 120 x 80 mm figure: a line whose last points lie past the axes' x limit (clipped by the
    # axes), a hatched bar, and axis labels. matplotlib 3.6 draws a hatch in the bar's edge
    # colour when one is given, whatever hatch.color says.
    import json

    import matplotlib

    matplotlib.use("Agg")
    matplotlib.rcParams["svg.hashsalt"] = "vorn"
    matplotlib.rcParams["hatch.color"] = "#2ca02c"
    import matplotlib.pyplot as plt

    fig = plt.figure(figsize=(120 / 25.4, 80 / 25.4), dpi=72)
    ax = fig.add_axes([0.15, 0.2, 0.8, 0.7])
    xs, ys = [0, 1, 2, 3, 4, 5], [0, 2, 1, 3, 2, 4]
    ax.plot(xs, ys, color="#1f77b4")
    ax.bar([1.5], [2], width=0.8, fill=False, edgecolor="#d62728", hatch="//")
    ax.set_xlim(0, 3.5)
    ax.set_ylim(0, 4.5)
    ax.set_xlabel("x")
    fig.savefig("matplotlib_plot.svg", metadata={"Date": None})
    fig.savefig("matplotlib_plot.pdf", metadata={"CreationDate": None, "ModDate": None})
    # Display units at 72 dpi are points from the figure's lower left corner.
    td = ax.transData.transform
    placed = {
        "line": [list(td((x, y))) for x, y in zip(xs, ys) if x <= 3.5],
        "bar": [list(td(p)) for p in [(1.1, 0), (1.9, 0), (1.9, 2), (1.1, 2)]],
        "axes": [list(ax.transAxes.transform(p)) for p in [(0, 0), (1, 0), (1, 1), (0, 1)]],
    }
    write(scratch + "/matplotlib.json", json.dumps(placed))


def matplotlib_facts(name, scratch):
    import json

    with open(scratch + "/matplotlib.json") as f:
        placed = json.load(f)

    def mm(pts):
        return [(x * MM_PER_PT, y * MM_PER_PT) for x, y in pts]

    def within(colour, pts):
        xs, ys = [x for x, _ in mm(pts)], [y for _, y in mm(pts)]
        return "%s within %s %s %s %s %s" % (name, colour, num(min(xs)), num(min(ys)), num(max(xs)), num(max(ys)))

    line = " ".join(num(c) for p in mm(placed["line"]) for c in p)
    # The hatch is clipped to its bar (in the bar's colour: the outline and the hatch inside
    # it) and the line to the axes, whose right edge the line's last points pass.
    return ["%s vertices #1f77b4 %s" % (name, line),
            within("#1f77b4", placed["axes"]),
            poly(name, "#d62728", True, mm(placed["bar"])),
            within("#d62728", placed["bar"]),
            "%s vertices #000000 %s" % (name, " ".join(num(c) for p in mm(placed["axes"]) for c in p)),
            "%s background" % name] + (["%s named" % name] if name.endswith(".pdf") else [])


def main():
    step, scratch = sys.argv[1], sys.argv[2]
    if step == "inputs":
        write(scratch + "/inkscape_input.svg", INKSCAPE)
        write(scratch + "/shapes.hpgl", HPGL)
        write(scratch + "/shapes.ps", postscript())
        write(scratch + "/shapes.fig", FIG)
    elif step == "tools":
        svgwrite_drawing("svgwrite_shapes.svg")
        matplotlib_drawing(scratch)
    else:
        facts = inkscape_facts("inkscape_shapes.svg") + inkscape_facts("inkscape_shapes_plain.svg")
        facts += svgwrite_facts("svgwrite_shapes.svg") + hp2xx_facts("hp2xx_shapes.svg")
        facts += pstoedit_facts("pstoedit_shapes.svg") + fig2dev_facts("fig2dev_shapes.svg")
        facts += matplotlib_facts("matplotlib_plot.svg", scratch) + matplotlib_facts("matplotlib_plot.pdf", scratch)
        print("\n".join(facts))


main()
