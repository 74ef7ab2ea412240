#!/usr/bin/python3
# Writes a dense sheet with python3-ezdxf (Debian's package) as R2000: SHAPES entities scattered
# over one 720 x 710 mm field, by turns a LINE, an ARC and a closed LWPOLYLINE of four to eight
# vertices with a bulge at some of them, in colours 1 to 7, from a seeded start: parts whose boxes
# overlap their neighbours', as a nesting sheet's do. The same arguments write the same entities
# with the same ezdxf version, which the script prints on standard error as the file's provenance.
# Usage: dense_sheet_dxf.py OUT.dxf SHAPES [SEED]
import math
import random
import sys

import ezdxf


def main():
    out, shapes = sys.argv[1], int(sys.argv[2])
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 11)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for k in range(shapes):
        x, y = round(rnd.uniform(0, 720), 3), round(rnd.uniform(0, 710), 3)
        attribs = {"color": 1 + k % 7}
        if k % 3 == 0:
            msp.add_line((x, y), (round(x + rnd.uniform(-40, 40), 3), round(y + rnd.uniform(-40, 40), 3)),
                         dxfattribs=attribs)
        elif k % 3 == 1:
            start = round(rnd.uniform(0, 360), 2)
            msp.add_arc((x, y), round(rnd.uniform(1, 30), 3), start, round(start + rnd.uniform(10, 350), 2),
                        dxfattribs=attribs)
        else:
            n, r = rnd.randint(4, 8), rnd.uniform(2, 35)
            points = []
            for i in range(n):
                a = 2 * math.pi * i / n
                bulge = round(rnd.uniform(-0.6, 0.6), 3) if rnd.random() < 0.4 else 0
                points.append((round(x + r * math.cos(a), 3), round(y + r * math.sin(a), 3), 0, 0, bulge))
            msp.add_lwpolyline(points, format="xyseb", close=True, dxfattribs=attribs)
    doc.saveas(out)
    print("written by ezdxf %s" % ezdxf.__version__, file=sys.stderr)


if __name__ == "__main__":
    main()
