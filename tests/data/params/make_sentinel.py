#!/usr/bin/env python3
# Writes sentinel.par: the 157 values of a parameter file, value k holding k (int32) or k + 0.25
# (double), the first (the file version) holding 2. The kinds below are the file's layout,
# typed in from its description, not from vorn's code.
import struct

KINDS = ("iiiiiiiiiiiiiiiiiiiidddddiiiiiiddddddddiiiiiiiiiiiiiiiidddddddddddddddddddddddiidiidiiiiiiii"
         "diiiiiiiiiiiiiiiiiiiddddidddddddiiiiiiiiiiiiiiidddiidiiiddiiddddd")
assert len(KINDS) == 157
out = b""
for k, kind in enumerate(KINDS, start=1):
    out += struct.pack("<d", k + 0.25) if kind == "d" else struct.pack("<i", 2 if k == 1 else k)
assert len(out) == 872
open("sentinel.par", "wb").write(out)
