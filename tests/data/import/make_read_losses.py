#!/usr/bin/python3
# Writes, with Debian's python3-svgwrite and python3-ezdxf, the drawings whose reads leave part
# of them uncut, and the table of DXF text codes:
#   svgwrite_ten_colours.svg   ten 10 mm squares in ten stroke colours on an A4 page in mm
#   ezdxf_ten_colours.dxf      the same squares as closed LWPOLYLINEs in ten true colours (R2010)
#   ezdxf_bare_layer.dxf       four LINEs on layer "CUT" (red in the layer table) and three on
#                              "Layer 1", which the table lacks: BYLAYER with no colour (R12)
#   ezdxf_only_bare_layer.dxf  only the three lines on "Layer 1" (R12)
#   ezdxf_inches.dxf           a red 230 x 110 rectangle with $INSUNITS 1, inches (R2000)
#   ezdxf_text_codes.dxf       one TEXT or MTEXT for each control code (R2010, UTF-8)
#   ezdxf_text_codes.facts     one entity a line, tab-separated: kind, ezdxf's own plain text of
#                              it (Text.plain_text(), MText.plain_text()), the text vorn draws,
#                              and where the two differ, why; line feeds written as \n
import ezdxf
import svgwrite

COLOURS = ["#00ffff", "#ff8000", "#8000ff", "#008000", "#804000",
           "#ff00ff", "#808080", "#00ff80", "#0080ff", "#ff0080"]


def squares():
    for i, c in enumerate(COLOURS):
        x, y = 10 + 15 * (i % 5), 10 + 15 * (i // 5)
        yield c, [(x, y), (x + 10, y), (x + 10, y + 10), (x, y + 10)]


d = svgwrite.Drawing("svgwrite_ten_colours.svg", size=("210mm", "297mm"), profile="full")
for c, pts in squares():
    d.add(d.path(d="M %d %d L %d %d L %d %d L %d %d Z" % tuple(v for p in pts for v in p), stroke=c, fill="none"))
d.save()

doc = ezdxf.new("R2010", units=4)  # true colours from R2004 on; millimetres, so only the inch file names a unit
for c, pts in squares():
    msp = doc.modelspace()
    msp.add_lwpolyline(pts, close=True, dxfattribs={"true_color": ezdxf.rgb2int(tuple(int(c[k:k + 2], 16) for k in (1, 3, 5)))})
doc.saveas("ezdxf_ten_colours.dxf")


def bare_layer(name, with_cut):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    if with_cut:
        doc.layers.add("CUT", color=1)
        for x in range(4):
            msp.add_line((10 + 20 * x, 10), (20 + 20 * x, 30), dxfattribs={"layer": "CUT"})
    for x in range(3):  # far apart: the older method would chain lines that meet
        msp.add_line((10 + 20 * x, 50), (20 + 20 * x, 70), dxfattribs={"layer": "Layer 1"})
    assert "Layer 1" not in doc.layers
    doc.saveas(name)


bare_layer("ezdxf_bare_layer.dxf", True)
bare_layer("ezdxf_only_bare_layer.dxf", False)

doc = ezdxf.new("R2000", units=1)
doc.modelspace().add_lwpolyline([(0, 0), (230, 0), (230, 110), (0, 110)], close=True, dxfattribs={"color": 1})
doc.saveas("ezdxf_inches.dxf")

# Each code alone, then mixed; ours is ezdxf's text unless the last column says why not.
TEXTS = [
    ("TEXT", "%%c10 45%%d %%p0.1", "\u230010 45\u00b0 \u00b10.1", "the diameter sign is U+2300; ezdxf gives the letter \u00d8"),
    ("TEXT", "%%C10 %%D %%P", "\u230010 \u00b0 \u00b1", "the same, upper case"),
    ("TEXT", "%%uunder%%u and %%oover%%o", None, ""),
    ("TEXT", "100%%%", None, ""),
    ("TEXT", "%%065%%066C", "ABC", "ezdxf 0.18 leaves %%nnn as written"),
    ("TEXT", "a\\Pb {c}", None, ""),
    ("MTEXT", "{\\C1;red} and {\\c255;blue}", None, ""),
    ("MTEXT", "\\S1/2; \\S3#4;", "1/2 3/4", "ezdxf writes the # form as it stands"),
    ("MTEXT", "\\S1^ 2;", "1/2", "ezdxf writes the ^ form as it stands"),
    ("MTEXT", "\\Lunder\\l \\Oover\\o \\Kstrike\\k", None, ""),
    ("MTEXT", "a\\~b", "a b", "a space that does not break; ezdxf's MText.plain_text() leaves \\~ as written"),
    ("MTEXT", "back\\\\slash \\{braces\\}", None, ""),
    ("MTEXT", "\\A1;\\T1.2;\\Q15;\\W0.8;aligned", None, ""),
    ("MTEXT", "{\\fArial|b1|i0;font} {\\FSimplex;shx}", None, ""),
    ("MTEXT", "{\\H2.5x;high}\\Pnext", None, ""),
    ("MTEXT", "\\pxqc;para", None, ""),
    ("MTEXT", "%%c20 %%d", "\u230020 \u00b0", "the diameter sign is U+2300; ezdxf gives the letter \u00d8"),
    ("MTEXT", "{\\C1;\\Lred \\S1/4;}\\P\\~%%p1", "red 1/4\n \u00b11", "\\~ as above"),
]

doc = ezdxf.new("R2010", units=4)
msp = doc.modelspace()
for i, (kind, raw, _, _) in enumerate(TEXTS):
    if kind == "TEXT":
        msp.add_text(raw, dxfattribs={"insert": (10, 10 * i), "height": 3})
    else:
        msp.add_mtext(raw, dxfattribs={"insert": (10, 10 * i), "char_height": 3})
doc.saveas("ezdxf_text_codes.dxf")

rows = []
for e, (kind, raw, ours, why) in zip(ezdxf.readfile("ezdxf_text_codes.dxf").modelspace(), TEXTS):
    assert e.dxftype() == kind
    plain = e.plain_text()
    if ours is None:
        ours = plain
    assert (ours == plain) == (why == ""), (raw, plain, ours)
    rows.append("\t".join([kind, plain.replace("\n", "\\n"), ours.replace("\n", "\\n"), why]))
with open("ezdxf_text_codes.facts", "w", encoding="utf-8") as f:
    f.write("\n".join(rows) + "\n")
