#!/usr/bin/python3
"""Writes the inputs of the real-tool fixtures and what each fixture must hold.

  drawing.svg          the drawing Inkscape exports (14 shapes in a layer, in millimetres)
  matplotlib_plot.svg  matplotlib's 7-line plot (and matplotlib_plot.pdf)
  expected.facts       one block per fixture, written after make.sh ran the tools

With "facts" as its argument it prints expected.facts; without, it writes the inputs. A block:
  file NAME tol=MM [units=NAME]
  shape X0 Y0 X1 Y1 COLOUR [SX SY EX EY]
                             the box of one polyline as the drawing's own coordinates give
                             it (y up, the reader's units), COLOUR #rrggbb of its stroke
                             (of its fill for a fill alone, cut along its outline), or
                             aciN, the DXF colour (256 BYLAYER on
                             a layer the file has no entry for); a DXF entity adds its start
                             and end point, where the reader may join it to the next one
  text X0 Y0 X1 Y1           a text: whatever the reader makes of it lies in this box
For the DXF files the shapes are ezdxf's reading of the file with every INSERT followed; for
the SVG and PDF files they come from the drawing's own coordinates (the table below, and
matplotlib's data through its own transform).
"""
import math
import sys

W, H = 240.0, 130.0  # the drawing's page, millimetres
PT = 25.4 / 72

# The drawing: (svg element, [(box in svg coordinates, y down), ...], stroke). A compound path
# gives one box a subpath.
SHAPES = [
    ('<rect x="10" y="10" width="40" height="25" style="fill:none;stroke:#ff0000;stroke-width:0.5"/>',
     [(10, 10, 50, 35)], "#ff0000"),
    ('<circle cx="80" cy="25" r="15" style="fill:none;stroke:#0000ff;stroke-width:0.5"/>',
     [(65, 10, 95, 40)], "#0000ff"),
    ('<ellipse cx="125" cy="25" rx="20" ry="12" style="fill:none;stroke:#008000;stroke-width:0.5"/>',
     [(105, 13, 145, 37)], "#008000"),
    ('<path d="M 170 8 L 175 20 L 188 20 L 178 28 L 182 40 L 170 32 L 158 40 L 162 28 L 152 20 L 165 20 Z" '
     'style="fill:#ff8000;stroke:#000000;stroke-width:0.5"/>', [(152, 8, 188, 40)], "#000000"),
    # A part with a hole: one path of two subpaths, filled even-odd.
    ('<path d="M 195 10 L 230 10 L 230 45 L 195 45 Z M 203 18 L 203 37 L 222 37 L 222 18 Z" '
     'style="fill:#c0c0ff;fill-rule:evenodd;stroke:#800080;stroke-width:0.5"/>',
     [(195, 10, 230, 45), (203, 18, 222, 37)], "#800080"),
    ('<polyline points="10,60 20,75 30,60 40,75 50,60" style="fill:none;stroke:#00ffff;stroke-width:0.5"/>',
     [(10, 60, 50, 75)], "#00ffff"),
    ('<line x1="60" y1="60" x2="100" y2="80" style="stroke:#ff00ff;stroke-width:0.5"/>',
     [(60, 60, 100, 80)], "#ff00ff"),
    ('<rect x="110" y="55" width="40" height="25" rx="5" style="fill:none;stroke:#808000;stroke-width:0.5"/>',
     [(110, 55, 150, 80)], "#808000"),
    ('<path d="M 160 80 C 170 50 190 50 200 80" style="fill:none;stroke:#804000;stroke-width:0.5"/>',
     None, "#804000"),  # box computed below
    ('<path d="M 205 70 A 12 12 0 0 1 229 70" style="fill:none;stroke:#008080;stroke-width:0.5"/>',
     [(205, 58, 229, 70)], "#008080"),
    ('<path d="M 10 95 L 40 95 L 25 120 Z" style="fill:#808080;stroke:none"/>', [(10, 95, 40, 120)], "#808080"),
    ('<rect x="50" y="95" width="30" height="25" style="fill:#00c000;stroke:#004000;stroke-width:0.5"/>',
     [(50, 95, 80, 120)], "#004000"),
    ('<path d="M 0 0 L 20 0 L 20 15" transform="translate(90 100)" style="fill:none;stroke:#000000;stroke-width:0.5"/>',
     [(90, 100, 110, 115)], "#000000"),
]
# The text: Inkscape keeps it as text (a font in the PDF); the box is generous around its
# glyphs, from the baseline at y 120 up by its 12 mm size.
TEXT = ('<text x="130" y="120" style="font-family:sans-serif;font-size:12px;fill:#000000">LX</text>',
        (128, 106, 160, 123))


def bezier_box(p0, p1, p2, p3, n=2000):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                         for a, b, c, d in zip(p0, p1, p2, p3)))
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))


SHAPES[8] = (SHAPES[8][0], [bezier_box((160, 80), (170, 50), (190, 50), (200, 80))], SHAPES[8][2])


