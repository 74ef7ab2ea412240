#!/usr/bin/python3
"""Writes the real-tool drawings of tool_files.facts with Debian's python3-ezdxf 0.18.1,
python3-svgwrite 1.4.3 and python3-matplotlib 3.6.3, and prints the facts of each file made
here and by make_tool_files.sh: one file a line,
  FILE polylines=N closed=N colours=KIND:C,C,... extents=X0,Y0,X1,Y1 [points=N] [notread=TEXT]
KIND is aci (DXF colour numbers), rgb (decimal) or pen (the pen itself); one colour per
polyline, sorted, -1 for a path without a stroke (pen 0);
extents in the reader's units (DXF drawing units, millimetres for SVG and PDF, y up);
notread is the "not read" output line the file must give, else none may come.
For the DXF files the facts are ezdxf's own reading of the file; for the others, what the
script or the PostScript put in."""
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.lldxf.encoding import decode_dxf_unicode

PT = 25.4 / 72
facts = []


def fact(name, polylines, closed, kind, colours, ext, points=None, notread=None):
    line = "%s polylines=%d closed=%d colours=%s:%s extents=%s" % (
        name, polylines, closed, kind, ",".join(str(c) for c in sorted(colours)),
        ",".join("%.4f" % v for v in ext))
    if points is not None:
        line += " points=%d" % points
    if notread:
        line += " notread=" + notread
    facts.append(line)


# ezdxf in four versions: the same drawing, and a TEXT of Latin and Chinese letters that the
# older versions escape as \U+XXXX (the reader's text mode 2 keeps it as a remark).
for version in ("R12", "R2000", "R2010", "R2018"):
    doc = ezdxf.new(version)
    doc.layers.add("CUT", color=1)
    doc.layers.add("DRAW", color=5)
    msp = doc.modelspace()
    # R12 has no LWPOLYLINE: ezdxf writes POLYLINE and VERTEX records there.
    add = msp.add_polyline2d if version == "R12" else msp.add_lwpolyline
    add([(0, 0), (40, 0), (40, 20), (0, 20)], close=True, dxfattribs={"layer": "CUT"})
    add([(50, 0), (60, 10), (70, 0)], dxfattribs={"layer": "DRAW"})
    msp.add_line((0, 30), (40, 30), dxfattribs={"color": 3})
    msp.add_circle((100, 10), 10, dxfattribs={"layer": "CUT"})
    msp.add_text("Ä ö 切割", dxfattribs={"height": 5, "insert": (0, 40)})
    name = "ezdxf_%s.dxf" % version.lower()
    doc.saveas(name)
    back = ezdxf.readfile(name)
    shapes = [e for e in back.modelspace() if e.dxftype() != "TEXT"]
    box = bbox.extents(shapes)
    colours, closed = [], 0
    for e in shapes:
        c = e.dxf.color
        colours.append(c if 1 <= c <= 255 else back.layers.get(e.dxf.layer).dxf.color)
        closed += e.dxftype() == "CIRCLE" or (e.dxftype() in ("LWPOLYLINE", "POLYLINE") and e.is_closed)
    # ezdxf gives the escapes of the older versions as they stand; its decoder turns them back.
    text = [decode_dxf_unicode(e.dxf.text) for e in back.modelspace() if e.dxftype() == "TEXT"]
    assert text == ["Ä ö 切割"], text
    fact(name, len(shapes), closed, "aci", colours, (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))

