#!/usr/bin/env python3
"""Writes src/shapes/stroke_font_data.cpp, the built-in single-stroke font, from the roman
simplex glyphs of Debian's hershey-fonts-data (/usr/share/hershey-fonts/rowmans.jhf).

Each glyph is traced onto a 0..100 grid (x right, y up; capitals about 24 to 97, descenders
down to 1), simplified, and joined into at most three strokes, a stroke running back over
itself where two strokes meet. Ten glyphs are fixed and kept as they are; one more is drawn
by hand.

Past ASCII the font has the signs a drawing's dimensions use (degree, plus-minus, diameter,
times, divided by, micro) and the Latin-1 letters: the signs come from the simplex maths and
Greek sets of the same package, the accented letters are their ASCII letter with an accent
drawn above it (or a cedilla below, a stroke through), so that each stands on its letter's
line; accents over capitals reach above the grid, to about 115.
Run: python3 scripts/make_stroke_font.py > src/shapes/stroke_font_data.cpp
"""
import sys

JHF = '/usr/share/hershey-fonts/rowmans.jhf'
MATH_JHF = '/usr/share/hershey-fonts/mathlow.jhf'
GREEK_JHF = '/usr/share/hershey-fonts/greeks.jhf'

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


# Signs traced from the other simplex sets: (code, file, record, the ASCII character whose
# place on the line the sign takes).
TRACED = [
    (0xB0, MATH_JHF, 64, 'H'),   # degree
    (0xB5, GREEK_JHF, 76, 'u'),  # micro: the Greek mu
    (0xD7, MATH_JHF, 3, 'H'),    # times
]

# Signs drawn by hand on the grid: plus-minus with its upright crossing the upper bar only, the
# diameter sign a circle struck through, the dots of "divided by" short strokes as the font's
# dots are.
HAND_SIGNS = {
    0xB1: ('H', [[(40, 82), (40, 38)], [(18, 60), (62, 60)], [(18, 27), (62, 27)]]),
    0xF7: ('H', [[(13, 56), (67, 56)], [(37, 84), (43, 84)], [(37, 29), (43, 29)]]),
    0x2300: ('H', None),
}


def diameter_sign():
    import math
    circle = [(round(40 + 23 * math.cos(k * math.pi / 8)), round(60 + 23 * math.sin(k * math.pi / 8)))
              for k in range(17)]
    return [circle, [(13, 28), (67, 92)]]


# The accented letters: code, base letter, mark.
ACCENTED = []
for first, base, marks in [
        (0xC0, 'A', 'grave acute circumflex tilde diaeresis ring'),
        (0xC7, 'C', 'cedilla'),
        (0xC8, 'E', 'grave acute circumflex diaeresis'),
        (0xCC, 'I', 'grave acute circumflex diaeresis'),
        (0xD1, 'N', 'tilde'),
        (0xD2, 'O', 'grave acute circumflex tilde diaeresis'),
        (0xD8, 'O', 'stroke'),
        (0xD9, 'U', 'grave acute circumflex diaeresis'),
        (0xDD, 'Y', 'acute'),
        (0xE0, 'a', 'grave acute circumflex tilde diaeresis ring'),
        (0xE7, 'c', 'cedilla'),
        (0xE8, 'e', 'grave acute circumflex diaeresis'),
        (0xEC, 'i', 'grave acute circumflex diaeresis'),
        (0xF1, 'n', 'tilde'),
        (0xF2, 'o', 'grave acute circumflex tilde diaeresis'),
        (0xF8, 'o', 'stroke'),
        (0xF9, 'u', 'grave acute circumflex diaeresis'),
        (0xFD, 'y', 'acute'),
        (0xFF, 'y', 'diaeresis')]:
    for k, mark in enumerate(marks.split()):
        ACCENTED.append((first + k, base, mark))

# Sharp s, drawn by hand: a stem rising into two bowls, the lower one ending on the line.
SHARP_S = [[(16, 25), (16, 82), (19, 91), (26, 96), (34, 97), (42, 94), (46, 88), (46, 81), (42, 75), (33, 71),
            (43, 67), (50, 59), (52, 50), (51, 38), (46, 30), (38, 25), (28, 25)]]


def box(strokes):
    xs = [x for s in strokes for x, _ in s]
    ys = [y for s in strokes for _, y in s]
    return min(xs), min(ys), max(xs), max(ys)


