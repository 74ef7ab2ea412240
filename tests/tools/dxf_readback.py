#!/usr/bin/python3
"""Reads a DXF file with ezdxf (Debian's python3-ezdxf) and prints what it found there.

One line per POLYLINE in file order: "polyline LAYER n x0 y0 x1 y1 ...", then a last line
"errors N" with the number of errors ezdxf's audit finds. Exit code 2 when ezdxf cannot read
the file at all. The writer's tests compare this with the drawing they wrote.
"""
import sys

import ezdxf


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except (IOError, ezdxf.DXFStructureError) as err:
        print("unreadable", err)
        return 2
    for e in doc.modelspace():
        if e.dxftype() != "POLYLINE":
            print("entity", e.dxftype())
            continue
        pts = [f"{v.dxf.location.x:.6f} {v.dxf.location.y:.6f}" for v in e.vertices]
        print("polyline", e.dxf.layer, len(pts), *pts)
    auditor = doc.audit()
    print("errors", len(auditor.errors))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
