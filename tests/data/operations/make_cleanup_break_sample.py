# Writes cleanup_break_sample.dxf with ezdxf, and cleanup_break_sample.facts: what ezdxf reads
# back from that file, one fact a line, for the operation tests to compare with.
# The drawing is a 3000 x 1000 mm sheet frame holding the noise an import brings (repeated and
# overlapping lines, near-touching ends, a Z kink, a spike), lines that cross or meet, a long
# strip, and registration marks. Layers: CUT colour 3, FRAME colour 5, MARK colour 6; the
# reader gives colours outside its key table the pens 5, 6, 7... in the order it meets them,
# so the entities are written cut lines first, then the frame, then the marks.
import ezdxf

doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
doc.layers.add("CUT", color=3)
doc.layers.add("FRAME", color=5)
doc.layers.add("MARK", color=6)
msp = doc.modelspace()
cut = {"layer": "CUT"}


def line(a, b):
    msp.add_line(a, b, dxfattribs=cut)


def poly(points, closed=False, attribs=cut):
    msp.add_lwpolyline(points, format="xy", close=closed, dxfattribs=attribs)


# Repeats: the same line three times, once drawn the other way round; a closed square twice.
line((100, 100), (400, 100))
line((100, 100), (400, 100))
line((400, 100), (100, 100))
poly([(700, 100), (800, 100), (800, 200), (700, 200)], closed=True)
poly([(700, 100), (800, 100), (800, 200), (700, 200)], closed=True)
# Overlaps: a short line lying on a longer one, and a polyline running back over itself.
line((100, 200), (600, 200))
line((300, 200), (400, 200))
poly([(900, 200), (1000, 200), (950, 200), (950, 260)])
# Near-touching ends: 0.02 mm apart in line, 0.4 mm apart at a corner.
line((100, 300), (300, 300))
line((300.02, 300), (500, 320))
line((100, 350), (300, 350))
line((300.4, 350), (300.4, 450))
# A Z kink: a long run, a 0.5 mm jog up, a long run on.
poly([(100, 500), (300, 500), (300.3, 500.5), (500, 500.5)])
# A spike in a straight run of seven points.
poly([(100, 600), (200, 600), (300, 600), (300.4, 606), (300.8, 600), (400, 600), (500, 600)])
# Crossing lines, a T and three lines through one point.
line((1000, 400), (1200, 600))
line((1000, 600), (1200, 400))
line((1300, 400), (1500, 400))
line((1400, 400), (1400, 600))
line((1600, 500), (1800, 500))
line((1700, 400), (1700, 600))
line((1600, 400), (1800, 600))
# A strip across most of the sheet, for the page-line and half breaks.
line((100, 900), (2900, 900))
# The sheet frame: a closed rectangle of five points round everything.
poly([(0, 0), (3000, 0), (3000, 1000), (0, 1000), (0, 0)], attribs={"layer": "FRAME"})
# Registration marks, 5 mm squares: two whose left edges lie 3 mm apart, one in the middle,
# one within 100 mm of the left end of the drawing.
for x, y in ((500, 800), (503, 820), (1500, 800), (2600, 800), (50, 800)):
    poly([(x, y), (x + 5, y), (x + 5, y + 5), (x, y + 5)], closed=True, attribs={"layer": "MARK"})
doc.saveas("cleanup_break_sample.dxf")

# Facts, as ezdxf reads them back: each entity's layer, resolved colour and vertices.
doc = ezdxf.readfile("cleanup_break_sample.dxf")
out = []
for e in doc.modelspace():
    color = e.dxf.color
    if color == 256:
        color = doc.layers.get(e.dxf.layer).color
    if e.dxftype() == "LINE":
        pts = [e.dxf.start, e.dxf.end]
        closed = 0
    else:
        pts = list(e.vertices_in_wcs())
        closed = 1 if e.closed else 0
    out.append("path %s %d %d %s" % (e.dxf.layer, color, closed, " ".join("%.6f %.6f" % (p.x, p.y) for p in pts)))
with open("cleanup_break_sample.facts", "w") as f:
    f.write("\n".join(out) + "\n")
