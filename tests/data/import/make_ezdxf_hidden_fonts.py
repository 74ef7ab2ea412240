#!/usr/bin/python3
"""Writes the DXF fixtures of what a CAD plot leaves out or sets in another font, with Debian's
python3-ezdxf 0.18.1, each with its facts: what ezdxf itself makes of the written file.

ezdxf_hidden_layers.dxf: layers CUT (shown), OFF (switched off: a negative colour), FROZEN
(flag 1) and NOPLOT (plot flag 0). On OFF and FROZEN a LINE, a CIRCLE, an ARC, an ELLIPSE, a
LWPOLYLINE, a 2D POLYLINE and a SPLINE; a LINE on NOPLOT and one on Defpoints, which CAD never
plots; on CUT a LINE and a CIRCLE. A block PART holds a LINE on layer 0, a
LINE on OFF and a CIRCLE on CUT; it is placed once on CUT, once on FROZEN (hidden whole), and
inside a block PAIR that is placed on CUT. Facts: "path N" and then "p x y" for the points of
ezdxf's own world path of each entity a plot shows (INSERTs exploded, an entity of a block on
layer 0 taking its reference's layer), flattened to 0.005 mm; then "hidden N": the entities
the reading leaves out, a block's counted once, as its first placement in the drawing meets
them, and a hidden INSERT as one.

ezdxf_fonts.dxf: text styles STANDARD (txt), PLAIN (TXT.SHX), SANS (OpenSans-Regular.ttf) and
ROMANS (romans.shx), a TEXT in each and an MTEXT in STANDARD with a font switch to Arial, one
with a switch to txt.shx, one in SANS and one in SANS with a switch to Arial; and a TEXT in
STANDARD on a layer switched off. Facts: "text STYLE FONT SWITCHED" for each text ezdxf reads
back (SWITCHED: the font families and files of its MTEXT switches, "-" none), and "hidden N"."""
import ezdxf
from ezdxf import path as ezpath

# Hidden layers.
doc = ezdxf.new("R2010")
doc.units = ezdxf.units.MM
doc.layers.add("CUT", color=1)
doc.layers.add("OFF", color=3).off()
doc.layers.add("FROZEN", color=5).freeze()
doc.layers.add("NOPLOT", color=6).dxf.plot = 0
msp = doc.modelspace()


def kinds(space, layer, x):
    at = {"layer": layer}
    space.add_line((x, 0), (x + 20, 0), dxfattribs=at)
    space.add_circle((x + 10, 20), 5, dxfattribs=at)
    space.add_arc((x + 10, 40), 6, 10, 170, dxfattribs=at)
    space.add_ellipse((x + 10, 60), major_axis=(8, 0), ratio=0.5, dxfattribs=at)
    space.add_lwpolyline([(x, 80), (x + 20, 80), (x + 20, 90)], dxfattribs=at)
    space.add_polyline2d([(x, 100), (x + 20, 100), (x + 10, 110)], close=True, dxfattribs=at)
    space.add_spline([(x, 120), (x + 5, 130), (x + 15, 125), (x + 20, 135)], dxfattribs=at)


kinds(msp, "OFF", 0)
kinds(msp, "FROZEN", 50)
msp.add_line((0, 150), (20, 150), dxfattribs={"layer": "NOPLOT"})
msp.add_line((50, 150), (70, 150), dxfattribs={"layer": "Defpoints"})  # never plotted, whatever its flag
msp.add_line((100, 0), (130, 0), dxfattribs={"layer": "CUT"})
msp.add_circle((115, 20), 7, dxfattribs={"layer": "CUT"})
part = doc.blocks.new("PART", base_point=(0, 0))
part.add_line((0, 0), (10, 0), dxfattribs={"layer": "0"})
part.add_line((0, 5), (10, 5), dxfattribs={"layer": "OFF"})
part.add_circle((5, 10), 3, dxfattribs={"layer": "CUT"})
msp.add_blockref("PART", (150, 0), dxfattribs={"layer": "CUT"})
msp.add_blockref("PART", (180, 0), dxfattribs={"layer": "FROZEN"})
pair = doc.blocks.new("PAIR", base_point=(0, 0))
pair.add_blockref("PART", (0, 0), dxfattribs={"layer": "0"})
pair.add_blockref("PART", (20, 0), dxfattribs={"layer": "FROZEN"})
msp.add_blockref("PAIR", (150, 50), dxfattribs={"layer": "CUT"})
doc.saveas("ezdxf_hidden_layers.dxf")

