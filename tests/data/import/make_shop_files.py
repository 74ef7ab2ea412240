#!/usr/bin/python3
"""Writes the input potrace traces (potrace_logo.pbm, in the folder given) and, with "facts",
what ezdxf reads from the DXF files OpenSCAD and potrace wrote (make_shop_files.sh runs both):

openscad_bracket.facts, potrace_logo.facts: "path N" and then "p x y" for the points of
ezdxf's own world path of each entity (ezdxf.path.make_path), flattened to 0.005 mm. Both
files have no LAYER table (ezdxf makes up layer "0" as it reads them): CAD draws their
entities in its default colour 7."""
import sys


def write_logo(folder):
    # A traced logo: a ring and a bar with a window, 120 x 80 pixels (potrace takes a pixel as
    # a point: 1/72 in, written to the DXF as its number).
    w, h = 120, 80
    rows = []
    for y in range(h):
        bits = 0
        for x in range(w):
            dx, dy = x - 40, y - 40
            ring = 20 * 20 <= dx * dx + dy * dy <= 32 * 32
            bar = 80 <= x <= 110 and 15 <= y <= 65 and not (90 <= x <= 100 and 30 <= y <= 50)
            bits = bits << 1 | (1 if ring or bar else 0)
        rows.append(bits.to_bytes(w // 8, "big"))
    with open(folder + "/potrace_logo.pbm", "wb") as f:
        f.write(b"P4\n%d %d\n" % (w, h) + b"".join(rows))


def facts(name):
    import ezdxf
    from ezdxf import path as ezpath

    doc = ezdxf.readfile(name + ".dxf")
    out = []
    for n, e in enumerate(doc.modelspace()):
        out.append("path %d" % n)
        for p in ezpath.make_path(e).flattening(0.005):
            out.append("p %.9f %.9f" % (p.x, p.y))
    with open(name + ".facts", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "facts":
        facts("openscad_bracket")
        facts("potrace_logo")
    else:
        write_logo(sys.argv[1])
