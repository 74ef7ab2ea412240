#!/usr/bin/env python3
"""Writes hershey_simplex.shx (a compiled shapes-1.0 font) and hershey_simplex.shp (the same
glyphs as a shape text) from the roman simplex font of Debian's hershey-fonts-data
(/usr/share/hershey-fonts/rowmans.jhf), codes 32 to 126.

Each glyph starts at its left edge on the baseline (the jhf y of 9), draws every jhf stroke
with pen up / pen down and one move (code 8) per point, y upwards, and ends with a pen-up move
to its right edge. Run from this folder: python3 make_hershey_shx.py
"""
import struct

JHF = '/usr/share/hershey-fonts/rowmans.jhf'
NAME = 'Hershey roman simplex'
ABOVE, BELOW = 21, 7


def read_jhf(path):
    recs, cur, need = [], None, 0
    for line in open(path, encoding='latin-1'):
        line = line.rstrip('\n')
        if cur is None or len(cur) >= need:
            if cur is not None:
                recs.append(cur)
            need = 8 + 2 * int(line[5:8])
            cur = line
        else:
            cur += line
    recs.append(cur)
    return recs


def program(rec):
    left, right = ord(rec[8]) - ord('R'), ord(rec[9]) - ord('R')
    body = rec[10:]
    out, x, y, down = [], 0, 0, False
    for i in range(0, len(body) - 1, 2):
        pair = body[i:i + 2]
        if pair == ' R':
            if down:
                out.append(2)
            down = False
            continue
        nx, ny = ord(pair[0]) - ord('R') - left, 9 - (ord(pair[1]) - ord('R'))
        if not down:
            out += [2] if out else [2]
        out += [8, (nx - x) & 0xFF, (ny - y) & 0xFF]
        if not down:
            out.append(1)
            down = True
        x, y = nx, ny
    out += [2, 8, (right - left - x) & 0xFF, (-y) & 0xFF, 0]
    return out


def main():
    recs = read_jhf(JHF)
    glyphs = [(32 + i, program(rec)) for i, rec in enumerate(recs[:95])]
    entries = [(0, NAME.encode() + b'\0' + bytes([ABOVE, BELOW, 0, 0]))]
    entries += [(code, b'\0' + bytes(p)) for code, p in glyphs]
    data = b'AutoCAD-86 shapes 1.0\r\n\x1a' + struct.pack('<hhh', 1, 126, len(entries))
    data += b''.join(struct.pack('<hh', c, len(d)) for c, d in entries)
    data += b''.join(d for _, d in entries)
    open('hershey_simplex.shx', 'wb').write(data)
    text = ['*0,4,' + NAME, '%d,%d,0,0' % (ABOVE, BELOW)]
    for code, p in glyphs:
        text.append('*%d,%d,g%d' % (code, len(p), code))
        signed = [v - 256 if v > 127 else v for v in p]
        for k in range(0, len(signed), 16):
            text.append(','.join(str(v) for v in signed[k:k + 16]))
    open('hershey_simplex.shp', 'w').write('\n'.join(text) + '\n')


main()
