# Writes bar_grid_notches.dxf with ezdxf, and bar_grid_notches.facts: what ezdxf reads back
# from that file, one fact a line. The drawing holds a grid of straight strokes drawn in
# alternating directions (one bar in two collinear halves, one frame corner as a single
# polyline) and two closed outlines, each with a separate I, T and V notch sitting on it,
# plus a short stroke inside the second outline that touches nothing. Every entity is on a
# layer named after its role; all layers share one colour, so all paths get one pen.
import ezdxf

doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
for name in ("GRID_H", "GRID_V", "FRAME", "OUTLINE", "NOTCH_I", "NOTCH_T", "NOTCH_V", "LOOSE"):
    doc.layers.add(name, color=3)
msp = doc.modelspace()


def line(a, b, layer):
    msp.add_line(a, b, dxfattribs={"layer": layer})


# Horizontal strokes at y 0, 10, 20, 30: even rows drawn to the right, odd rows to the left.
for k, y in enumerate((0, 10, 20, 30)):
    a, b = (0, y), (60, y)
    line(*((a, b) if k % 2 == 0 else (b, a)), "GRID_H")
# Vertical strokes at x 0, 20, 40, 60: even columns drawn upward, odd ones downward.
for k, x in enumerate((0, 20, 40, 60)):
    a, b = (x, 0), (x, 30)
    line(*((a, b) if k % 2 == 0 else (b, a)), "GRID_V")
# A bar at y 40 drawn as two collinear halves, and a frame corner as one polyline turning 90
# degrees (a horizontal and a vertical bar once broken at the turn).
line((0, 40), (30, 40), "GRID_H")
line((30, 40), (60, 40), "GRID_H")
msp.add_lwpolyline([(0, 50), (60, 50), (60, 70)], dxfattribs={"layer": "FRAME"})

# Outline A, anticlockwise from its lower-left corner, with notches on the bottom and top edges.
msp.add_lwpolyline([(100, 0), (200, 0), (200, 60), (100, 60)], close=True, dxfattribs={"layer": "OUTLINE"})
line((130, 0), (130, 4), "NOTCH_I")
msp.add_lwpolyline([(118, 60), (120, 56), (122, 60)], dxfattribs={"layer": "NOTCH_V"})
line((160, 60), (160, 56), "NOTCH_T")
line((158, 56), (162, 56), "NOTCH_T")
# Outline B, clockwise from the middle of its bottom edge; the I notch is drawn toward the
# outline, the T stem from its bar outward.
msp.add_lwpolyline([(260, 0), (220, 0), (220, 40), (300, 40), (300, 0)], close=True,
                   dxfattribs={"layer": "OUTLINE"})
line((224, 20), (220, 20), "NOTCH_I")
msp.add_lwpolyline([(300, 18), (296, 20), (300, 22)], dxfattribs={"layer": "NOTCH_V"})
line((240, 4), (240, 0), "NOTCH_T")
line((238, 4), (242, 4), "NOTCH_T")
line((260, 20), (260, 23), "LOOSE")
doc.saveas("bar_grid_notches.dxf")

# Facts, as ezdxf reads them back: each path's layer and world vertices in drawing order
# (a closed polyline repeats its first vertex at the end).
doc = ezdxf.readfile("bar_grid_notches.dxf")
out = []
for e in doc.modelspace():
    if e.dxftype() == "LINE":
        pts = [e.dxf.start, e.dxf.end]
    else:
        pts = list(e.vertices_in_wcs())
        if e.closed:
            pts.append(pts[0])
    out.append("path %s %s" % (e.dxf.layer, " ".join("%.6f %.6f" % (p.x, p.y) for p in pts)))
with open("bar_grid_notches.facts", "w") as f:
    f.write("\n".join(out) + "\n")
