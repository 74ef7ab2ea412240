# Writes notch_outline.dxf with ezdxf: one closed LWPOLYLINE, a 100 x 60 mm pattern piece
# whose outline carries joined notches (two V, a square U, a rounded U, a T and an I spike),
# plus a separate V and a separate U notch, each an LWPOLYLINE of its own. All on layer CUT.
import ezdxf

doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
doc.layers.add("CUT", color=3)
msp = doc.modelspace()

outline = [
    (0, 0),
    # joined V cut 4 mm into the piece, mouth 4 mm
    (18, 0), (20, 4), (22, 0),
    # joined square U, 4 wide and 5 deep
    (38, 0), (38, 5), (42, 5), (42, 0),
    # joined T: stem up 5 mm, bar 4 mm, back down the stem
    (60, 0), (60, 5), (58, 5), (62, 5), (60, 5), (60, 0),
    # joined rounded U: corners cut by 1 mm chamfers
    (78, 0), (78, 4), (79, 5), (81, 5), (82, 4), (82, 0),
    (100, 0), (100, 60),
    # joined V on the top edge, met going the other way
    (52, 60), (50, 56), (48, 60),
    (0, 60),
    # joined I spike on the left edge
    (0, 35), (3, 35), (0, 35),
]
msp.add_lwpolyline(outline, close=True, dxfattribs={"layer": "CUT"})
msp.add_lwpolyline([(20, 20), (22, 26), (24, 20)], dxfattribs={"layer": "CUT"})
msp.add_lwpolyline([(40, 20), (40, 26), (44, 26), (44, 20)], dxfattribs={"layer": "CUT"})
doc.saveas("notch_outline.dxf")
