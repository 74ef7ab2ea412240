; A plate and a round hole in one-digit words, as laser and pen exporters write them: no tool
; word, the beam switched by M3 and M5, feeds and powers on the moves.
G21
G90
M3 S0
G0 X10 Y10
M3 S1000
G1 X70 Y10 F1500
G1 X70 Y50
g1 x10 y50
G01 X10 Y10
M5
G0 X40 Y20
M3 S1000
G2 X40 Y40 I0 J10
G002 X40 Y20 I0 J-10
M5
G0 X0 Y0
M2
