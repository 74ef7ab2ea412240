#!/usr/bin/python3
"""Writes the drawings make.sh gives the tools ("inputs FOLDER") and, once they ran ("facts
FOLDER"), NAME.facts for each file NAME the tools wrote: "path N" and then "p x y" for the points of
each path in millimetres, y up, where the PostScript route puts them: on the page of an EPS's
%%BoundingBox (whole points, as Ghostscript crops it), or on the page of a PostScript file.
Every fact comes from the tool's own coordinates, not from the reader: the input drawing mapped
by the transform the file states, potrace's SVG of the same bitmap, plotutils' AI of the same
plot. Curves are flattened to 1/512 of each Bezier segment."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_shop_files import write_logo  # noqa: E402

MM = 25.4 / 72

# The plot's data: a 100 x 60 outline and a zig-zag inside it.
PLOT = "0 0\n100 0\n100 60\n0 60\n0 0\n\n10 10\n30 50\n50 10\n70 50\n90 10\n"

# asymptote's picture in big points: a rectangle and a cubic.
ASY = [("line", [(0, 0), (144, 0), (144, 72), (0, 72), (0, 0)]),
       ("cubic", [(180, 0), (200, 100), (260, 100), (288, 0)])]

# dia's diagram in centimetres, y down: a polyline and a box.
DIA_LINE = [(1, 1), (6, 1), (6, 4), (2, 5)]
DIA_BOX = (8, 1, 4, 3)  # corner, width, height

# The SVG cairosvg draws, in millimetres on a 200 x 100 mm page, y down.
SVG_SQUARE = [(10, 10), (90, 10), (90, 60), (10, 60), (10, 10)]
SVG_CURVE = [(110, 20), (130, 90), (170, 90), (190, 20)]


def bezier(p0, p1, p2, p3, n=512):
    out = []
    for k in range(1, n + 1):
        t = k / n
        u = 1 - t
        out.append(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                         for a, b, c, d in zip(p0, p1, p2, p3)))
    return out


def write_inputs(folder):
    write_logo(folder)
    os.rename(folder + "/potrace_logo.pbm", folder + "/logo.pbm")
    with open(folder + "/plot.txt", "w") as f:
        f.write(PLOT)
    with open(folder + "/shapes.asy", "w") as f:
        f.write("unitsize(1bp);\n")
        f.write("draw(" + "--".join("(%g,%g)" % p for p in ASY[0][1][:-1]) + "--cycle);\n")
        a, b, c, d = ASY[1][1]
        f.write("draw((%g,%g)..controls (%g,%g) and (%g,%g)..(%g,%g), red);\n" % (a + b + c + d))
    x, y, w, h = DIA_BOX
    points = "".join('<dia:point val="%g,%g"/>' % p for p in DIA_LINE)
    with open(folder + "/shapes.dia", "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<dia:diagram xmlns:dia="http://www.lysator.liu.se/~alla/dia/">\n'
                '<dia:layer name="Background" visible="true" active="true">\n'
                '<dia:object type="Standard - PolyLine" version="0" id="O0">\n'
                '<dia:attribute name="poly_points">%s</dia:attribute>\n'
                '<dia:attribute name="line_width"><dia:real val="0.1"/></dia:attribute>\n'
                '</dia:object>\n'
                '<dia:object type="Standard - Box" version="0" id="O1">\n'
                '<dia:attribute name="elem_corner"><dia:point val="%g,%g"/></dia:attribute>\n'
                '<dia:attribute name="elem_width"><dia:real val="%g"/></dia:attribute>\n'
                '<dia:attribute name="elem_height"><dia:real val="%g"/></dia:attribute>\n'
                '<dia:attribute name="border_width"><dia:real val="0.1"/></dia:attribute>\n'
                '<dia:attribute name="show_background"><dia:boolean val="false"/></dia:attribute>\n'
                '</dia:object>\n</dia:layer>\n</dia:diagram>\n' % (points, x, y, w, h))
    with open(folder + "/shapes.svg", "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" viewBox="0 0 200 100">\n'
                '<path d="M %s Z" fill="none" stroke="#000000" stroke-width="0.5"/>\n'
                '<path d="M %g %g C %g %g %g %g %g %g" fill="none" stroke="#ff0000" stroke-width="0.5"/>\n'
                '</svg>\n' % (" L ".join("%g %g" % p for p in SVG_SQUARE[:-1]), *sum(SVG_CURVE, ())))


def text_of(name):
    with open(name, "rb") as f:
        return f.read().decode("latin-1")


def crop(name):
    """The lower left corner Ghostscript crops an EPS to, in points: its %%HiResBoundingBox where
    it has one, else its %%BoundingBox; (0, 0) for PostScript."""
    text = text_of(name)
    if "EPSF" not in text.split("\n", 1)[0]:
        return 0.0, 0.0
    m = re.search(r"^%%HiResBoundingBox:\s*(-?[\d.]+)\s+(-?[\d.]+)", text, re.M) or \
        re.search(r"^%%BoundingBox:\s*(-?\d+)\s+(-?\d+)", text, re.M)
    return float(m.group(1)), float(m.group(2))


def write_facts(name, paths_pt, origin):
    """paths in points of the tool's page, written in mm of the cropped page."""
    out = []
    for n, path in enumerate(paths_pt):
        out.append("path %d" % n)
        for x, y in path:
            out.append("p %.6f %.6f" % ((x - origin[0]) * MM, (y - origin[1]) * MM))
    with open(name + ".facts", "w") as f:
        f.write("\n".join(out) + "\n")


