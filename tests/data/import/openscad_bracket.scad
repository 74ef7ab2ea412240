// A flat bracket as a sign or CAD shop draws one in OpenSCAD: a plate with a round hole and a
// square window, and a triangle beside it. Exported as DXF by make_shop_files.sh.
difference() {
    square([60, 40]);
    translate([15, 20]) circle(r = 8, $fn = 48);
    translate([35, 10]) square([15, 20]);
}
translate([80, 0]) polygon([[0, 0], [30, 0], [15, 25]]);
