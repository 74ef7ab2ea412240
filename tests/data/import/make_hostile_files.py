#!/usr/bin/env python3
"""Writes files made to cost a reader far more than their size: points out of proportion to the
bytes, a huge text value, huge counts, deep nesting, and long paths that once took time growing
with the square of their length. Nothing here is committed but this script; the tests and
scripts/hostile_limits.sh write the files where they need them.

Usage: make_hostile_files.py OUTDIR [--small | --seeds] [--only NAME]
  --small  the versions the sanitizer test build reads quickly: the 1 MB files shrink and the
           DXF text value is 16 MB instead of 1 GB; the long paths keep their full length.
  --seeds  tiny versions of every case, the seeds of the fuzz targets (scripts/fuzz.sh).
  --only   writes (and prints) the one file NAME: a test of one file makes no others.
Prints one line per file: NAME and what a reader must do with it, "too_large" (refused with
"file too large"), "refused" (refused with its own message) or "read" (read within its budget).
"""
import os
import struct
import sys


def glyph_uses(n_uses, n_curves=400):
    # One glyph of n_curves curves, replayed by a use element each, as the PDF converter writes
    # glyphs: millions of points from a few hundred kilobytes.
    curves = "".join(" C%d %d %d %d %d 0" % (i * 12 + 3, 9, i * 12 + 9, -9, i * 12 + 12) for i in range(n_curves))
    uses = "".join('<use xlink:href="#g0" transform="matrix(1,0,0,1,%d,%d)"/>\n' % (i % 100 * 20, i // 100 * 20)
                   for i in range(n_uses))
    return ('<svg width="2000mm" height="2000mm">\n<defs>\n<path id="g0" d="M0 0%s"/>\n</defs>\n%s</svg>\n'
            % (curves, uses))


def circles(size):
    # CI of the largest radius the format allows, as often as the size holds.
    head = "IN;SP1;PU0,0;"
    return head + "CI99999;" * ((size - len(head)) // 8)


def lwpolyline_count():
    # A vertex count of 2^31 - 1 over two vertices.
    return ("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n2147483647\n70\n0\n"
            "10\n0\n20\n0\n10\n10\n20\n10\n0\nENDSEC\n0\nEOF\n")


def zzf_count():
    # The ZZF record count 2^31 - 1 with no record behind it.
    return b"\xe9\x03\x00\x00" + b"\xff\xff\xff\x7f"


def svg_deep(depth):
    return ('<svg width="100mm" height="100mm">\n' + "<g>" * depth + '<path d="M0 0 L10 10"/>' + "</g>" * depth +
            "\n</svg>\n")


def json_deep(depth):
    return "[" * depth + "]" * depth


def svg_curves(n):
    d = "".join(" C%.1f 3 %.1f -3 %.1f 0" % (i * 4 + 1, i * 4 + 3, i * 4 + 4) for i in range(n))
    return '<svg width="1000mm" height="1000mm">\n<path stroke="#000000" d="M0 0%s"/>\n</svg>\n' % d


def hpgl_arcs(n):
    return "IN;SP1;PU0,0;PD;" + "".join("AA%d,0,%d;" % (i * 160 + 80, 180 if i % 2 else -180) for i in range(n)) + "PU;"


def ai_path(size):
    out = ["%!PS-Adobe-3.0\n0 0 m\n"]
    total, i = 0, 0
    while total < size:
        x = i * 12
        line = "%d 9 %d -9 %d 0 c\n" % (x + 3, x + 9, x + 12)
        out.append(line)
        total += len(line)
        i += 1
    return "".join(out)


def repeated(head, unit, tail, size):
    # head, then unit as often as the size holds, then tail.
    return head + unit * max(1, (size - len(head) - len(tail)) // len(unit)) + tail


def hpgl_big_arcs(size):
    # Two turns of a 2.5 m radius from 14 bytes, all in one path: thousands of points a byte.
    return repeated("IN;SP1;PU0,0;PD;", "AA99999,0,720;", "PU;", size)


def dxf_circles(size):
    return repeated("0\nSECTION\n2\nENTITIES\n", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n99999\n",
                    "0\nENDSEC\n0\nEOF\n", size)


def dxf_ellipses(size):
    return repeated("0\nSECTION\n2\nENTITIES\n",
                    "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n99999\n21\n0\n40\n0.5\n41\n0\n42\n6.283185\n",
                    "0\nENDSEC\n0\nEOF\n", size)


def ai_big_curves(size):
    # Bezier curves a few metres across, each flattened into the most points a curve may take.
    return repeated("%!PS-Adobe-3.0\n0 0 m\n", "0 9999 9999 9999 9999 0 c\n9999 -9999 0 -9999 0 0 c\n", "", size)


def pce_empty_pieces(size):
    # Version 1 PCE: a piece count, that many pieces of no polyline, and one piece of a line.
    empty = struct.pack("<3i", 1, 0, 0)
    n = max(1, (size - 60) // len(empty))
    line = struct.pack("<3i", 1, 0, 1) + struct.pack("<3i", 1, 1, 2) + struct.pack("<4d", 0, 0, 10, 10)
    return struct.pack("<2i", 1, n + 1) + empty * n + line


def mtext(paragraphs):
    # One MTEXT of 200,000 paragraph codes, in group-3 chunks of 250 bytes and a last group 1.
    body = "A\\P" * paragraphs
    chunks = [body[i:i + 250] for i in range(0, len(body), 250)]
    groups = "".join("3\n%s\n" % c for c in chunks[:-1]) + "1\n%s\n" % chunks[-1]
    return "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n" + groups + "0\nENDSEC\n0\nEOF\n"


def hpgl_strokes_from_one_point(size):
    # Every stroke starts where all the others do, so every end is within the gap linking's reach
    # of every other: what a drawing of short strokes (labels, hatching) is at its worst.
    head = "IN;SP1;"
    return head + "PU0,0;PD9,9;" * ((size - len(head)) // 12)


def hpgl_repeated_squares(size):
    # One square drawn over and over: every copy a repeat of the first, all in one cell of the
    # repeat search.
    head, unit = "IN;SP1;", "PU0,0;PD400,0,400,400,0,400,0,0;"
    return head + unit * ((size - len(head)) // len(unit))


def after_open_files(pick, mb):
    # Files that read quickly and then cost the after-open processing (gap linking, deleting
    # repeats) far more than their size.
    return [
        ("strokes_from_one_point.plt", hpgl_strokes_from_one_point(pick(mb, 64 << 10, 256)), "read"),
        ("repeated_squares.plt", hpgl_repeated_squares(pick(mb, 64 << 10, 256)), "read"),
    ]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    small = "--small" in sys.argv[2:]
    seeds = "--seeds" in sys.argv[2:]
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv[2:-1] else None
    mb = 1 << 20
    # Sizes: full, small, seeds.
    pick = (lambda full, small_, seed: seed) if seeds else (lambda full, small_, seed: small_ if small else full)
    files = [
        ("glyph_uses.svg", glyph_uses(pick(4000, 4000, 20), pick(400, 400, 20)),
         pick("too_large", "too_large", "read")),
        ("circles.plt", circles(pick(mb, 32 << 10, 256)), pick("too_large", "read", "read")),
        ("long_text.dxf", pick(1024 * mb - 200, 16 * mb, 4096), "read"),
        ("lwpolyline_count.dxf", lwpolyline_count(), "read"),
        ("zzf_count.zzf", zzf_count(), "refused"),
        ("svg_deep.svg", svg_deep(pick(100000, 100000, 500)), "read"),
        ("json_deep.json", json_deep(pick(100000, 100000, 500)), "refused"),
        ("svg_curves.svg", svg_curves(pick(16000, 16000, 50)), "read"),
        ("hpgl_arcs.plt", hpgl_arcs(pick(16000, 16000, 50)), "read"),
        ("ai_path.ai", ai_path(pick(mb, mb, 1024)), "read"),
        ("mtext.dxf", mtext(pick(200000, 200000, 300)), "read"),
        # Curves of a huge radius, a megabyte of each: counted before they are flattened, so
        # refused after at most the budget's points; the small versions read.
        ("hpgl_big_arcs.plt", hpgl_big_arcs(pick(mb, 256, 256)), pick("too_large", "read", "read")),
        ("dxf_circles.dxf", dxf_circles(pick(mb, 2048, 512)), pick("too_large", "read", "read")),
        ("dxf_ellipses.dxf", dxf_ellipses(pick(mb, 2048, 512)), pick("too_large", "read", "read")),
        ("pce_empty_pieces.pce", pce_empty_pieces(pick(240 * mb, 12 << 10, 256)), "read"),
        ("ai_big_curves.ai", ai_big_curves(pick(mb, 2048, 512)), pick("too_large", "read", "read")),
    ]
    files += after_open_files(pick, mb)
    os.makedirs(out, exist_ok=True)
    for name, data, outcome in files:
        if only is not None and name != only:
            continue
        path = os.path.join(out, name)
        if name == "long_text.dxf":
            # Written in pieces: the 1 GB value is never held whole.
            size = data
            with open(path, "wb") as f:
                f.write(b"0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n1\n")
                piece = b"A" * min(size, mb)
                for _ in range(size // len(piece)):
                    f.write(piece)
                f.write(b"\n0\nENDSEC\n0\nEOF\n")
        else:
            with open(path, "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())
        print(name, outcome)


if __name__ == "__main__":
    main()