def potrace_paths(svg):
    """potrace's SVG of the bitmap: absolute M, relative m, l, c and z in a group placed by
    translate() and scale(), on a page given in points."""
    text = text_of(svg)
    height = float(re.search(r'height="([\d.]+)pt"', text).group(1))
    tx, ty, sx, sy = map(float, re.search(r'translate\(([-\d.]+),([-\d.]+)\) scale\(([-\d.]+),([-\d.]+)\)',
                                          text).groups())
    paths = []
    for d in re.findall(r' d="([^"]*)"', text):
        tokens = re.findall(r"[MmLlCcZz]|-?[\d.]+", d)
        cur = (0.0, 0.0)
        start = cur
        op = None
        i = 0
        while i < len(tokens):
            t = tokens[i]
            if t in "MmLlCcZz":
                op = t
                i += 1
                if op in "Zz":
                    paths[-1].append(start)
                    cur = start
                continue
            if op in "Mm":
                x, y = float(tokens[i]), float(tokens[i + 1])
                cur = (x, y) if op == "M" or not paths else (cur[0] + x, cur[1] + y)
                start = cur
                paths.append([cur])
                i += 2
                op = "l" if op == "m" else "L"
            elif op in "Ll":
                x, y = float(tokens[i]), float(tokens[i + 1])
                cur = (x, y) if op == "L" else (cur[0] + x, cur[1] + y)
                paths[-1].append(cur)
                i += 2
            else:
                v = [float(s) for s in tokens[i:i + 6]]
                rel = op == "c"
                pts = [(v[k] + (cur[0] if rel else 0), v[k + 1] + (cur[1] if rel else 0)) for k in (0, 2, 4)]
                paths[-1].extend(bezier(cur, *pts))
                cur = pts[2]
                i += 6
    # The group's transform, then the SVG page turned y up.
    return [[(tx + sx * x, height - (ty + sy * y)) for x, y in p] for p in paths]


def ai_paths(ai):
    """The m, L and C lines of an AI file outside its text objects (To ... TO)."""
    paths, in_text = [], False
    for line in text_of(ai).splitlines():
        words = line.split()
        if not words or line.startswith("%"):
            continue
        if words[-1] == "To":
            in_text = True
        elif words[-1] == "TO":
            in_text = False
        elif not in_text and words[-1] == "m":
            paths.append([(float(words[0]), float(words[1]))])
        elif not in_text and words[-1] in ("L", "l"):
            paths[-1].append((float(words[0]), float(words[1])))
        elif not in_text and words[-1] in ("C", "c"):
            v = [float(s) for s in words[:6]]
            paths[-1].extend(bezier(paths[-1][-1], (v[0], v[1]), (v[2], v[3]), (v[4], v[5])))
    return [p for p in paths if len(p) > 1]


def asy_paths(eps):
    """asymptote's picture placed by the translate its EPS states."""
    tx, ty = map(float, re.search(r"^\s*([-\d.]+)\s+([-\d.]+)\s+translate", text_of(eps), re.M).groups())
    out = []
    for kind, pts in ASY:
        path = list(pts) if kind == "line" else [pts[0]] + bezier(*pts)
        out.append([(x + tx, y + ty) for x, y in path])
    return out


def dia_paths(eps):
    """dia's diagram mapped by the last scale and translate its EPS states."""
    text = text_of(eps)
    sx, sy = map(float, re.findall(r"^([-\d.]+) ([-\d.]+) scale$", text, re.M)[-1])
    tx, ty = map(float, re.findall(r"^([-\d.]+) ([-\d.]+) translate$", text, re.M)[-1])
    x, y, w, h = DIA_BOX
    box = [(x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y)]
    return [[(sx * (px + tx), sy * (py + ty)) for px, py in p] for p in (DIA_LINE, box)]


def svg_paths(name):
    """cairosvg's drawing: the SVG's millimetres in points, turned y up by the matrix its file
    states (cairo's page is whole points high)."""
    height = float(re.search(r"^1 0 0 -1 0 ([\d.]+) cm", text_of(name), re.M).group(1))
    curve = [SVG_CURVE[0]] + bezier(*SVG_CURVE)
    return [[(x / MM, height - y / MM) for x, y in p] for p in (SVG_SQUARE, curve)]


def write_all_facts(folder):
    write_facts("potrace_logo.eps", potrace_paths(folder + "/potrace_logo.svg"), crop("potrace_logo.eps"))
    write_facts("plotutils_plot.ps", ai_paths(folder + "/plotutils_plot.ai"), crop("plotutils_plot.ps"))
    write_facts("plotutils_graph.ai", ai_paths("plotutils_graph.ai"), (0.0, 0.0))
    write_facts("asymptote_shapes.eps", asy_paths("asymptote_shapes.eps"), crop("asymptote_shapes.eps"))
    write_facts("dia_shapes.eps", dia_paths("dia_shapes.eps"), crop("dia_shapes.eps"))
    for name in ("cairosvg_shapes.ps", "cairosvg_shapes.eps"):
        write_facts(name, svg_paths(name), crop(name))


if __name__ == "__main__":
    if sys.argv[1] == "inputs":
        write_inputs(sys.argv[2])
    else:
        write_all_facts(sys.argv[2])
