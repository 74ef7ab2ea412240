# Writes ezdxf_heights.dxf with ezdxf: TEXTs of capitals at heights 2.5, 10 and 25, one turned
# by 30 degrees and one drawn at a width factor of 0.6, and MTEXTs of one line and of three
# (line spacing factors 1 and 1.5), each on a square of a 200 mm grid; and ezdxf_heights.facts,
# what ezdxf reads back, one line a text:
#   KIND x y height angle lines spacing (KIND "text" or "mtext"; x y: the insertion point;
#   height: a TEXT's height, an MTEXT's char_height; lines: an MTEXT's line count, 1 for a TEXT;
#   spacing: an MTEXT's line spacing factor, 1 for a TEXT)
# CAD draws the capitals of a text as tall as its height, and an MTEXT's baselines 5/3 of it
# apart times its spacing factor. The texts are capitals without curves (H E X L T), so the
# box of their strokes is their capitals' height.
import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
square = iter((x * 200, y * 200) for y in range(3) for x in range(3))
for h, extra in [(2.5, {}), (10, {}), (25, {}), (10, {"rotation": 30}), (10, {"width": 0.6})]:
    msp.add_text("HEXLT", dxfattribs={"insert": next(square), "height": h, **extra})
for h, text, spacing in [(10, "HEXLT", 1), (8, "HEX\\PLT\\PTEXT", 1), (8, "HEX\\PLT\\PTEXT", 1.5)]:
    m = msp.add_mtext(text, dxfattribs={"insert": next(square), "char_height": h})
    m.dxf.line_spacing_factor = spacing
doc.saveas("ezdxf_heights.dxf")

facts = []
for e in ezdxf.readfile("ezdxf_heights.dxf").modelspace():
    if e.dxftype() == "TEXT":
        p = e.dxf.insert
        facts.append("text %.6f %.6f %.6f %.6f 1 1" % (p.x, p.y, e.dxf.height, e.dxf.rotation))
    else:
        p = e.dxf.insert
        lines = len(e.plain_text().split("\n"))
        facts.append("mtext %.6f %.6f %.6f %.6f %d %.6f" % (p.x, p.y, e.dxf.char_height, e.dxf.get("rotation", 0),
                                                             lines, e.dxf.line_spacing_factor))
with open("ezdxf_heights.facts", "w") as f:
    f.write("\n".join(facts) + "\n")
