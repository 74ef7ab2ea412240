#!/usr/bin/python3
"""Writes the fixtures of the readers' fault cases: DXF files with Debian's python3-ezdxf 0.18.1 and
their facts, and an SVG file with python3-svgwrite 1.4.3.

ezdxf_fit_splines.dxf: SPLINEs given by fit points alone, one without and one with end
tangents. Facts: "spline N", then "p x y" for 400 points of ezdxf's own curve through them
(SPLINE.construction_tool(), the interpolation CAD programs use).
ezdxf_r2010_text.dxf / ezdxf_r2000_gbk.dxf: one TEXT "Ä中" in a file of version AC1024
(UTF-8 by its format) and "中文" in an AC1015 file whose $DWGCODEPAGE is ANSI_936 (its \\U+ escapes replaced by GBK bytes).
ezdxf_block_colors.dxf: a block of LINEs on layer 0, BYBLOCK, with its own layer and with its
own colour, inserted on two coloured layers, directly and nested inside another block on
layer 0. Facts: "line x0 y0 x1 y1 colour" per LINE of the exploded drawing, the colour
resolved by the DXF rules (BYBLOCK and layer 0 take the reference's, else own, else layer's)."""
import ezdxf

doc = ezdxf.new("R2010")
doc.layers.add("CUT", color=1)
msp = doc.modelspace()
a = msp.add_spline(fit_points=[(0, 0), (20, 15), (45, 10), (60, 40), (80, 35), (100, 0)], dxfattribs={"layer": "CUT"})
b = msp.add_spline(fit_points=[(0, 60), (30, 90), (70, 70), (100, 100)], dxfattribs={"layer": "CUT"})
b.dxf.start_tangent = (0, 1, 0)
b.dxf.end_tangent = (1, 0, 0)
doc.saveas("ezdxf_fit_splines.dxf")
facts = []
for n, e in enumerate(ezdxf.readfile("ezdxf_fit_splines.dxf").modelspace().query("SPLINE")):
    assert e.control_point_count() == 0 and e.fit_point_count() > 0
    tool = e.construction_tool()
    facts.append("spline %d" % n)
    for p in tool.points([i / 399 * tool.max_t for i in range(400)]):
        facts.append("p %.9f %.9f" % (p.x, p.y))
with open("ezdxf_fit_splines.facts", "w") as f:
    f.write("\n".join(facts) + "\n")

doc = ezdxf.new("R2010")
doc.modelspace().add_text("Ä中", dxfattribs={"height": 5, "insert": (10, 20)})
doc.saveas("ezdxf_r2010_text.dxf")
doc = ezdxf.new("R2000")
doc.header["$DWGCODEPAGE"] = "ANSI_936"
doc.modelspace().add_text("中文", dxfattribs={"height": 5, "insert": (10, 20)})
doc.saveas("ezdxf_r2000_gbk.dxf")
# ezdxf escapes the characters as \U+XXXX; a program writing in code page 936 writes GBK bytes.
with open("ezdxf_r2000_gbk.dxf", "rb") as f:
    data = f.read().replace(b"\\U+4e2d\\U+6587", "中文".encode("gbk"))
# ezdxf writes its own ANSI_1252 whatever the header was given: the page of those bytes.
data = data.replace(b"$DWGCODEPAGE\n  3\nANSI_1252\n", b"$DWGCODEPAGE\n  3\nANSI_936\n")
assert b"ANSI_936" in data
assert "中文".encode("gbk") in data
with open("ezdxf_r2000_gbk.dxf", "wb") as f:
    f.write(data)

doc = ezdxf.new("R2000")
doc.layers.add("CUT", color=1)
doc.layers.add("DRAW", color=5)
doc.layers.add("MARK", color=3)
blk = doc.blocks.new("PART", base_point=(0, 0))
blk.add_line((0, 0), (10, 0))                                       # layer 0: the reference's
blk.add_line((10, 0), (10, 10), dxfattribs={"layer": "MARK", "color": 0})  # BYBLOCK
blk.add_line((0, 2), (0, 10), dxfattribs={"layer": "MARK"})         # its own layer
blk.add_line((2, 2), (8, 8), dxfattribs={"color": 2})               # its own colour
outer = doc.blocks.new("OUTER", base_point=(0, 0))
outer.add_blockref("PART", (0, 0))                                  # on layer 0: passes it down
msp = doc.modelspace()
msp.add_blockref("PART", (0, 0), dxfattribs={"layer": "CUT"})
msp.add_blockref("PART", (50, 0), dxfattribs={"layer": "DRAW"})
msp.add_blockref("OUTER", (100, 0), dxfattribs={"layer": "DRAW"})
msp.add_blockref("PART", (150, 0), dxfattribs={"layer": "CUT", "color": 4})
doc.saveas("ezdxf_block_colors.dxf")

back = ezdxf.readfile("ezdxf_block_colors.dxf")


def layer_colour(name):
    return back.layers.get(name).dxf.color


def colour(e, outer):
    c = e.dxf.color
    if c == 0 and outer is not None:
        return outer
    if 1 <= c <= 255:
        return c
    if e.dxf.layer == "0" and outer is not None:
        return outer
    return layer_colour(e.dxf.layer)


def flat(entities, outer):
    for e in entities:
        if e.dxftype() == "INSERT":
            yield from flat(e.virtual_entities(), colour(e, outer))
        else:
            yield e, colour(e, outer)


facts = []
for e, c in flat(back.modelspace(), None):
    s, t = e.dxf.start, e.dxf.end
    facts.append("line %.9f %.9f %.9f %.9f %d" % (s.x, s.y, t.x, t.y, c))
with open("ezdxf_block_colors.facts", "w") as f:
    f.write("\n".join(facts) + "\n")

# svgwrite_empty_defs.svg (Debian's python3-svgwrite): svgwrite writes "<defs />" before the
# drawing when nothing is defined; the two paths after it are the drawing.
import svgwrite

d = svgwrite.Drawing("svgwrite_empty_defs.svg", size=("100mm", "100mm"), profile="full")
d.add(d.path(d="M 10 10 L 90 10 L 90 90 Z", stroke="#ff0000", fill="none"))
d.add(d.path(d="M 20 50 L 80 50", stroke="#0000ff", fill="none"))
d.save()