def write_drawing():
    body = "\n".join("    " + s for s, _, _ in SHAPES) + "\n    " + TEXT[0]
    with open("drawing.svg", "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" '
                'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
                'width="%gmm" height="%gmm" viewBox="0 0 %g %g">\n'
                '  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Layer 1">\n%s\n  </g>\n</svg>\n'
                % (W, H, W, H, body))


# ---- matplotlib: seven lines of 25 points in the default colour cycle, no axes ----
def plot():
    import matplotlib
    matplotlib.use("Agg")
    matplotlib.rcParams["svg.hashsalt"] = "vorn"
    import matplotlib.pyplot as plt
    fig = plt.figure(figsize=(160 / 25.4, 100 / 25.4), dpi=72)
    ax = fig.add_axes([0.1, 0.1, 0.8, 0.8])
    xs = [i * 0.25 for i in range(25)]
    for k in range(7):
        ax.plot(xs, [math.sin(x + k * 0.6) + k * 0.8 for x in xs])
    ax.set_xlim(-0.2, 6.2)
    ax.set_ylim(-1.2, 6.2)
    ax.set_axis_off()
    fig.patch.set_visible(False)
    return fig, ax


def write_plot():
    fig, _ = plot()
    fig.savefig("matplotlib_plot.svg", metadata={"Date": None})
    fig.savefig("matplotlib_plot.pdf", metadata={"CreationDate": None, "ModDate": None})


def plot_facts():
    fig, ax = plot()
    fig.canvas.draw()
    out = []
    for line in ax.get_lines():
        # At 72 dots an inch the display coordinates are points, y up from the figure's foot.
        pts = [ax.transData.transform(p) for p in zip(line.get_xdata(), line.get_ydata())]
        xs, ys = [p[0] * PT for p in pts], [p[1] * PT for p in pts]
        out.append((min(xs), min(ys), max(xs), max(ys), matplotlib_colour(line.get_color())))
    return out


def matplotlib_colour(c):
    import matplotlib.colors
    return matplotlib.colors.to_hex(c)


# ---- the facts ----
def block(name, tol, shapes, text=None, units=None):
    print("file %s tol=%g%s" % (name, tol, " units=" + units if units else ""))
    for x0, y0, x1, y1, colour, *ends in shapes:
        print("shape %.3f %.3f %.3f %.3f %s" % (x0, y0, x1, y1, colour)
              + ("".join(" %.3f" % v for v in ends[0]) if ends else ""))
    if text:
        print("text %.3f %.3f %.3f %.3f" % text)


def drawing_facts_y_up():
    shapes = []
    for _, boxes, colour in SHAPES:
        for x0, y0, x1, y1 in boxes:
            shapes.append((x0, H - y1, x1, H - y0, colour))
    x0, y0, x1, y1 = TEXT[1]
    return shapes, (x0, H - y1, x1, H - y0)


def dxf_facts(name):
    """ezdxf's reading: each entity of model space, INSERTs exploded, as one box."""
    import ezdxf
    from ezdxf import bbox
    from ezdxf.path import make_path

    doc = ezdxf.readfile(name)
    units = {0: None, 1: "inches", 4: None}.get(doc.header.get("$INSUNITS", 0), "other")
    shapes, texts = [], []

    def colour(e):
        c = e.dxf.color if e.dxf.hasattr("color") else 256
        if c in (0, 256) and doc.layers.has_entry(e.dxf.layer):
            c = doc.layers.get(e.dxf.layer).dxf.color
        return "aci%d" % c

    def walk(entities):
        for e in entities:
            kind = e.dxftype()
            if kind == "INSERT":
                walk(e.virtual_entities())
            elif kind in ("TEXT", "MTEXT"):
                texts.append(e)
            elif kind == "POLYLINE" and e.is_poly_face_mesh:
                continue
            else:
                b = bbox.extents([e])
                if b.has_data:
                    p = make_path(e)
                    shapes.append((b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y, colour(e),
                                   (p.start.x, p.start.y, p.end.x, p.end.y)))

    walk(doc.modelspace())
    text = None
    if texts:
        b = bbox.extents(texts)
        text = (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y) if b.has_data else None
    return shapes, text, units


def facts():
    import ezdxf
    import matplotlib
    print("# ezdxf %s, matplotlib %s; remade by make.sh" % (ezdxf.__version__, matplotlib.__version__))
    shapes, text = drawing_facts_y_up()
    block("inkscape_drawing.pdf", 0.2, shapes, text)
    for name in ("inkscape_drawing_r14.dxf", "inkscape_drawing_r12.dxf", "pstoedit_dxf_s.dxf",
                 "pstoedit_dxf_s_mm.dxf"):
        s, t, units = dxf_facts(name)
        block(name, 0.05, s, t, units)
    plotted = plot_facts()
    block("matplotlib_plot.pdf", 0.2, plotted)
    block("matplotlib_plot.svg", 0.2, plotted)


if __name__ == "__main__":
    if sys.argv[1:] == ["facts"]:
        facts()
    else:
        write_drawing()
        write_plot()
