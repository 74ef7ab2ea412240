// The SHX glyph interpreter: pen moves in whole font units, octant and fractional arcs as
// their chords, bulge arcs as eight chords. y grows downwards here; the text layout mirrors.
#include <algorithm>
#include <cmath>

#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "shapes/shxfont.h"

namespace {

constexpr int kStackSize = 102;
constexpr int kMaxDepth = 10;          // subshapes nested deeper are skipped
constexpr long kMaxSteps = 4096;       // codes one glyph may run, its subshapes included
constexpr double kMaxScale = 1e6;      // a scale code that would pass this is ignored

struct Step {
    int dx = 0, dy = 0;
};

const double kDir[16][2] = {{1, 0},  {1, 0.5},  {1, 1},   {0.5, 1},  {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
                            {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

// An arc in octants, as codes 10 and 11 give it: radius, start and end octant, direction.
struct OctantSpan {
    double r, s, e;
    bool cw;
};

// Code 10: a radius byte and an octant byte (start, count, direction).
OctantSpan octant_span(int r, int o) {
    if (r == 0) r = 1;
    int s = (o >> 4) & 7, cnt = o & 7;
    const bool cw = (o & 0x80) != 0;
    if (cw) s -= cnt;
    const int e = static_cast<uint8_t>(s + (cnt ? cnt : 8));
    return {static_cast<double>(r), static_cast<double>(s), static_cast<double>(e), cw};
}

// Code 11: the octant arc with fractions of an octant at its start (a) and end (e8), in 256ths.
OctantSpan fractional_span(int a, int e8, int r, int o) {
    const bool cw = (o & 0x80) != 0;
    double s = ((o >> 4) & 7) + a / 256.0, cnt = (o & 7) + e8 / 256.0;
    if (cnt == 0) cnt = 8;
    if (cw) {
        s -= cnt;
        if (s < 0) s += 8;
    }
    const double e = static_cast<uint8_t>(static_cast<int>(s + cnt));
    return {static_cast<double>(r), s, e, cw};
}

// Code 12: the bulge arc from p to q (t the bulge, -1..1) as seven inner points; p and q are
// the pen's own.
void add_bulge_points(Cpline& pl, double px, double py, double qx, double qy, double t) {
    double cx, cy, r, a0, a1;
    if (bulge_to_arc_angles(px, py, qx, qy, t, &cx, &cy, &r, &a0, &a1) != 0) return;
    const double ap = t >= 0 ? a0 : a1, aq = t >= 0 ? a1 : a0;
    // y grows downwards here, so a positive bulge turns clockwise: the sweep takes the bulge's
    // direction, whichever side of 0 the two angles lie.
    double sweep = aq - ap;
    if (t > 0 && sweep > 0) sweep -= 2 * kPi;
    else if (t < 0 && sweep < 0) sweep += 2 * kPi;
    for (int k = 1; k <= 7; ++k) pl.add_point(cx + r * std::cos(ap + k * sweep / 8), cy + r * std::sin(ap + k * sweep / 8));
}

class Interpreter {
public:
    Interpreter(const Cshxfont& f, Cpiece& piece, int pen) : f_(f), piece_(piece), pen_(pen) {}

    void glyph(uint16_t code, double x0, double y0, double sx, double sy, int depth);

private:
    const Cshxfont& f_;
    Cpiece& piece_;
    int pen_;
    long steps_ = 0;
};

void Interpreter::glyph(uint16_t code, double x0, double y0, double sx, double sy, int depth) {
    const fontchrlink* g = shx_find_char(f_, code);
    if (!g) return;
    const std::vector<uint8_t>& b = g->bytes;
    const size_t n = b.size();
    size_t i = 0;
    while (i < n && b[i] != 1 && b[i] != 2) ++i;

    double X = 0, Y = 0;  // whole units, kept in doubles so no scale can overflow them
    bool down = false;
    Cpline pl;
    pl.sp = pen_;
    double stack[kStackSize][2];
    int top = 0;
    auto sbyte = [&](size_t k) { return k < n ? static_cast<int>(static_cast<int8_t>(b[k])) : 0; };
    auto ubyte = [&](size_t k) { return k < n ? static_cast<int>(b[k]) : 0; };
    auto point = [&] { pl.add_point(X + x0, Y + y0); };
    auto move = [&](double dx, double dy) {
        X += std::trunc(sy * dx);
        Y -= std::trunc(sy * dy);
        if (down) point();
    };
    auto chord = [&](const OctantSpan& a) {
        double dx = a.r * (std::cos(a.e * kPi / 4) - std::cos(a.s * kPi / 4));
        double dy = a.r * (std::sin(a.e * kPi / 4) - std::sin(a.s * kPi / 4));
        if (a.cw) dx = -dx, dy = -dy;
        X += std::trunc(dx);
        Y -= std::trunc(dy);
    };

    while (i < n) {
        if (++steps_ > kMaxSteps) break;
        int c = b[i++];
        double mx = 0, my = 0;  // the move that closes the step
        switch (c) {
        case 0:
        case 14:
            break;
        case 1:
            if (!down) point();
            down = true;
            continue;
        case 2:
            if (down) piece_.add_pline(pl, 1);
            down = false;
            break;
        case 3: {
            int d = ubyte(i++);
            if (d != 0) sx /= d, sy /= d;  // a divisor of 0 is ignored
            break;
        }
        case 4: {
            int m = ubyte(i++);
            if (std::fabs(sx * m) <= kMaxScale && std::fabs(sy * m) <= kMaxScale) sx *= m, sy *= m;
            break;
        }
        case 5:
            if (top < kStackSize) stack[top][0] = X, stack[top][1] = Y, ++top;
            break;
        case 6:
            if (top > 0) --top, X = stack[top][0], Y = stack[top][1];
            break;
        case 7: {
            int sub;
            double ox = 0, oy = 0;
            if (f_.kind == 2) {
                sub = ubyte(i) * 256 + ubyte(i + 1);
                i += 2;
            } else {
                sub = ubyte(i++);
                if (sub == 0) {
                    sub = ubyte(i) * 256 + ubyte(i + 1);
                    ox = sbyte(i + 2);
                    oy = sbyte(i + 3);
                    i += 6;
                }
            }
            if (depth < kMaxDepth) glyph(static_cast<uint16_t>(sub), x0 + ox, y0 + oy, sx, sy, depth + 1);
            break;
        }
        case 8:
            mx = sbyte(i), my = sbyte(i + 1);
            i += 2;
            break;
        case 9:
            while (i < n) {
                int dx = sbyte(i), dy = sbyte(i + 1);
                i += 2;
                if (dx == 0 && dy == 0) break;
                if (++steps_ > kMaxSteps) break;
                move(dx, dy);
            }
            break;
        case 10:
            chord(octant_span(ubyte(i), ubyte(i + 1)));
            i += 2;
            break;
        case 11:
            chord(fractional_span(ubyte(i), ubyte(i + 1), std::max(ubyte(i + 2) * 256 + ubyte(i + 3), 1), ubyte(i + 4)));
            i += 5;
            break;
        case 12: {
            const int dx = sbyte(i), dy = sbyte(i + 1), bb = sbyte(i + 2);
            i += 3;
            const double t = std::clamp(bb, -127, 127) / 127.0;
            if (down && t != 0) {
                const double px = X + x0, py = Y + y0;
                add_bulge_points(pl, px, py, px + sx * dx, py - sy * dy, t);
            }
            mx = dx, my = dy;
            break;
        }
        case 13: {
            int along = 0;
            while (i < n) {
                along = ubyte(i);
                bool last = ubyte(i + 1) == 0 && ubyte(i + 2) == 0;
                i = std::min(i + 3, n);
                if (last) break;
            }
            X += std::trunc(sy * along);
            break;
        }
        default: {
            int len = c >> 4;
            const double* d = kDir[c & 15];
            mx = len * d[0], my = len * d[1];
            break;
        }
        }
        move(mx, my);
    }
    if (!pl.points.empty()) piece_.add_pline(pl, 1);
}

}  // namespace

void shx_draw_char(const Cshxfont& font, Cpiece& piece, int pen, uint16_t code, double x0, double y0, double sx,
                   double sy) {
    Interpreter(font, piece, pen).glyph(code, x0, y0, sx, sy, 0);
}

int bulge_to_arc_angles(double px, double py, double qx, double qy, double b, double* cx, double* cy, double* r,
                        double* a0, double* a1) {
    if (std::fabs(b) <= 1e-11) return 1;
    double vx = qx - px, vy = qy - py;
    double d = std::hypot(vx, vy);
    if (d == 0) return -1;
    *r = std::fabs((1 / b + b) * d / 4);
    double arg = *r * *r - d * d / 4;
    double g = arg > 0 ? std::sqrt(arg) / d : 0;
    double sign = (b < -1 || (b > 0 && b < 1)) ? 1 : -1;
    *cx = (px + qx) / 2 + sign * g * vy;
    *cy = (py + qy) / 2 - sign * g * vx;
    double ap = std::atan2(py - *cy, px - *cx), aq = std::atan2(qy - *cy, qx - *cx);
    *a0 = b >= 0 ? ap : aq;
    *a1 = b >= 0 ? aq : ap;
    if (*a0 < 0) *a0 += 2 * kPi, *a1 += 2 * kPi;
    return 0;
}
