#!/usr/bin/python3
"""Writes ezdxf_chains.dxf and ezdxf_chains.facts with Debian's python3-ezdxf.

LINEs and ARCs that meet end to start, with equal and with different layer colours, and
blocks nested three deep (A inside B inside C, C inserted in the drawing). The facts are read
back from the written file by ezdxf itself: the world end points of every LINE and ARC
(INSERTs exploded by ezdxf), and for each junction of two drawing entities whether they share
a colour ("joined x y") or not ("split x y")."""
import math
import ezdxf

doc = ezdxf.new("R2000")
doc.layers.add("RED", color=1)
doc.layers.add("BLUE", color=5)
msp = doc.modelspace()
red, blue = {"layer": "RED"}, {"layer": "BLUE"}

# One chain of three entities in one colour, then a pen change at a shared point.
msp.add_line((0, 0), (50, 0), dxfattribs=red)
msp.add_arc((50, 20), 20, -90, 90, dxfattribs=red)
msp.add_line((50, 40), (0, 40), dxfattribs=red)
msp.add_line((100, 0), (150, 0), dxfattribs=red)
msp.add_line((150, 0), (150, 50), dxfattribs=blue)
msp.add_arc((150, 70), 20, 270, 90, dxfattribs=blue)

a = doc.blocks.new("A", base_point=(0, 0))
a.add_line((0, 0), (10, 0), dxfattribs=red)
a.add_arc((10, 5), 5, -90, 90, dxfattribs=red)
b = doc.blocks.new("B", base_point=(1, 1))
b.add_line((1, 1), (-5, 1), dxfattribs=blue)
b.add_blockref("A", (1, 1), dxfattribs={"rotation": 90})
c = doc.blocks.new("C", base_point=(0, 0))
c.add_blockref("B", (5, 5), dxfattribs={"xscale": 2, "yscale": 2})
c.add_blockref("B", (40, 5), dxfattribs={"rotation": 30})
msp.add_blockref("C", (200, 0))
doc.saveas("ezdxf_chains.dxf")

back = ezdxf.readfile("ezdxf_chains.dxf")
facts = []


def flat(entities):
    for e in entities:
        if e.dxftype() == "INSERT":
            yield from flat(e.virtual_entities())
        else:
            yield e


def ends(e):
    if e.dxftype() == "LINE":
        return e.dxf.start, e.dxf.end
    return e.start_point, e.end_point


for e in flat(back.modelspace()):
    if e.dxftype() == "LINE":
        s, t = e.dxf.start, e.dxf.end
        facts.append("line %.9f %.9f %.9f %.9f" % (s.x, s.y, t.x, t.y))
    elif e.dxftype() == "ARC":
        c, r = e.dxf.center, e.dxf.radius
        s, t = e.start_point, e.end_point
        facts.append("arc %.9f %.9f %.9f %.9f %.9f %.9f %.9f" % (c.x, c.y, r, s.x, s.y, t.x, t.y))
plain = [e for e in back.modelspace() if e.dxftype() in ("LINE", "ARC")]
for p, q in zip(plain, plain[1:]):
    pe, qs = ends(p)[1], ends(q)[0]
    if math.dist((pe.x, pe.y), (qs.x, qs.y)) < 1e-9:
        kind = "joined" if p.dxf.layer == q.dxf.layer else "split"
        facts.append("%s %.9f %.9f" % (kind, pe.x, pe.y))
with open("ezdxf_chains.facts", "w") as f:
    f.write("\n".join(facts) + "\n")
