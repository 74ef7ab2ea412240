#!/usr/bin/python3
# Writes with Debian's python3-svgwrite the drawings in which the SVG reader once cut something
# other than what was drawn, and prints their facts (svgwrite_layouts.facts):
# - svgwrite_compound.svg: a part with a hole and a letter O, each one path of two subpaths
#   whose stroke and transform svgwrite writes after the data (its attributes in name order);
# - svgwrite_hidden.svg: a layer hidden by display:none, a path hidden by its display
#   attribute, a group hidden by visibility with one path shown again, and paths that take
#   their stroke from their group;
# - svgwrite_nested.svg: a nested svg placed at x 50, y 60, and one that maps a viewBox into
#   its own width and height;
# - svgwrite_viewbox_mm.svg and svgwrite_viewbox_in.svg: 100 x 50 mm over a viewBox of
#   1000 x 500, and 4 x 2 in over 384 x 192 as drawing programs at 96 units an inch write it.
# Facts, one a line: "FILE path RRGGBB x y x y ..." each polyline cut, its stroke and its
# vertices in millimetres with y up from the page's lower edge, computed here from the
# drawing's own coordinates; "FILE notread TEXT" and "FILE note TEXT" what the read must name.
import svgwrite

MM_PER = {"mm": 1.0, "in": 25.4}


def mm_page(width, height):
    """The page's size in millimetres from svgwrite's size strings."""
    def conv(v):
        for unit, f in MM_PER.items():
            if v.endswith(unit):
                return float(v[: -len(unit)]) * f
        raise ValueError(v)
    return conv(width), conv(height)


def fact_paths(name, page, colour, subpaths, place):
    """Each subpath's vertices, placed by place (drawing units to page millimetres, y down),
    then turned y up."""
    for sub in subpaths:
        pts = []
        for x, y in sub:
            px, py = place(x, y)
            pts += [px, page[1] - py]
        print(name, "path", colour, " ".join("%.6f" % v for v in pts))


def d_of(subpaths):
    return " ".join("M %g %g " % s[0] + " ".join("L %g %g" % p for p in s[1:]) + " Z" for s in subpaths)


def closed(sub):
    return sub + [sub[0]]


# The compound paths: a 40 x 30 part with a 20 x 10 hole, moved by a matrix; an O of two
# squares, scaled by 2 about the origin and moved.
size = ("210mm", "297mm")
page = mm_page(*size)
d = svgwrite.Drawing("svgwrite_compound.svg", size=size, viewBox="0 0 210 297", profile="full")
part = [[(10, 10), (50, 10), (50, 40), (10, 40)], [(20, 20), (40, 20), (40, 30), (20, 30)]]
d.add(d.path(d=d_of(part), stroke="#ff0000", fill="none", transform="matrix(1,0,0,1,5,7)"))
letter = [[(0, 0), (10, 0), (10, 14), (0, 14)], [(3, 3), (7, 3), (7, 11), (3, 11)]]
d.add(d.path(d=d_of(letter), stroke="#0000ff", fill="none", transform="matrix(2,0,0,2,100,50)"))
d.save()
fact_paths("svgwrite_compound.svg", page, "ff0000", [closed(s) for s in part], lambda x, y: (x + 5, y + 7))
fact_paths("svgwrite_compound.svg", page, "0000ff", [closed(s) for s in letter], lambda x, y: (2 * x + 100, 2 * y + 50))

# Hidden content beside drawn content; a group's stroke for the paths without their own.
size = ("100mm", "100mm")
page = mm_page(*size)
d = svgwrite.Drawing("svgwrite_hidden.svg", size=size, viewBox="0 0 100 100", profile="full")
layer = d.add(d.g(id="hidden-layer", style="display:none"))
layer.add(d.path(d="M 1 1 L 99 99", stroke="#000000"))
layer.add(d.path(d="M 1 99 L 99 1", stroke="#000000"))
d.add(d.path(d="M 5 5 L 95 5", stroke="#000000", display="none"))
coloured = d.add(d.g(stroke="#00ff00", fill="none"))
shown = [(10, 20), (90, 20)]
coloured.add(d.path(d="M %g %g L %g %g" % (shown[0] + shown[1])))
veiled = coloured.add(d.g(visibility="hidden"))
veiled.add(d.path(d="M 10 30 L 90 30"))
again = [(10, 40), (90, 40)]
veiled.add(d.path(d="M %g %g L %g %g" % (again[0] + again[1]), visibility="visible"))
own = [(10, 50), (90, 50)]
coloured.add(d.path(d="M %g %g L %g %g" % (own[0] + own[1]), stroke="#ff0000"))
d.save()
fact_paths("svgwrite_hidden.svg", page, "00ff00", [shown, again], lambda x, y: (x, y))
fact_paths("svgwrite_hidden.svg", page, "ff0000", [own], lambda x, y: (x, y))
print("svgwrite_hidden.svg notread 3 hidden")

# Nested svg elements: one placed by x and y, one mapping its viewBox into its size.
size = ("200mm", "150mm")
page = mm_page(*size)
d = svgwrite.Drawing("svgwrite_nested.svg", size=size, viewBox="0 0 200 150", profile="full")
inner = d.add(d.svg(insert=(50, 60), size=(80, 40)))
tri = [(0, 0), (30, 0), (30, 20)]
inner.add(d.path(d=d_of([tri]), stroke="#ff0000", fill="none"))
scaled = d.add(d.svg(insert=(10, 100), size=(40, 20), viewBox="0 0 4 2"))
bar = [(1, 0.5), (3, 0.5), (3, 1.5), (1, 1.5)]
scaled.add(d.path(d=d_of([bar]), stroke="#0000ff", fill="none"))
after = [(150, 10), (190, 10)]
d.add(d.path(d="M %g %g L %g %g" % (after[0] + after[1]), stroke="#000000"))
d.save()
fact_paths("svgwrite_nested.svg", page, "ff0000", [closed(tri)], lambda x, y: (x + 50, y + 60))
fact_paths("svgwrite_nested.svg", page, "0000ff", [closed(bar)], lambda x, y: (10 + 10 * x, 100 + 10 * y))
fact_paths("svgwrite_nested.svg", page, "000000", [after], lambda x, y: (x, y))

# A viewBox of another size than the page: scaled alike in x and y onto it.
for name, size, box in (("svgwrite_viewbox_mm.svg", ("100mm", "50mm"), (1000, 500)),
                        ("svgwrite_viewbox_in.svg", ("4in", "2in"), (384, 192))):
    page = mm_page(*size)
    d = svgwrite.Drawing(name, size=size, viewBox="0 0 %d %d" % box, profile="full")
    frame = [(0.1 * box[0], 0.1 * box[1]), (0.9 * box[0], 0.1 * box[1]), (0.9 * box[0], 0.9 * box[1]),
             (0.1 * box[0], 0.9 * box[1])]
    d.add(d.path(d=d_of([frame]), stroke="#ff0000", fill="none"))
    d.save()
    s = page[0] / box[0]
    fact_paths(name, page, "ff0000", [closed(frame)], lambda x, y: (x * s, y * s))
    print(name, "note", "viewBox 0 0 %d %d applied: a unit is %.6g mm, moved 0.00, 0.00 mm" % (box[0], box[1], s))
