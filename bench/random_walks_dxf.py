#!/usr/bin/python3
# Writes the DXF of job_bench's random walks with python3-ezdxf (Debian's package, R2013 by
# ezdxf's default): WALKS LWPOLYLINEs of 120 vertices each, every other one closed, wandering in
# steps of up to 6 mm over the 2400 x 1500 mm work area from a seeded start, so that they cross
# and overlap densely as traced outlines do. The same arguments write the same file with the
# same ezdxf version, which the script prints on standard error as the file's provenance.
# Usage: random_walks_dxf.py OUT.dxf WALKS [SEED]
import random
import sys

import ezdxf


def main():
    out, walks = sys.argv[1], int(sys.argv[2])
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 7)
    doc = ezdxf.new()
    doc.header["$INSUNITS"] = 4  # millimetres, as drawn; ezdxf would say metres
    msp = doc.modelspace()
    for k in range(walks):
        x, y = rnd.uniform(0, 2400), rnd.uniform(0, 1500)
        points = []
        for _ in range(120):
            x = min(2400, max(0, x + rnd.uniform(-6, 6)))
            y = min(1500, max(0, y + rnd.uniform(-6, 6)))
            points.append((round(x, 3), round(y, 3)))
        msp.add_lwpolyline(points, close=k % 2 == 0)
    doc.saveas(out)
    print("written by ezdxf %s" % ezdxf.__version__, file=sys.stderr)


if __name__ == "__main__":
    main()
