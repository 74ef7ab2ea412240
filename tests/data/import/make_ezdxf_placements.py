#!/usr/bin/python3
"""Writes the DXF fixtures of placed and mirrored entities with Debian's python3-ezdxf 0.18.1,
each with its facts: what ezdxf itself makes of the written file, read back.

ezdxf_arrays.dxf: INSERTs with column and row counts (a 1 x 4 and a 3 x 1 array, a 3 x 4
array turned 30 degrees and scaled, and a 2 x 2 array inside a block that is itself placed
twice). Facts: "line x0 y0 x1 y1" for every LINE of the drawing exploded by ezdxf
(multi_insert for the arrays, virtual_entities for the blocks).

ezdxf_mirrored.dxf: each 2D entity kind as CAD's mirror command writes it, with the extrusion
(0, 0, -1): LWPOLYLINE with a bulge, 2D POLYLINE, INSERT, ELLIPSE, CIRCLE and ARC, and one
CIRCLE in the plane of the extrusion (0.6, 0, 0.8). Facts: "path N" and then "p x y" for the
points of ezdxf's own world path of each entity (ezdxf.path.make_path, INSERTs exploded),
flattened to 0.005 mm.

ezdxf_rational.dxf: rational splines: a quarter circle of radius 50 of degree 2 (weights 1,
1/sqrt 2, 1), a weighted arc of degree 2, and a weighted cubic. Facts: "spline N", then
"p x y" for 400 points of ezdxf's own curve (construction_tool(), a NURBS curve).

ezdxf_justified.dxf: a TEXT for each justification (72 with 73, aligned and fit), turned and
mirrored ones among them, and an MTEXT for each attachment point, one with a reference width
that wraps it, a turned one and a mirrored one. Facts, one line a text:
  "text H V x y ux uy vx vy len" (H, V: 72 and 73; x y: ezdxf's alignment point in the world;
  u, v: the world directions of the text's x and up; len: for aligned and fit the distance
  between the two alignment points, else 0)
  "mtext A W x y ux uy vx vy" (A: attachment point; W: reference width, 0 none)."""
import math

import ezdxf
from ezdxf import path as ezpath
from ezdxf.math import OCS, Vec3

# Arrays.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
cell = doc.blocks.new("CELL", base_point=(0, 0))
for a, b in [((0, 0), (20, 0)), ((20, 0), (20, 10)), ((20, 10), (0, 10)), ((0, 10), (0, 0))]:
    cell.add_line(a, b)
row = msp.add_blockref("CELL", (0, 0))
row.grid(size=(1, 4), spacing=(0, 30))  # one row of four columns
col = msp.add_blockref("CELL", (0, 100))
col.grid(size=(3, 1), spacing=(15, 0))  # three rows of one column
turned = msp.add_blockref("CELL", (200, 0), dxfattribs={"rotation": 30, "xscale": 0.5, "yscale": 1.5})
turned.grid(size=(3, 4), spacing=(20, 25))
inner = doc.blocks.new("PAIR", base_point=(5, 5))
nested = inner.add_blockref("CELL", (5, 5), dxfattribs={"rotation": -15})
nested.grid(size=(2, 2), spacing=(12, 24))
msp.add_blockref("PAIR", (0, 300))
msp.add_blockref("PAIR", (150, 300), dxfattribs={"rotation": 90})
doc.saveas("ezdxf_arrays.dxf")


def flat(entity):
    if entity.dxftype() == "INSERT":
        for one in entity.multi_insert() if entity.mcount > 1 else [entity]:
            for v in one.virtual_entities():
                yield from flat(v)
    else:
        yield entity


facts = []
for e in ezdxf.readfile("ezdxf_arrays.dxf").modelspace():
    for v in flat(e):
        s, t = v.dxf.start, v.dxf.end
        facts.append("line %.9f %.9f %.9f %.9f" % (s.x, s.y, t.x, t.y))
with open("ezdxf_arrays.facts", "w") as f:
    f.write("\n".join(facts) + "\n")

# Mirrored entities, and one in a tilted plane.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
flip = {"extrusion": (0, 0, -1)}
msp.add_lwpolyline([(10, 0, 0), (40, 0, 0.5), (40, 20, 0), (10, 20, 0)], format="xyb", close=True, dxfattribs=flip)
msp.add_polyline2d([(10, 40), (40, 40), (30, 60)], close=True, dxfattribs=flip)
part = doc.blocks.new("PART", base_point=(0, 0))
part.add_line((0, 0), (10, 0))
part.add_line((10, 0), (10, 5))
part.add_arc((5, 5), 5, 0, 180)
msp.add_blockref("PART", (100, 0), dxfattribs=flip)
msp.add_blockref("PART", (100, 50), dxfattribs={"extrusion": (0, 0, -1), "rotation": 30, "xscale": 2})
msp.add_ellipse((-60, 80), major_axis=(20, 10), ratio=0.4, start_param=0.3, end_param=2.5, dxfattribs=flip)
msp.add_circle((70, 100), 12, dxfattribs=flip)
msp.add_arc((20, 120), 15, 10, 100, dxfattribs=flip)
msp.add_circle((0, 200, 10), 20, dxfattribs={"extrusion": (0.6, 0, 0.8)})
doc.saveas("ezdxf_mirrored.dxf")