def mark_strokes(mark, strokes):
    x0, y0, x1, y1 = box(strokes)
    cx = round((x0 + x1) / 2)
    lo = y1 + 5  # the accent's foot, above the letter
    if mark == 'acute':
        return [[(cx - 4, lo), (cx + 5, lo + 12)]]
    if mark == 'grave':
        return [[(cx + 4, lo), (cx - 5, lo + 12)]]
    if mark == 'circumflex':
        return [[(cx - 8, lo), (cx, lo + 10), (cx + 8, lo)]]
    if mark == 'tilde':
        return [[(cx - 11, lo + 2), (cx - 7, lo + 8), (cx - 3, lo + 8), (cx + 3, lo + 3), (cx + 7, lo + 3),
                 (cx + 11, lo + 9)]]
    if mark == 'diaeresis':
        return [[(cx - 10, lo + 4), (cx - 5, lo + 4)], [(cx + 5, lo + 4), (cx + 10, lo + 4)]]
    if mark == 'ring':
        import math
        return [[(round(cx + 5 * math.sin(k * math.pi / 4)), round(lo + 6 + 5 * math.cos(k * math.pi / 4)))
                 for k in range(9)]]
    if mark == 'cedilla':
        return [[(cx + 1, y0), (cx + 1, y0 - 6), (cx + 6, y0 - 9), (cx + 3, y0 - 14), (cx - 4, y0 - 14)]]
    if mark == 'stroke':
        return [[(x0 - 3, y0 - 4), (x1 + 3, y1 + 4)]]
    raise ValueError(mark)


def top(strokes):
    return box(strokes)[3]


def build_extras(glyphs):
    """(code, strokes, base, box): the box the layout places as it places an ASCII glyph's own,
    with the base character's top; a letter's is its ASCII letter's box, so the letter stands
    and advances as the plain one does whatever its accent reaches."""
    extras = []
    for code, path, record, base in TRACED:
        strokes = [[(round(x * 3.0 + 40), round(25 + (9 - y) * 3.45)) for x, y in st]
                   for st in strokes_of(read_jhf(path)[record])]
        strokes = [dedup(simplify(dedup(st), 1.6)) for st in strokes]
        extras.append((code, strokes, base))
    for code, (base, strokes) in HAND_SIGNS.items():
        extras.append((code, strokes or diameter_sign(), base))
    extras.append((0xDF, SHARP_S, 'b'))
    for code, base, mark in ACCENTED:
        letter = glyphs[ord(base)]
        if base == 'i':  # the accent takes the dot's place
            letter = [s for s in letter if s is not max(letter, key=lambda s: box([s])[1])]
        extras.append((code, [list(s) for s in letter] + mark_strokes(mark, letter), base))
    out = []
    for code, strokes, base in extras:
        x0, _, x1, _ = box(glyphs[ord(base)] if code in {c for c, _, _ in ACCENTED} else strokes)
        out.append((code, strokes, base, (x0, top(glyphs[ord(base)]), x1)))
    return sorted(out)


def main():
    glyphs = build()
    extras = build_extras(glyphs)
    bad = [chr(c) for c, g in glyphs.items() if not 1 <= len(g) <= 3]
    total = sum(len(s) for g in glyphs.values() for s in g)
    print('points', total, 'over three strokes', bad, file=sys.stderr)
    w = sys.stdout.write
    w('// Generated by scripts/make_stroke_font.py from the roman simplex glyphs of Debian\'s\n')
    w('// hershey-fonts-data (see tests/data/shapes/README.md for the acknowledgement); eleven glyphs set by hand,\n')
    w('// the accented letters composed from their ASCII letter.\n')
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
    starts = []
    for code, strokes, base, place in extras:
        starts.append(pos)
        w('    // U+%04X %s\n' % (code, chr(code)))
        for st in strokes:
            w('    %s {-1, -1},\n' % ' '.join('{%d, %d},' % p for p in st))
            pos += len(st) + 1
        pos += 1
        w('    {-2, -2},\n')
    w('};\n\n// Where each glyph of codes 33 to 126 starts.\nconst int kStrokeFontIndex[94] = {\n')
    for k in range(0, len(index), 12):
        w('    ' + ' '.join('%d,' % v for v in index[k:k + 12]) + '\n')
    w('};\n\nconst StrokeExtra kStrokeFontExtras[] = {\n')
    for (code, strokes, base, (left, top_y, right)), start in zip(extras, starts):
        w("    {0x%04X, %d, '%s', %d, %d, %d},\n" % (code, start, base, left, top_y, right))
    w('};\nconst int kStrokeFontExtraCount = %d;\n\n}  // namespace vorn\n' % len(extras))


main()
