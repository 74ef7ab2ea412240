#!/usr/bin/env python3
"""Writes src/shapes/stroke_font_data.cpp, the built-in single-stroke font, from the roman
simplex glyphs of Debian's hershey-fonts-data (/usr/share/hershey-fonts/rowmans.jhf).

Each glyph is traced onto a 0..100 grid (x right, y up; capitals about 24 to 97, descenders
down to 1), simplified, and joined into at most three strokes, a stroke running back over
itself where two strokes meet. Ten glyphs are fixed and kept as they are; one more is drawn
by hand.
Run: python3 scripts/make_stroke_font.py > src/shapes/stroke_font_data.cpp
"""
import sys

JHF = '/usr/share/hershey-fonts/rowmans.jhf'

FIXED = {
    '!': [[(21, 90), (21, 45)], [(18, 20), (23, 20)]],
    '+': [[(39, 78), (39, 24), (39, 51), (65, 51), (13, 51)]],
    '-': [[(16, 51), (64, 51)]],
    '.': [[(37, 22), (45, 22)]],
    ':': [[(38, 60), (47, 60)], [(38, 22), (47, 22)]],
    '0': [[(6, 60), (6, 72), (9, 84), (14, 92), (21, 96), (33, 96), (40, 91), (45, 81), (47, 70), (47, 50),
           (45, 39), (40, 29), (34, 24), (20, 24), (12, 32), (6, 46), (6, 60)]],
    'A': [[(12, 31), (39, 95), (66, 30), (56, 54), (22, 54)]],
    'I': [[(35, 96), (45, 96), (40, 96), (40, 30), (29, 30), (52, 30)]],
    '_': [[(14, 1), (78, 1)]],
    'g': [[(55, 70), (55, 41), (48, 32), (39, 27), (30, 26), (20, 28), (12, 36), (8, 46), (9, 55), (14, 65),
           (23, 71), (34, 72), (44, 69), (51, 62), (55, 56), (55, 16), (52, 9), (46, 4), (39, 1), (22, 1)]],
}


# Glyphs whose traced strokes cannot be joined into three, drawn by hand on the same grid.
HAND = {
    '#': [[(40, 90), (31, 30)], [(55, 90), (46, 30)], [(20, 70), (66, 70), (52, 70), (49, 50), (64, 50), (18, 50)]],
}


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


def strokes_of(rec):
    body = rec[10:]
    strokes, cur = [], []
    for i in range(0, len(body) - 1, 2):
        pair = body[i:i + 2]
        if pair == ' R':
            if cur:
                strokes.append(cur)
            cur = []
            continue
        cur.append((ord(pair[0]) - ord('R'), ord(pair[1]) - ord('R')))
    if cur:
        strokes.append(cur)
    return strokes


def to_grid(strokes):
    out = [[(x * 3.0 + 40, 25 + (9 - y) * 3.45) for x, y in s] for s in strokes]
    ys = [p[1] for s in out for p in s]
    lo, hi = min(ys), max(ys)
    if lo < 1 or hi > 98:  # tall glyphs (brackets, bars) squeezed into the grid
        k = min(1.0, 97.0 / (hi - lo))
        mid = (hi + lo) / 2
        out = [[(x, 49.5 + (y - mid) * k) for x, y in s] for s in out]
    return [[(round(x), round(y)) for x, y in s] for s in out]


def dist_seg(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    if L == 0:
        return ((px - ax) ** 2 + (py - ay) ** 2) ** 0.5
    t = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / L))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def simplify(s, tol):
    if len(s) < 3:
        return s
    i, dmax = 0, 0
    for k in range(1, len(s) - 1):
        d = dist_seg(s[k], s[0], s[-1])
        if d > dmax:
            i, dmax = k, d
    if dmax <= tol:
        return [s[0], s[-1]] if s[0] != s[-1] else s[:1] + [s[len(s) // 2]] + s[-1:]
    return simplify(s[:i + 1], tol)[:-1] + simplify(s[i:], tol)


def dedup(s):
    out = []
    for p in s:
        if not out or out[-1] != p:
            out.append(p)
    return out


def on_segment(p, a, b):
    return dist_seg(p, a, b) < 0.5


def merge_once(strokes):
    best = None
    for i, si in enumerate(strokes):
        for j, sj in enumerate(strokes):
            if i == j:
                continue
            for sj_or in (sj, sj[::-1]):
                J = sj_or[0]
                # end to end: no retrace
                if si[-1] == J:
                    cand = (0, i, j, si + sj_or[1:])
                else:
                    cand = None
                    for k in range(len(si)):
                        if si[k] == J or (k + 1 < len(si) and on_segment(J, si[k], si[k + 1])):
                            ii = si[:k + 1] + ([J] if si[k] != J else []) + si[k + 1:]
                            kk = k if si[k] == J else k + 1
                            # run to the end of i, back to the junction, then along j
                            a = ii + ii[kk:-1][::-1] + sj_or[1:]
                            cand = (len(a) - len(si) - len(sj), i, j, a)
                            break
                if cand and (best is None or cand[0] < best[0]):
                    best = cand
    if best is None:
        return False
    _, i, j, new = best
    strokes[:] = [s for k, s in enumerate(strokes) if k not in (i, j)] + [new]
    return True


def build():
    recs = read_jhf(JHF)
    glyphs = {}
    for code in range(33, 127):
        ch = chr(code)
        if ch in FIXED or ch in HAND:
            glyphs[code] = FIXED.get(ch) or HAND[ch]
            continue
        strokes = [dedup(simplify(dedup(s), 1.6)) for s in to_grid(strokes_of(recs[code - 32]))]
        strokes = [s if len(s) > 1 else s + s for s in strokes]
        while len(strokes) > 3 and merge_once(strokes):
            pass
        glyphs[code] = [dedup(s) for s in strokes]
    return glyphs


def main():
    glyphs = build()
    bad = [chr(c) for c, g in glyphs.items() if not 1 <= len(g) <= 3]
    total = sum(len(s) for g in glyphs.values() for s in g)
    print('points', total, 'over three strokes', bad, file=sys.stderr)
    w = sys.stdout.write
    w('// Generated by scripts/make_stroke_font.py from the roman simplex glyphs of Debian\'s\n')
    w('// hershey-fonts-data (see tests/data/shapes/README.md for the acknowledgement); eleven glyphs set by hand.\n')
    w('// Strokes on a 0..100 grid, y upwards; a stroke ends at {-1, -1}, a glyph at {-2, -2}.\n')
    w('#include "shapes/stroke_font.h"\n\n')
    w('namespace vorn {\n\nconst StrokePoint kStrokeFontPoints[] = {\n')
    index = []
    pos = 0
    for code in range(33, 127):
        index.append(pos)
        parts = []
        for s in glyphs[code]:
            parts.append(' '.join('{%d, %d},' % p for p in s) + ' {-1, -1},')
            pos += len(s) + 1
        pos += 1
        w('    // %s\n' % repr(chr(code)))
        for part in parts:
            w('    %s\n' % part)
        w('    {-2, -2},\n')
    w('};\n\n// Where each glyph of codes 33 to 126 starts.\nconst int kStrokeFontIndex[94] = {\n')
    for k in range(0, len(index), 12):
        w('    ' + ' '.join('%d,' % v for v in index[k:k + 12]) + '\n')
    w('};\n\n}  // namespace vorn\n')


main()