facts = []
n = 0
for e in ezdxf.readfile("ezdxf_mirrored.dxf").modelspace():
    for v in flat(e):
        facts.append("path %d" % n)
        n += 1
        for p in ezpath.make_path(v).flattening(0.005):
            facts.append("p %.9f %.9f" % (p.x, p.y))
with open("ezdxf_mirrored.facts", "w") as f:
    f.write("\n".join(facts) + "\n")

# Rational splines.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
w = math.sqrt(0.5)
quarter = msp.add_rational_spline([(50, 0), (50, 50), (0, 50)], [1, w, 1], degree=2)
quarter.dxf.flags = 4 | 8  # rational, planar
msp.add_rational_spline([(100, 0), (125, 50), (150, 0)], [1, 3, 1], degree=2)
msp.add_rational_spline([(0, 100), (20, 160), (60, 80), (100, 150), (120, 100)], [1, 0.5, 4, 1, 2], degree=3)
doc.saveas("ezdxf_rational.dxf")
facts = []
for n, e in enumerate(ezdxf.readfile("ezdxf_rational.dxf").modelspace().query("SPLINE")):
    tool = e.construction_tool()
    facts.append("spline %d" % n)
    for p in tool.points([i / 399 * tool.max_t for i in range(400)]):
        facts.append("p %.9f %.9f" % (p.x, p.y))
with open("ezdxf_rational.facts", "w") as f:
    f.write("\n".join(facts) + "\n")

# Justified texts and attached MTEXTs, each on a square of a 100 mm grid.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
square = iter((x * 100, y * 100) for y in range(8) for x in range(8))
CAPS, DESCENT = "HEH", "HgH"
for halign, valign in [(h, v) for h in (0, 1, 2) for v in (0, 1, 2, 3)] + [(4, 0)]:
    x, y = next(square)
    text = DESCENT if valign == 1 or halign == 4 else CAPS
    t = msp.add_text(text, dxfattribs={"height": 5, "halign": halign, "valign": valign})
    t.dxf.insert = (x, y)
    t.dxf.align_point = (x + 20, y + 20)
for halign in (3, 5):  # aligned, fit
    x, y = next(square)
    t = msp.add_text(CAPS, dxfattribs={"height": 5, "halign": halign, "insert": (x, y), "align_point": (x + 40, y + 10)})
for dxfattribs in ({"rotation": 35}, {"extrusion": (0, 0, -1)}, {"extrusion": (0, 0, -1), "rotation": 20}):
    x, y = next(square)
    t = msp.add_text(CAPS, dxfattribs=dict(height=4, halign=2, valign=2, **dxfattribs))
    t.dxf.insert = (x, y)
    t.dxf.align_point = (x + 20, y + 20)
for attach in range(1, 10):
    x, y = next(square)
    msp.add_mtext("HEH", dxfattribs={"insert": (x + 20, y + 20), "char_height": 5, "attachment_point": attach})
x, y = next(square)
msp.add_mtext("HH HH HH HH", dxfattribs={"insert": (x + 10, y + 50), "char_height": 4, "width": 20, "attachment_point": 8})
x, y = next(square)
msp.add_mtext("HEH", dxfattribs={"insert": (x + 20, y + 20), "char_height": 5, "attachment_point": 5, "rotation": 60})
x, y = next(square)
msp.add_mtext("HEH", dxfattribs={"insert": (x + 20, y + 20), "char_height": 5, "attachment_point": 3, "extrusion": (0, 0, -1)})
doc.saveas("ezdxf_justified.dxf")

facts = []
for e in ezdxf.readfile("ezdxf_justified.dxf").modelspace():
    if e.dxftype() == "TEXT":
        ocs = e.ocs()
        align, p1, p2 = e.get_placement()
        a = math.radians(e.dxf.rotation)
        u = ocs.to_wcs(Vec3(math.cos(a), math.sin(a), 0))
        v = ocs.to_wcs(Vec3(-math.sin(a), math.cos(a), 0))
        p = ocs.to_wcs(p1)
        length = 0.0
        if p2 is not None:
            q = ocs.to_wcs(p2)
            d = q - p
            length = d.magnitude
            u = d.normalize()
            v = Vec3(e.dxf.extrusion).normalize().cross(u)
        facts.append("text %d %d %.9f %.9f %.9f %.9f %.9f %.9f %.9f"
                     % (e.dxf.halign, e.dxf.valign, p.x, p.y, u.x, u.y, v.x, v.y, length))
    elif e.dxftype() == "MTEXT":
        u = e.get_text_direction().normalize()
        v = Vec3(e.dxf.extrusion).normalize().cross(u)
        p = e.dxf.insert
        facts.append("mtext %d %.9f %.9f %.9f %.9f %.9f %.9f %.9f"
                     % (e.dxf.attachment_point, e.dxf.get("width", 0), p.x, p.y, u.x, u.y, v.x, v.y))
with open("ezdxf_justified.facts", "w") as f:
    f.write("\n".join(facts) + "\n")
