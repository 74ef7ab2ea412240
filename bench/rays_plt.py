#!/usr/bin/python3
# Writes an HPGL file of rays from one point: "PU0,0;PDx,y;" repeated until the file holds
# BYTES, each ray to a seeded point up to 10 m away, so that every stroke's start meets all the
# others' there, as a fan of cut lines or a drawing that starts every line at the origin does.
# Usage: rays_plt.py OUT.plt BYTES [SEED]
import math
import random
import sys


def main():
    out, size = sys.argv[1], int(sys.argv[2])
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 5)
    rows, total = ["IN;SP1;"], 7
    while total < size:
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(400, 400000)
        row = "PU0,0;PD%d,%d;" % (round(r * math.cos(a)), round(r * math.sin(a)))
        rows.append(row)
        total += len(row) + 1
    with open(out, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
