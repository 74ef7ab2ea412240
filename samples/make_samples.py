#!/usr/bin/env python3
"""Writes the two sample drawings that scripts/job.sh sends when given no drawing.

demo.plt: HPGL in plotter units (40 per mm): a 100 x 60 mm rectangle with pen 1, a triangle
inside it with pen 2, and an open zig-zag with pen 3.
demo.dxf: an R12 DXF in millimetres: a closed 80 x 40 POLYLINE on layer 1, a LINE on layer 2 in
colour 2 and an open three-vertex POLYLINE on layer 3.
Run from anywhere: python3 samples/make_samples.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def plt_text():
    u = 40  # plotter units per mm
    def pts(seq):
        return ",".join(f"{int(x * u)},{int(y * u)}" for x, y in seq)
    rect = [(0, 0), (100, 0), (100, 60), (0, 60), (0, 0)]
    tri = [(20, 10), (50, 50), (80, 10), (20, 10)]
    zig = [(10, 70), (30, 90), (50, 70), (70, 90)]
    out = ["IN;"]
    for pen, seq in ((1, rect), (2, tri), (3, zig)):
        out.append(f"SP{pen};PU{pts(seq[:1])};PD{pts(seq[1:])};")
    out.append("PU0,0;SP0;")
    return "\n".join(out) + "\n"


def dxf_text():
    rows = ["0", "SECTION", "2", "ENTITIES"]

    def polyline(layer, seq, closed):
        rows.extend(["0", "POLYLINE", "8", layer, "66", "1", "70", "1" if closed else "0"])
        for x, y in seq:
            rows.extend(["0", "VERTEX", "8", layer, "10", f"{x:.3f}", "20", f"{y:.3f}", "30", "0.0"])
        rows.extend(["0", "SEQEND", "8", layer])

    polyline("1", [(0, 0), (80, 0), (80, 40), (0, 40)], True)
    rows.extend(["0", "LINE", "8", "2", "62", "2", "10", "10.000", "20", "10.000", "30", "0.0",
                 "11", "70.000", "21", "30.000", "31", "0.0"])
    polyline("3", [(0, 50), (40, 70), (80, 50)], False)
    rows.extend(["0", "ENDSEC", "0", "EOF"])
    return "\n".join(rows) + "\n"


def main():
    with open(os.path.join(HERE, "demo.plt"), "w", newline="\n") as f:
        f.write(plt_text())
    with open(os.path.join(HERE, "demo.dxf"), "w", newline="\n") as f:
        f.write(dxf_text())


if __name__ == "__main__":
    main()