back = ezdxf.readfile("ezdxf_hidden_layers.dxf")


def hidden_layer(name):
    layer = back.layers.get(name)
    return layer.is_off() or layer.is_frozen() or not layer.dxf.plot or name.upper() == "DEFPOINTS"


def shown(entity, outer_layer):
    """The entities a plot shows, and the hidden ones the reading counts: in the drawing each
    hidden entity, in a block each hidden entity once for the block (when its first placement
    is met), a hidden INSERT as one."""
    layer = entity.dxf.layer
    if layer == "0" and outer_layer is not None:
        layer = outer_layer
    if hidden_layer(layer):
        return [], 1
    if entity.dxftype() != "INSERT":
        return [entity], 0
    out, hidden = [], 0
    name = entity.dxf.name
    for v in entity.virtual_entities():
        drawn, h = shown(v, layer)
        out += drawn
        if name not in counted:
            hidden += h
    counted.add(name)
    return out, hidden


counted = set()
facts = []
n = hidden = 0
for e in back.modelspace():
    drawn, h = shown(e, None)
    hidden += h
    for v in drawn:
        facts.append("path %d" % n)
        n += 1
        for p in ezpath.make_path(v).flattening(0.005):
            facts.append("p %.9f %.9f" % (p.x, p.y))
facts.append("hidden %d" % hidden)
with open("ezdxf_hidden_layers.facts", "w") as f:
    f.write("\n".join(facts) + "\n")

# Fonts.
doc = ezdxf.new("R2010")
doc.units = ezdxf.units.MM
doc.layers.add("OFF", color=2).off()
doc.styles.new("PLAIN", dxfattribs={"font": "TXT.SHX"})
doc.styles.new("SANS", dxfattribs={"font": "OpenSans-Regular.ttf"})
doc.styles.new("ROMANS", dxfattribs={"font": "romans.shx"})
msp = doc.modelspace()
for k, style in enumerate(["Standard", "PLAIN", "SANS", "ROMANS"]):
    msp.add_text("H" + str(k), dxfattribs={"style": style, "height": 5, "insert": (0, k * 20)})
mtexts = [
    ("Standard", "{\\fArial|b0|i0;AB}CD"),
    ("Standard", "{\\Ftxt.shx;AB}CD"),
    ("SANS", "ABCD"),
    ("SANS", "{\\fArial|b1|i0;AB}CD"),
]
for k, (style, text) in enumerate(mtexts):
    msp.add_mtext(text, dxfattribs={"style": style, "char_height": 5, "insert": (50, k * 20 + 5)})
msp.add_text("OFF", dxfattribs={"height": 5, "insert": (100, 0), "layer": "OFF"})
doc.saveas("ezdxf_fonts.dxf")

back = ezdxf.readfile("ezdxf_fonts.dxf")
facts = []
hidden = 0
for e in back.modelspace():
    if back.layers.get(e.dxf.layer).is_off():
        hidden += 1
        continue
    style = back.styles.get(e.dxf.style)
    switched = []
    if e.dxftype() == "MTEXT":
        for part in e.text.split("\\")[1:]:
            if part[:1] in ("f", "F"):
                switched.append(part[1:].split("|")[0].split(";")[0])
    facts.append("text %s %s %s" % (e.dxf.style, style.dxf.font, ",".join(switched) or "-"))
facts.append("hidden %d" % hidden)
with open("ezdxf_fonts.facts", "w") as f:
    f.write("\n".join(facts) + "\n")
