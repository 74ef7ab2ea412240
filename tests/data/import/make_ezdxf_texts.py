# Writes ezdxf_texts.dxf with ezdxf: a TEXT, a rotated TEXT, an MTEXT with a font code and a
# paragraph code, a long MTEXT that ezdxf writes in group-3 chunks, a UTF-8 Chinese TEXT and a
# block of two texts inserted twice; and ezdxf_texts.facts, what ezdxf reads back: one line a
# text as placed in the drawing (block texts through ezdxf's own explode of each INSERT):
#   KIND x y height angle plain-text (line feeds written as \n); KIND is "text" for a text of
#   the drawing, "block" for one placed by an INSERT
import ezdxf

doc = ezdxf.new("R2010")  # written in UTF-8
msp = doc.modelspace()
msp.add_text("HELLO", dxfattribs={"insert": (10, 20), "height": 2.5})
msp.add_text("TURNED", dxfattribs={"insert": (40, 20), "height": 3, "rotation": 30})
msp.add_mtext("{\\fArial|b0|i0;Line1}\\PLine2", dxfattribs={"insert": (10, 60), "char_height": 4})
msp.add_mtext("L" + "0123456789" * 30 + "E", dxfattribs={"insert": (10, 90), "char_height": 2})
msp.add_text("\u4e2d\u6587", dxfattribs={"insert": (80, 20), "height": 5})
blk = doc.blocks.new("LABELS", base_point=(0, 0))
blk.add_text("B1", dxfattribs={"insert": (1, 2), "height": 2})
blk.add_text("B2", dxfattribs={"insert": (1, 6), "height": 2, "rotation": 90})
blk.add_line((0, 0), (10, 0))
msp.add_blockref("LABELS", (100, 0))
msp.add_blockref("LABELS", (150, 50), dxfattribs={"rotation": 90})
doc.saveas("ezdxf_texts.dxf")

back = ezdxf.readfile("ezdxf_texts.dxf")


def facts(entity, kind):
    if entity.dxftype() == "TEXT":
        p, h, a, t = entity.dxf.insert, entity.dxf.height, entity.dxf.rotation, entity.dxf.text
    elif entity.dxftype() == "MTEXT":
        p, h, a, t = entity.dxf.insert, entity.dxf.char_height, entity.dxf.get("rotation", 0), entity.plain_text()
    else:
        return []
    return ["%s %.9g %.9g %.9g %.9g %s" % (kind, p.x, p.y, h, a, t.replace("\n", "\\n"))]


lines = []
for e in back.modelspace():
    if e.dxftype() == "INSERT":
        for v in e.virtual_entities():
            lines += facts(v, "block")
    else:
        lines += facts(e, "text")
with open("ezdxf_texts.facts", "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
