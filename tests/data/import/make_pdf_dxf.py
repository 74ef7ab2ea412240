#!/usr/bin/python3
# Writes converter_page.dxf with Debian's python3-ezdxf: the drawing of pstoedit_sample.ps in
# points (a closed rectangle, an open zig-zag, a separate stroke) inside the A4 page frame a
# PDF-to-DXF converter draws as four lines; the stand-in converter of the tests copies it.
import ezdxf

doc = ezdxf.new("R12")
msp = doc.modelspace()
msp.add_polyline2d([(72, 72), (216, 72), (216, 144), (72, 144)], close=True)
msp.add_polyline2d([(252, 72), (288, 108), (324, 72), (360, 108)])
msp.add_line((100, 200), (300, 200))
for a, b in [((0, 0), (595, 0)), ((595, 0), (595, 842)), ((595, 842), (0, 842)), ((0, 842), (0, 0))]:
    msp.add_line(a, b)
doc.saveas("converter_page.dxf")
