# Writes ezdxf_sample.dxf with ezdxf, and ezdxf_sample.facts: what ezdxf reads back from that
# file, one fact a line, for the reader tests to compare with.
import math
import ezdxf
from ezdxf.math import Vec2, bulge_to_arc

doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
doc.layers.add("CUT", color=3)
doc.layers.add("MARK", color=5)
msp = doc.modelspace()

msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "CUT"})
msp.add_line((100, 0), (100, 50), dxfattribs={"layer": "CUT", "color": 1})
msp.add_lwpolyline([(10, 10, 0, 0, 0), (40, 10, 0, 0, 1), (40, 30, 0, 0, 0), (10, 30, 0, 0, 0)],
                   format="xyseb", close=True, dxfattribs={"layer": "MARK"})
msp.add_circle((70, 25), 8, dxfattribs={"layer": "CUT"})
msp.add_arc((70, 25), 12, 30, 150, dxfattribs={"layer": "MARK"})

blk = doc.blocks.new("TRI", base_point=(5, 0))
blk.add_lwpolyline([(5, 0), (15, 0), (5, 8)], close=True, dxfattribs={"color": 2})
outer = doc.blocks.new("PAIR")
outer.add_blockref("TRI", (0, 0))
outer.add_blockref("TRI", (30, 0), dxfattribs={"rotation": 90})
msp.add_blockref("TRI", (120, 10), dxfattribs={"xscale": -1, "yscale": 1})
msp.add_blockref("PAIR", (140, 40), dxfattribs={"xscale": 2, "yscale": 2})
doc.saveas("ezdxf_sample.dxf")

# Facts, as ezdxf reads them back: the straight paths' vertices in drawing order, INSERTs
# exploded by ezdxf itself, circles and arcs by centre and radius.
doc = ezdxf.readfile("ezdxf_sample.dxf")
msp = doc.modelspace()
out = []

def poly(pts, closed):
    pts = [Vec2(p) for p in pts]
    if closed:
        pts.append(pts[0])
    return " ".join("%.6f %.6f" % (p.x, p.y) for p in pts)

def explode(e):
    if e.dxftype() == "INSERT":
        for v in e.virtual_entities():
            yield from explode(v)
    else:
        yield e

for e in msp:
    kind = e.dxftype()
    parts = list(explode(e))
    for v in parts:
        t = v.dxftype()
        if t == "LINE":
            out.append("path %s %s" % (kind, poly([v.dxf.start, v.dxf.end], False)))
        elif t == "LWPOLYLINE":
            if any(b for *_, b in v.get_points("xyb")):
                out.append("bulged %s %d" % (kind, len(v)))
                pts = v.get_points("xyb")
                for i, (x, y, b) in enumerate(pts):
                    if b:
                        nx, ny, _ = pts[(i + 1) % len(pts)]
                        c, a0, a1, r = bulge_to_arc((x, y), (nx, ny), b)
                        out.append("bulge_arc %.6f %.6f %.6f %.6f %.6f %.6f %.6f" % (c.x, c.y, r, x, y, nx, ny))
            else:
                # Vertices are stored in the entity's own plane (OCS); a mirrored copy has a
                # flipped one, so the comparison is in world coordinates.
                out.append("path %s %s" % (kind, poly(v.vertices_in_wcs(), v.closed)))
        elif t == "CIRCLE":
            out.append("circle %.6f %.6f %.6f" % (v.dxf.center.x, v.dxf.center.y, v.dxf.radius))
        elif t == "ARC":
            out.append("arc %.6f %.6f %.6f %.6f %.6f" % (v.dxf.center.x, v.dxf.center.y, v.dxf.radius,
                                                        v.dxf.start_angle, v.dxf.end_angle))
    out.append("entity %s %d" % (kind, len(parts)))
with open("ezdxf_sample.facts", "w") as f:
    f.write("\n".join(out) + "\n")
