#!/usr/bin/python3
"""Writes two brackets as R12 DXF for LibreCAD's fitted print (librecad_wide.dxf, 245 mm across,
fitted to the A4 page's width; librecad_tall.dxf, 245 mm high, fitted to its height), and, once
make_librecad_clip.sh has printed them, the facts of the PDFs LibreCAD wrote: what each page
strokes, read by a small flattener of the page's own content (its one matrix, m, l, c, h and S;
the clip path before W or W* n is left out), in millimetres, y up from the page's foot:
  FILE line X0 Y0 X1 Y1     a straight subpath
  FILE circle CX CY R       a closed subpath of curves (the hole), by its extremes
The fitted print clips to its page rounded to whole device dots, which can fall just inside the
drawing's extreme lines: every line of the drawing is in the facts all the same."""
import re
import sys
import zlib

MM = 25.4 / 72


def write_dxf(name, outline, hole):
    out = ["0", "SECTION", "2", "ENTITIES"]
    for i, a in enumerate(outline):
        b = outline[(i + 1) % len(outline)]
        out += ["0", "LINE", "8", "0", "62", "7", "10", repr(a[0]), "20", repr(a[1]), "30", "0.0",
                "11", repr(b[0]), "21", repr(b[1]), "31", "0.0"]
    out += ["0", "CIRCLE", "8", "0", "62", "7", "10", repr(hole[0]), "20", repr(hole[1]), "30", "0.0", "40", repr(hole[2])]
    out += ["0", "ENDSEC", "0", "EOF"]
    with open(name, "w") as f:
        f.write("\n".join(out) + "\n")


def page_strokes(path):
    """The stroked subpaths of the page's content streams, in page points, y up."""
    data = open(path, "rb").read()
    content = b""
    for m in re.finditer(rb"stream\r?\n(.*?)endstream", data, re.S):
        try:
            content += zlib.decompress(m.group(1))
        except zlib.error:
            content += m.group(1)
    ctm = (1, 0, 0, 1, 0, 0)
    stack, nums, subpaths, current, out = [], [], [], [], []

    def at(x, y):
        a, b, c, d, e, f = ctm
        return (a * x + c * y + e, b * x + d * y + f)

    for tok in re.findall(rb"\[[^\]]*\]|/[^\s/\[\]]+|[^\s/\[\]]+", content):
        t = tok.decode("latin1")
        try:
            nums.append(float(t))
            continue
        except ValueError:
            pass
        if t == "q":
            stack.append(ctm)
        elif t == "Q":
            ctm = stack.pop()
        elif t == "cm":
            a, b, c, d, e, f = nums[-6:]
            A, B, C, D, E, F = ctm
            ctm = (a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F)
        elif t == "m":
            current = [("l", at(*nums[-2:]))]
            subpaths.append(current)
        elif t == "l":
            current.append(("l", at(*nums[-2:])))
        elif t == "c":
            current.append(("c", at(*nums[-2:])))
        elif t in ("S", "s"):
            out.extend(subpaths)
            subpaths = []
        elif t in ("n", "f", "f*", "B", "b", "B*", "b*"):
            subpaths = []  # a clip (W n) or a fill: nothing stroked
        nums = []
    return out


def facts(name):
    lines = []
    for sub in page_strokes(name):
        pts = [(x * MM, y * MM) for _, (x, y) in sub]
        if all(kind == "l" for kind, _ in sub) and len(pts) == 2:
            lines.append("%s line %.4f %.4f %.4f %.4f" % (name, pts[0][0], pts[0][1], pts[1][0], pts[1][1]))
        elif all(kind == "c" for kind, _ in sub[1:]):
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            lines.append("%s circle %.4f %.4f %.4f" % (name, (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2,
                                                       (max(xs) - min(xs)) / 2))
        else:
            sys.exit("%s: a subpath the flattener does not take" % name)
    return lines


if sys.argv[1:] == ["dxf"]:
    write_dxf("librecad_wide.dxf", [(0, 0), (245, 0), (245, 20), (20, 20), (20, 120), (0, 120)], (10, 100, 5))
    write_dxf("librecad_tall.dxf", [(0, 0), (120, 0), (120, 20), (20, 20), (20, 245), (0, 245)], (10, 225, 5))
else:
    print("\n".join(facts("librecad_wide.pdf") + facts("librecad_tall.pdf")))
