#!/usr/bin/python3
# Writes a dense sheet with python3-ezdxf (Debian's package) as an R2000 DXF: SHAPES LINE, ARC
# and closed LWPOLYLINE entities (every third, a few edges bowed by bulges) in colours 1 to 7,
# scattered from a seeded start over one 720 x 710 mm field, the outlines up to 120 mm across
# and the lines and arcs up to 40 mm, so that the outlines' boxes hold many other shapes, as a
# nesting sheet of parts with holes does. The same arguments write the same file with the same
# ezdxf version, which the script prints on standard error. 15,700 shapes make about 3 MB.
# Usage: dense_sheet_dxf.py OUT.dxf SHAPES [SEED]
import math
import random
import sys

import ezdxf


def main():
    out, shapes = sys.argv[1], int(sys.argv[2])
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 11)
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4  # millimetres, as drawn; ezdxf would say metres
    msp = doc.modelspace()
    for k in range(shapes):
        x, y = rnd.uniform(0, 720), rnd.uniform(0, 710)
        size = rnd.uniform(2, 40)
        attribs = {"color": rnd.randint(1, 7)}
        kind = k % 3
        if kind == 0:
            a = rnd.uniform(0, 2 * math.pi)
            msp.add_line((round(x, 3), round(y, 3)),
                         (round(x + size * math.cos(a), 3), round(y + size * math.sin(a), 3)), dxfattribs=attribs)
        elif kind == 1:
            start = rnd.uniform(0, 360)
            msp.add_arc((round(x, 3), round(y, 3)), round(size / 2, 3), round(start, 2),
                        round(start + rnd.uniform(20, 300), 2), dxfattribs=attribs)
        else:
            size *= 3  # parts larger than their holes and cut lines
            n = rnd.randint(4, 12)
            turn = rnd.uniform(0, 2 * math.pi)
            points = []
            for j in range(n):
                a = turn + 2 * math.pi * j / n
                r = size / 2 * rnd.uniform(0.6, 1.0)
                bulge = round(rnd.uniform(-0.4, 0.4), 3) if rnd.random() < 0.3 else 0
                points.append((round(x + r * math.cos(a), 3), round(y + r * math.sin(a), 3), 0, 0, bulge))
            msp.add_lwpolyline(points, format="xyseb", close=True, dxfattribs=attribs)
    doc.saveas(out)
    print("written by ezdxf %s" % ezdxf.__version__, file=sys.stderr)


if __name__ == "__main__":
    main()