# ezdxf's block attributes, R12 and R2018: two references to a block of one closed outline on
# the reference's layer, each followed by its ATTRIB values up to its SEQEND. The reader draws
# no attribute value: each one that would show (not invisible, not empty) is named.
for version in ("R12", "R2018"):
    doc = ezdxf.new(version)
    doc.layers.add("CUT", color=1)
    doc.layers.add("DRAW", color=5)
    blk = doc.blocks.new("LABEL")
    blk.add_polyline2d([(0, 0), (30, 0), (30, 10), (0, 10)], close=True)
    blk.add_attdef("NAME", (2, 3), dxfattribs={"height": 4})
    msp = doc.modelspace()
    first = msp.add_blockref("LABEL", (10, 10), dxfattribs={"layer": "CUT"})
    first.add_attrib("NAME", "Ä 切割", (12, 13), dxfattribs={"height": 4})
    second = msp.add_blockref("LABEL", (50, 20), dxfattribs={"layer": "DRAW", "rotation": 90})
    second.add_attrib("NAME", "B-2", (48, 22), dxfattribs={"height": 4})
    second.add_attrib("CODE", "hidden", (48, 30), dxfattribs={"height": 4, "flags": 1})
    second.add_attrib("NOTE", "", (48, 34), dxfattribs={"height": 4})
    name = "ezdxf_attribs_%s.dxf" % version.lower()
    doc.saveas(name)
    back = ezdxf.readfile(name)
    refs = back.modelspace().query("INSERT")
    outlines = [(r, e) for r in refs for e in r.virtual_entities() if e.dxftype() in ("POLYLINE", "LWPOLYLINE")]
    xy = [(v[0], v[1]) for _, e in outlines for v in e.points()]
    shown = sum(1 for r in refs for a in r.attribs if not a.is_invisible and a.dxf.text.strip())
    assert shown == 2, shown
    fact(name, len(outlines), sum(e.is_closed for _, e in outlines), "aci",
         [back.layers.get(r.dxf.layer).dxf.color for r, _ in outlines],
         (min(x for x, _ in xy), min(y for _, y in xy), max(x for x, _ in xy), max(y for _, y in xy)),
         notread="%d ATTRIB" % shown)

# ezdxf's entities outside the DXF reader's subset (an R2000 file): two HATCHes, a rendered
# DIMENSION (its lines live in an anonymous block only the DIMENSION refers to), a SOLID, a
# TRACE and a 3DFACE beside a drawing the reader reads; a block of a circle and a HATCH placed
# twice, and a block of a HATCH and a SOLID that nothing places. Both DXF methods name what
# they pass over by kind and count: a block's once, when the drawing first places it; a
# definition nothing places loses nothing.
doc = ezdxf.new("R2000")
doc.layers.add("CUT", color=1)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (80, 0), (80, 50), (0, 50)], close=True, dxfattribs={"layer": "CUT"})
msp.add_line((0, 60), (80, 60), dxfattribs={"color": 3})
for x in (10, 50):
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(x, 10), (x + 20, 10), (x + 20, 30), (x, 30)], is_closed=True)
msp.add_linear_dim(base=(0, 70), p1=(0, 60), p2=(80, 60)).render()
msp.add_solid([(10, 35), (30, 35), (20, 45)])
msp.add_trace([(40, 35), (60, 35), (60, 40), (40, 40)])
msp.add_3dface([(65, 35), (75, 35), (70, 45)])
mark = doc.blocks.new("MARK")
mark.add_circle((0, 0), 5)
hatch = mark.add_hatch(color=1)
hatch.paths.add_polyline_path([(-2, -2), (2, -2), (2, 2), (-2, 2)], is_closed=True)
unused = doc.blocks.new("UNUSED")
hatch = unused.add_hatch(color=1)
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
unused.add_solid([(0, 0), (1, 0), (0, 1)])
for y in (10, 40):
    msp.add_blockref("MARK", (100, y), dxfattribs={"layer": "CUT"})
