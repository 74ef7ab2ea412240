#!/usr/bin/env python3
"""Writes files made to cost a reader far more than their size: points out of proportion to the
bytes, a huge text value, huge counts, deep nesting, long paths that once took time growing
with the square of their length, and PDFs and SVGs whose conversion would run away. Nothing here is committed but this script; the tests and
scripts/hostile_limits.sh write the files where they need them.

Usage: make_hostile_files.py OUTDIR [--small | --seeds] [--only NAME] | OUTDIR --grow KIND BYTES
  --small  the versions the sanitizer test build reads quickly: the 1 MB files shrink and the
           DXF text value is 16 MB instead of 1 GB; the long paths keep their full length.
  --seeds  tiny versions of every case, the seeds of the fuzz targets (scripts/fuzz.sh).
  --only   writes (and prints) the one file NAME: a test of one file makes no others.
  --grow KIND BYTES  writes the one file KIND (a growth kind's name without its size, such as
           rays.plt) of about BYTES, and prints nothing: the benchmarks' sizes.
Prints one line per file: NAME and what a reader must do with it, "too_large" (refused with
"file too large"), "refused" (refused with its own message) or "read" (read within its budget).
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def glyph_uses(n_uses, n_curves=400):
    # One glyph of n_curves curves, replayed by a use element each, as the PDF converter writes
    # glyphs: millions of points from a few hundred kilobytes.
    curves = "".join(" C%d %d %d %d %d 0" % (i * 12 + 3, 9, i * 12 + 9, -9, i * 12 + 12) for i in range(n_curves))
    uses = "".join('<use xlink:href="#g0" transform="matrix(1,0,0,1,%d,%d)"/>\n' % (i % 100 * 20, i // 100 * 20)
                   for i in range(n_uses))
    return ('<svg width="2000mm" height="2000mm">\n<defs>\n<path id="g0" d="M0 0%s"/>\n</defs>\n%s</svg>\n'
            % (curves, uses))


def clip_uses(n_uses, n_curves=400):
    # One clip of n_curves curves named by n_uses paths, each in a user space of its own: the
    # clip's region is built for each of them.
    curves = "".join(" C%d %d %d %d %d 0" % (i * 12 + 3, 90, i * 12 + 9, 90, i * 12 + 12) for i in range(n_curves))
    paths = "".join('<path stroke="#000000" transform="matrix(1,0,0,1,%d,%d)" clip-path="url(#c)" d="M0 0L5000 0"/>\n'
                    % (i % 100, i // 100) for i in range(n_uses))
    return ('<svg width="2000mm" height="2000mm">\n<defs>\n<clipPath id="c"><path d="M0 0%sZ"/></clipPath>\n</defs>\n'
            '%s</svg>\n' % (curves, paths))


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


def dxf_spline(control):
    # One SPLINE of control points swinging 100 mm either side of the page line at 2390 mm
    # while it climbs: the curve crosses the line at nearly every span, and its ends lie a page
    # apart, so that breaking at page lines cuts it everywhere.
    n = control
    pts = [(0.0, 0.0)] + [(2390 + (100 if i % 2 else -100), i * 2.0) for i in range(1, n - 1)] + [(4800.0, 2.0 * n)]
    knots = [0] * 4 + list(range(1, n - 3)) + [n - 3] * 4
    out = ["0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n%d\n73\n%d\n" % (len(knots), n)]
    out += ["40\n%d\n" % k for k in knots]
    out += ["10\n%.1f\n20\n%.1f\n" % p for p in pts]
    return "".join(out) + "0\nENDSEC\n0\nEOF\n"


def dxf_layers(layers, names):
    # A table of many layers, and one LINE that names a layer again and again (group 8 each
    # time, the last one standing): every name is looked up in the table.
    table = "".join("0\nLAYER\n2\nL%d\n62\n%d\n" % (i, 1 + i % 7) for i in range(layers))
    groups = "".join("8\nL%d\n" % (layers - 1 - i % layers) for i in range(names))
    return ("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + table + "0\nENDTAB\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n" + groups + "10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n")


def pdf_file(page_content, resources=b"", objects=(), compress=False):
    # A PDF of one page written field by field: catalog, page tree, page, its content, then the
    # objects the resources name (numbered from 5).
    def stream(data, extra=b"", deflate=False):
        if deflate:
            data = zlib.compress(data, 9)
            extra += b" /Filter /FlateDecode"
        return b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents 4 0 R /Resources << %s >> >>"
              % resources, stream(page_content, deflate=compress)]
    bodies += [stream(data, extra, deflate) for data, extra, deflate in objects]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(bodies, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
    return bytes(out)


def pdf_nested_forms(depth, fan):
    # Form k draws form k-1 fan times: a few kilobytes that draw fan^depth paths.
    forms = []
    for k in range(depth + 1):
        if k == 0:
            forms.append((b"0 0 m 1 1 l S\n", b" /Type /XObject /Subtype /Form /BBox [0 0 600 600]", False))
        else:
            body = b"".join(b"q 1 0 0 1 %d %d cm /F Do Q\n" % (i % 7, i // 7) for i in range(fan))
            forms.append((body, b" /Type /XObject /Subtype /Form /BBox [0 0 600 600]"
                          b" /Resources << /XObject << /F %d 0 R >> >>" % (5 + k - 1), False))
    return pdf_file(b"q /F Do Q\n", b"/XObject << /F %d 0 R >>" % (5 + depth), forms)


def pdf_lines(count):
    # One line drawn count times in a compressed content: the page file grows by gigabytes.
    return pdf_file(b"10 10 m 500 500 l S\n" * count, compress=True)


def pdf_curves(count):
    # Curves across the page in a compressed content: millions of points from a few dozen KB.
    return pdf_file(b"10 10 m 10 590 590 590 590 10 c S\n" * count, compress=True)


def pdf_image(side):
    # An image side x side pixels wide of a few bytes: the converter asks for its whole raster.
    data = zlib.compress(b"\0" * (side * 3) * 64, 9)
    return pdf_file(b"q 600 0 0 600 0 0 cm /I Do Q\n", b"/XObject << /I 5 0 R >>",
                    [(data, b" /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB"
                      b" /BitsPerComponent 8 /Filter /FlateDecode" % (side, side), False)])


def dxf_bulges(vertices, apart=4, bulge="0.7"):
    # One LWPOLYLINE of arcs, a bulge at every vertex, the vertices apart mm from each other.
    body = "".join("10\n%d\n20\n%d\n42\n%s\n" % (i * apart, (i % 2) * 4, bulge) for i in range(vertices))
    return ("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n%d\n70\n0\n" % vertices + body +
            "0\nENDSEC\n0\nEOF\n")


def dxf_fit_spline(points):
    # A SPLINE given by its fit points alone.
    fit = "".join("11\n%d.5\n21\n%d.25\n" % (i * 3, (i % 7) * 5) for i in range(points))
    return "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n74\n%d\n" % points + fit + "0\nENDSEC\n0\nEOF\n"


def hpgl_labels(size):
    # Labels of 20 characters in rows beside a line: a stroke of text (and a piece for every
    # later step) from about every byte.
    head = "IN;SP1;PU0,0;PD0,4000;SI0.3,0.4;"
    out, total, i = [head], len(head), 0
    while True:
        unit = "PU%d,%d;LB%s\x03" % (i % 50 * 4000, i // 50 * 800, ("LABEL%06d " % i * 2)[:20])
        if total + len(unit) > size:
            break
        out.append(unit)
        total += len(unit)
        i += 1
    return "".join(out)


def dxf_texts(size, one_place=False, height=5):
    # TEXT entities in rows, or all at one insertion point: the same glyphs over each other.
    head, tail = "0\nSECTION\n2\nENTITIES\n", "0\nENDSEC\n0\nEOF\n"
    out, total, i = [head], len(head) + len(tail), 0
    while True:
        x, y = (0, 0) if one_place else (i % 100 * 60, i // 100 * 8)
        unit = "0\nTEXT\n8\n0\n10\n%d\n20\n%d\n40\n%d\n1\nTEXT %d\n" % (x, y, height, i)
        if total + len(unit) > size:
            break
        out.append(unit)
        total += len(unit)
        i += 1
    return "".join(out) + tail


def hpgl_chord_arcs(size):
    # The big arcs with a chord angle of a hundredth of a degree: the chord angle asks for 36,000
    # chords a turn, which the reader does not take from the file.
    return repeated("IN;SP1;PU0,0;PD;", "AA99999,0,720,0.01;", "PU;", size)


def hpgl_chord_wedges(size):
    # Whole wedges of a 2.5 m radius at the finest chord HP-GL allows, from a scaling that makes
    # a user unit a metre: hundreds of points from each 20 bytes, all of them far out.
    return repeated("IN;SP1;IP0,0,40,40;SC0,1,0,1;PU0,0;", "EW99,0,360,0.5;", "PU;", size)


def hpgl_encoded_steps(size):
    # One encoded polyline of steps a plotter unit long: a point from every two bytes.
    head, unit = b"IN;SP1;PU0,0;PE", b"\xc1\xbf\xbf\xc1"
    return head + unit * max(1, (size - len(head) - 1) // len(unit)) + b";"


def hpgl_rays(size):
    # Rays from one point, each drawn from it: every ray's first end meets all the others there.
    out, total, i = ["IN;SP1;"], 7, 0
    while True:
        a, r = i * 2.399963, 20000 + i % 7 * 1000
        unit = "PU0,0;PD%d,%d;" % (round(r * math.cos(a)), round(r * math.sin(a)))
        if total + len(unit) > size:
            return "".join(out)
        out.append(unit)
        total += len(unit)
        i += 1


def hpgl_fan(size):
    # Rays as hpgl_rays draws them, each from a point of its own within 0.2 mm (8 plotter units)
    # of the origin: the starts lie within the linking gap of one another without meeting.
    out, total, i, rnd = ["IN;SP1;"], 7, 0, 4321
    while True:
        while True:
            rnd = (rnd * 1103515245 + 12345) % 2 ** 31
            sx, sy = rnd % 17 - 8, (rnd >> 8) % 17 - 8
            if sx * sx + sy * sy <= 64:
                break
        a, r = i * 2.399963, 20000 + i % 7 * 1000
        unit = "PU%d,%d;PD%d,%d;" % (sx, sy, sx + round(r * math.cos(a)), sy + round(r * math.sin(a)))
        if total + len(unit) > size:
            return "".join(out)
        out.append(unit)
        total += len(unit)
        i += 1


def hpgl_nested_rings(size):
    # Circles about one centre, 0.025 mm apart from 0.1 mm out: each outline holds all those
    # before it, and the smallest, drawn with few chords, cross their neighbours.
    return "IN;SP1;PU0,0;" + hpgl_units(size - 13, lambda i: "CI%d;" % (4 + i))[7:]


def hpgl_nested_squares(size):
    # Squares about one centre, one plotter unit apart, the smallest first.
    return hpgl_units(size, lambda i: "PU%d,%d;PD%d,%d,%d,%d,%d,%d,%d,%d;" % (
        -4 - i, -4 - i, 4 + i, -4 - i, 4 + i, 4 + i, -4 - i, 4 + i, -4 - i, -4 - i))


def hpgl_units(size, unit):
    # unit(i) as often as the size holds, after the pen is chosen.
    out, total, i = ["IN;SP1;"], 7, 0
    while total + len(unit(i)) <= size:
        out.append(unit(i))
        total += len(out[-1])
        i += 1
    return "".join(out)


def hpgl_huge_circles(size):
    # Circles of 100 m about centres 10 mm apart: each flattens into hundreds of points, nearly
    # all of them far outside the work area, and crosses a page line every 2.39 m.
    return hpgl_units(size, lambda i: "PU%d,%d;CI4000000;" % (i % 100 * 400, i // 100 * 400))


def hpgl_huge_arcs(size):
    # The same as whole turns of arcs with a chord angle of a hundredth of a degree.
    return hpgl_units(size, lambda i: "PU%d,%d;PD;AA%d,%d,360,0.01;PU;" % (
        i % 100 * 400, i // 100 * 400, i % 100 * 400 + 4000000, i // 100 * 400))


def pdf_text(size):
    # Rows of words in the standard Helvetica, which the converter writes as outlines: a glyph
    # of dozens of points from about a byte of compressed text.
    rnd, rows, total = 12345, [], 0
    while total < size * 3:
        words = []
        for _ in range(12):
            rnd = (rnd * 1103515245 + 12345) % 2 ** 31
            words.append("".join(chr(97 + (rnd >> k) % 26) for k in range(0, 3 + rnd % 7 * 2, 2)))
        rows.append(" ".join(words))
        total += len(rows[-1])
    def page(n):
        step = 580.0 / max(n, 1)
        body = b"".join(b"BT /F1 %.3f Tf 10 %.3f Td (%s) Tj ET\n" % (step * 0.9, 590 - (i + 1) * step, r.encode())
                        for i, r in enumerate(rows[:n]))
        return pdf_file(body, b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>", compress=True)
    lo, hi = 1, len(rows)
    while lo < hi:  # the most rows whose file holds no more than the size
        mid = (lo + hi + 1) // 2
        if len(page(mid)) <= size:
            lo = mid
        else:
            hi = mid - 1
    return page(lo)


def svg_filters(size):
    # Shapes under a filter of turbulence and blur, drawn by the SVG library (the SVG reader passes
    # filters over): each a picture that costs it a tenth of a second and hundreds of megabytes.
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="500mm" height="500mm" viewBox="0 0 500 500">\n'
            '<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="10"/><feGaussianBlur stdDeviation="2"/>'
            '</filter>\n')
    return repeated(head, '<rect x="40" y="40" width="20" height="20" stroke="red" filter="url(#f)"/>\n', "</svg>\n", size)


def svg_texts(size):
    # Lines of text, drawn by the SVG library in outlines of the system's fonts: a line of glyphs
    # from 60 bytes.
    head = '<svg xmlns="http://www.w3.org/2000/svg" width="500mm" height="500mm" viewBox="0 0 500 500">\n'
    out, total, i = [head], len(head) + 7, 0
    while True:
        unit = '<text x="%d" y="%d" style="font-size:3px">TEXT %06d words</text>\n' % (i % 20 * 25, i // 20 % 160 * 3 + 3, i)
        if total + len(unit) > size:
            return "".join(out) + "</svg>\n"
        out.append(unit)
        total += len(unit)
        i += 1


def dense_sheet(size):
    # bench/dense_sheet_dxf.py's sheet, written by ezdxf, of as many shapes as the size holds: about
    # 174 bytes a shape past the 14 KB of an empty R2000 drawing, a guess that is then mended, as a
    # sheet of fewer shapes is the first shapes of a larger one (at least one shape, whatever the
    # size). Debian's python has python3-ezdxf.
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "bench", "dense_sheet_dxf.py")
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "sheet.dxf")
        def sheet(shapes):
            subprocess.run([python, script, path, str(shapes)], check=True, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                return f.read()
        shapes = max(1, (size - 16000) // 174)
        data = sheet(shapes)
        while len(data) > size and shapes > 1:
            # The bytes a shape takes in this sheet, past those of an empty one.
            per_shape = max(1, (len(data) - 14000) / shapes)
            shapes = max(1, min(shapes - 1, int((size - 14000) / per_shape)))
            data = sheet(shapes)
        return data


# Kinds whose cost once grew with the square of their size, or far past it: a name (with %s
# for the size), what writes one of a size, and what a reader does with it at each size below,
# full and small.
GROWTH_KINDS = [
    ("dense_sheet_%s.dxf", dense_sheet, ("read",) * 3, ("read",) * 3),
    ("rays_%s.plt", hpgl_rays, ("read",) * 3, ("read",) * 3),
    ("fan_%s.plt", hpgl_fan, ("read",) * 3, ("read",) * 3),
    ("huge_circles_%s.plt", hpgl_huge_circles, ("read", "read", "too_large"), ("read",) * 3),
    ("huge_arcs_%s.plt", hpgl_huge_arcs, ("read", "too_large", "too_large"), ("read",) * 3),
    ("pdf_text_%s.pdf", pdf_text, ("too_large", "too_large", "refused"), ("read", "read", "too_large")),
    ("dxf_text_10m_%s.dxf", lambda size: dxf_texts(size, height=10000), ("read", "read", "too_large"),
     ("read",) * 3),
]


# Nested outlines, whose pieces were once made in time growing with the square of their
# count: the rings' points pass the budget past 64 KB.
GROWTH_KINDS += [
    ("nested_rings_%s.plt", hpgl_nested_rings, ("read", "too_large", "too_large"), ("read",) * 3),
    ("nested_squares_%s.plt", hpgl_nested_squares, ("read",) * 3, ("read",) * 3),
]


def growth_files(pick):
    # Each kind at 64 KB, 256 KB and 1 MB (8, 16 and 32 KB in the small versions), as far as its
    # outcomes go.
    sizes = [("64k", pick(64 << 10, 8 << 10, 1024)), ("256k", pick(256 << 10, 16 << 10, 2048)),
             ("1m", pick(1 << 20, 32 << 10, 4096))]
    return [(name % tag, lambda make=make, size=size: make(size), pick(full, small, "read"))
            for name, make, fulls, smalls in GROWTH_KINDS
            for (tag, size), full, small in zip(sizes, fulls, smalls)]


def write_grown(out, kind, size):
    # One file of a growth kind (its name without the size, "rays.plt") of about size bytes,
    # written as OUT/KIND: the benchmarks grow each kind at sizes of their own.
    for name, make, _, _ in GROWTH_KINDS:
        if name.replace("_%s", "") == kind:
            data = make(size)
            os.makedirs(out, exist_ok=True)
            with open(os.path.join(out, kind), "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())
            return
    sys.exit("no growth kind " + kind)


def hpgl_returns(size):
    # One polyline that goes out along a ray left of the origin and back to it, ray after ray:
    # cut at each return, every piece starts and ends at the origin and all share the box edge
    # x = 0, so the directional sort meets thousands of equal keys.
    out, total, i = ["IN;SP1;PU0,0;PD"], 16, 0
    while True:
        a, r = math.pi / 2 + i * 2.399963 % math.pi, 20000 + i % 7 * 1000
        unit = "%s%d,%d,0,0" % ("," if i else "", round(r * math.cos(a)), round(r * math.sin(a)))
        if total + len(unit) > size:
            return "".join(out) + ";"
        out.append(unit)
        total += len(unit)
        i += 1


# Kinds of the sorts' growth, at the same sizes as the kinds above. "over": read, but known to
# pass the time bound (making pieces of thousands of outlines that meet at one point is still
# quadratic); scripts/hostile_limits.sh prints its time as a known fault instead of failing.
GROWTH_KINDS += [
    ("returns_%s.plt", hpgl_returns, ("read", "read", "over"), ("read",) * 3),
]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    if "--grow" in sys.argv[2:-2]:
        at = sys.argv.index("--grow")
        write_grown(out, sys.argv[at + 1], int(sys.argv[at + 2]))
        return
    small = "--small" in sys.argv[2:]
    seeds = "--seeds" in sys.argv[2:]
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv[2:-1] else None
    mb = 1 << 20
    # Sizes: full, small, seeds.
    pick = (lambda full, small_, seed: seed) if seeds else (lambda full, small_, seed: small_ if small else full)
    files = [
        ("glyph_uses.svg", glyph_uses(pick(4000, 4000, 20), pick(400, 400, 20)),
         pick("too_large", "too_large", "read")),
        ("clip_uses.svg", clip_uses(pick(4000, 4000, 20), pick(400, 400, 20)), pick("too_large", "too_large", "read")),
        ("circles.plt", circles(pick(mb, 32 << 10, 256)), pick("too_large", "read", "read")),
        ("long_text.dxf", pick(1024 * mb - 200, 16 * mb, 4096), "read"),
        ("lwpolyline_count.dxf", lwpolyline_count(), "read"),
        ("zzf_count.zzf", zzf_count(), "refused"),
        ("svg_deep.svg", svg_deep(pick(100000, 100000, 500)), "read"),
        ("json_deep.json", json_deep(pick(100000, 100000, 500)), "refused"),
        ("svg_curves.svg", svg_curves(pick(16000, 16000, 50)), "read"),
        ("hpgl_arcs.plt", hpgl_arcs(pick(16000, 16000, 50)), "read"),
        ("ai_path.ai", ai_path(pick(mb, mb, 1024)), "read"),
        # Its 200,000 lines of text cost more than the budget under the run's 2 GB of address
        # space, now that a text's strokes are counted as it is laid out; in the tests' process
        # the same file reads.
        ("mtext.dxf", mtext(pick(200000, 200000, 300)), pick("too_large", "read", "read")),
        # Curves of a huge radius, a megabyte of each: counted before they are flattened, so
        # refused after at most the budget's points; the small versions read.
        ("hpgl_big_arcs.plt", hpgl_big_arcs(pick(mb, 256, 256)), pick("too_large", "read", "read")),
        ("dxf_circles.dxf", dxf_circles(pick(mb, 2048, 512)), pick("too_large", "read", "read")),
        ("dxf_ellipses.dxf", dxf_ellipses(pick(mb, 2048, 512)), pick("too_large", "read", "read")),
        ("pce_empty_pieces.pce", pce_empty_pieces(pick(240 * mb, 12 << 10, 256)), "read"),
        ("ai_big_curves.ai", ai_big_curves(pick(mb, 2048, 512)), pick("too_large", "read", "read")),
        # A path cut at thousands of page lines, and thousands of layers looked up by name: once
        # time (and memory) growing with the square of the file.
        ("spline_page_lines.dxf", dxf_spline(pick(8000, 2000, 40)), "read"),
        ("dxf_layers.dxf", dxf_layers(pick(28000, 2000, 20), pick(50000, 4000, 40)), "read"),
        # PDFs of a few kilobytes whose conversion would take hours, gigabytes of page file or
        # of memory: each ended at its limit and refused with its reason; and one whose page
        # makes more points than the PDF's size allows, refused as too large.
        ("pdf_nested_forms.pdf", pdf_nested_forms(pick(8, 8, 2), pick(10, 10, 3)), pick("refused", "refused", "read")),
        ("pdf_lines.pdf", pdf_lines(pick(8000000, 8000000, 10)), pick("refused", "refused", "read")),
        ("pdf_image.pdf", pdf_image(pick(40000, 40000, 8)), pick("refused", "refused", "read")),
        ("pdf_curves.pdf", pdf_curves(pick(200000, 200000, 10)), pick("too_large", "too_large", "read")),
        # SVGs the SVG library would take minutes and gigabytes to draw: ended at its limits (the
        # PDF converter's) and refused with the reason; the small text reads.
        ("svg_filters.svg", svg_filters(pick(mb, 4096, 512)), pick("refused", "refused", "read")),
        ("svg_texts.svg", svg_texts(pick(mb, 16 << 10, 512)), pick("refused", "read", "read")),
        # A bulge at every vertex (1 MB), a spline of fit points (620 KB).
        ("dxf_bulges.dxf", dxf_bulges(pick(48000, 2000, 20)), "read"),
        # The same 20 mm apart: millions of points over hundreds of page lines, each line once
        # cutting the whole rest of the path again; and half circles of 1 m whose one path
        # passes the point budget, once refused only after making all the budget's points.
        ("dxf_bulges_page_lines.dxf", dxf_bulges(pick(43500, 2000, 20), 20), "read"),
        ("dxf_bulges_budget.dxf", dxf_bulges(pick(36000, 8000, 20), 2000, "1"), pick("too_large", "too_large", "read")),
        ("dxf_fit_spline.dxf", dxf_fit_spline(pick(32400, 2000, 20)), "read"),
        # Texts whose strokes would cost the steps after the read minutes: refused while read,
        # as too large; the small versions read.
        ("hpgl_labels.plt", hpgl_labels(pick(509 << 10, 2048, 256)), pick("too_large", "read", "read")),
        ("dxf_texts.dxf", dxf_texts(pick(mb, 4096, 512)), pick("too_large", "read", "read")),
        ("dxf_texts_one_place.dxf", dxf_texts(pick(mb, 4096, 512), True), pick("too_large", "read", "read")),
        ("hpgl_chord_arcs.plt", hpgl_chord_arcs(pick(mb, 256, 256)), pick("too_large", "read", "read")),
        ("hpgl_chord_wedges.plt", hpgl_chord_wedges(pick(mb, 256, 256)), pick("too_large", "read", "read")),
        ("hpgl_encoded_steps.plt", hpgl_encoded_steps(pick(mb, 4096, 256)), "read"),
    ]
    files += after_open_files(pick, mb)
    files += growth_files(pick)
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
            if callable(data):  # made only when asked for: the sheet takes ezdxf seconds
                data = data()
            with open(path, "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())
        print(name, outcome)


if __name__ == "__main__":
    main()