name = "ezdxf_skipped_r2000.dxf"
doc.saveas(name)
back = ezdxf.readfile(name)
assert all(e.dxftype() == "VIEWPORT" for e in back.layout("Layout1")), "paper space holds more than a viewport"
READ = ("LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "POLYLINE", "LWPOLYLINE", "SPLINE", "TEXT", "MTEXT")
shapes, skipped, named = [], {}, set()


def passed_over(entities):
    for e in entities:
        kind = e.dxftype()
        if kind == "INSERT":
            if e.dxf.name not in named:
                named.add(e.dxf.name)
                passed_over(back.blocks.get(e.dxf.name))
        elif kind not in READ and kind not in ("VIEWPORT", "ATTDEF"):
            skipped[kind] = skipped.get(kind, 0) + 1  # a dict keeps the order first met


passed_over(back.modelspace())
for e in back.modelspace():
    if e.dxftype() == "INSERT":
        shapes += [(v, back.layers.get(e.dxf.layer).dxf.color) for v in e.virtual_entities() if v.dxftype() in READ]
    elif e.dxftype() in READ:
        shapes.append((e, e.dxf.color if 1 <= e.dxf.color <= 255 else back.layers.get(e.dxf.layer).dxf.color))
box = bbox.extents([e for e, _ in shapes])
fact(name, len(shapes), sum(e.dxftype() == "CIRCLE" or (e.dxftype() == "LWPOLYLINE" and e.closed) for e, _ in shapes),
     "aci", [c for _, c in shapes], (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y),
     notread=", ".join("%d %s" % (n, k) for k, n in skipped.items()))

# pstoedit's DXF of tool_colours.ps (made by make_tool_files.sh), as ezdxf reads it.
back = ezdxf.readfile("pstoedit_colours.dxf")
shapes = [e for e in back.modelspace() if e.dxftype() in ("POLYLINE", "LWPOLYLINE", "LINE")]
# The extents of the vertices: ezdxf's box would add the polylines' widths.
xy = [(v.x, v.y) for e in shapes for v in e.points()]
colours = []
for e in shapes:
    c = e.dxf.color
    colours.append(c if 1 <= c <= 255 else back.layers.get(e.dxf.layer).dxf.color)
fact("pstoedit_colours.dxf", len(shapes), sum(e.is_closed for e in shapes), "aci", colours,
     (min(x for x, _ in xy), min(y for _, y in xy), max(x for x, _ in xy), max(y for _, y in xy)))

# pstoedit's HPGL of the same PostScript: one pen, the coordinates of the PostScript in mm.
fact("pstoedit_colours.hpgl", 4, 1, "pen", [1, 1, 1, 1], (72 * PT, 72 * PT, 360 * PT, 372 * PT), 5 + 4 + 3 + 2)

# Ghostscript's PDF of it, through the converter: the same drawing and its colours.
fact("ps2pdf_colours.pdf", 4, 1, "rgb", [0xff0000, 0x0000ff, 0x00ff00, 0x000000],
     (72 * PT, 72 * PT, 360 * PT, 372 * PT), 5 + 4 + 3 + 2)

# Inkscape's plain SVG of inkscape_input.svg (make_tool_files.sh), in mm on a 60 mm page.
fact("inkscape_plain.svg", 3, 1, "rgb", [0xff0000, 0x0000ff, 0x000000], (10, 60 - 55, 90, 60 - 10),
     notread="1 rect")
# Its objects turned into paths: the rect becomes a path stroked in a style.
fact("inkscape_paths.svg", 3, 1, "rgb", [0xff0000, 0x0000ff, 0x000000], (10, 60 - 55, 90, 60 - 10),
     notread="1 path with a style stroke")

# svgwrite: two paths it reads (one moved by a matrix written with blanks), and one of each
# shape and form outside the subset.
import svgwrite

d = svgwrite.Drawing("svgwrite_shapes.svg", size=("100mm", "80mm"), profile="full")
d.add(d.path(d="M 10 10 L 30 10 L 30 20 Z", stroke="#ff0000", fill="none"))
p = d.path(d="M 0 0 L 20 0", stroke="#0000ff", fill="none")
p.matrix(1, 0, 0, 1, 50, 30)
d.add(p)
d.add(d.rect((10, 40), (10, 5), stroke="#000000", fill="none"))
d.add(d.circle((30, 50), 5, stroke="#000000", fill="none"))
d.add(d.ellipse((50, 50), (8, 4), stroke="#000000", fill="none"))
d.add(d.line((60, 60), (70, 60), stroke="#000000"))
d.add(d.polyline([(10, 70), (20, 75), (30, 70)], stroke="#000000", fill="none"))
d.add(d.polygon([(40, 70), (50, 75), (60, 70)], stroke="#000000", fill="none"))
d.add(d.text("svg", insert=(70, 70)))
d.add(d.path(d="m 80 10 l 5 5", stroke="#000000", fill="none"))
q = d.path(d="M 80 30 L 90 30", stroke="#000000", fill="none")
q.translate(1, 1)
d.add(q)
g = d.g(transform="translate(5,5)")
g.add(d.path(d="M 80 50 L 90 50", stroke="#000000", fill="none"))
d.add(g)
d.save()
fact("svgwrite_shapes.svg", 2, 1, "rgb", [0xff0000, 0x0000ff], (10, 80 - 30, 70, 80 - 10),
     notread="1 rect, 1 circle, 1 ellipse, 1 line, 2 polyline or polygon, 1 text, "
             "1 path with relative commands, 1 transform other than matrix, 1 g with transform")

# matplotlib: a 100 x 60 mm figure; its lines are stroked in styles, its ticks placed by x and
# y, its glyphs in transformed groups. Only its two white fill patches are in the subset.
import matplotlib

matplotlib.use("Agg")
matplotlib.rcParams["svg.hashsalt"] = "vorn"
matplotlib.rcParams["pdf.compression"] = 0
import matplotlib.pyplot as plt

fig = plt.figure(figsize=(100 / 25.4, 60 / 25.4))
ax = fig.add_axes([0.15, 0.2, 0.8, 0.7])
ax.plot([0, 1, 2, 3], [0, 2, 1, 3], color="#1f77b4")
ax.set_xlabel("x")
fig.savefig("matplotlib_plot.svg", metadata={"Date": None})
fig.savefig("matplotlib_plot.pdf", metadata={"CreationDate": None, "ModDate": None})

# The facts of matplotlib's SVG, from the file as an XML tree: the paths drawn in the subset
# (fills without a stroke, pen 0) and, in document order, what lies outside it.
import re
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
order, counts, drawn = [], {}, []


def outside(kind):
    if kind not in counts:
        order.append(kind)
        counts[kind] = 0
    counts[kind] += 1


def walk(el, hidden):
    tag = el.tag.replace(SVG, "")
    if tag in ("defs", "clipPath", "style", "metadata"):
        return
    if tag == "g" and el.get("transform"):
        if not hidden:
            outside("g with transform")
        hidden = True
    if not hidden:
        style = el.get("style", "")
        if tag == "path":
            stroke = re.search(r"stroke\s*:\s*([^;]+)", style)
            if stroke and stroke.group(1).strip() != "none":
                outside("path with a style stroke")
            else:
                drawn.append(el.get("d"))
        elif tag == "use":
            if float(el.get("x", 0)) or float(el.get("y", 0)):
                outside("use with x or y")
    for child in el:
        walk(child, hidden)


def plural(kind, n):
    """The reader's English kind for n of them: a kind in words takes its plural, a name stays."""
    for one in ("path ", "character "):
        if n != 1 and kind.startswith(one):
            return one[:-1] + "s " + kind[len(one):]
    return kind


walk(ET.parse("matplotlib_plot.svg").getroot(), False)
assert all(re.fullmatch(r"[ML0-9.\s]+z\s*", d) for d in drawn), drawn
fact("matplotlib_plot.svg", len(drawn), len(drawn), "rgb", [-1] * len(drawn), (0, 0, 100, 60),
     notread=", ".join("%d %s" % (counts[k], plural(k, counts[k])) for k in order))

# Its PDF draws the same figure: the two fills, and every stroke of the SVG (the ticks' one
# path each) in its colour; it paints each tick's marker with a fill as well, which the
# converter gives as a path of its own without a stroke. Its text is in Type 3 fonts, which
# the converter gives as glyph groups, one use a character, where the SVG has one glyph use a
# character.
root = ET.parse("matplotlib_plot.svg").getroot()
strokes = []
for el in root.iter():
    stroke = re.search(r"stroke\s*:\s*#([0-9a-f]{6})", el.get("style", ""))
    if el.tag == SVG + "path" and stroke and not el.get("id"):
        strokes.append(int(stroke.group(1), 16))
    if el.tag == SVG + "use" and (el.get("x") or el.get("y")) and stroke:
        strokes.append(int(stroke.group(1), 16))
chars = sum(1 for g in root.iter(SVG + "g") if g.get("transform") for _ in g.iter(SVG + "use"))
ticks = counts["use with x or y"]
fact("matplotlib_plot.pdf", 2 + ticks + len(strokes), 2, "rgb", [-1] * (2 + ticks) + strokes, (0, 0, 100, 60),
     notread="%d %s" % (chars, plural("character of text not in outlines", chars)))
print("\n".join(facts))
