// A plain transcription of the sort scans for the tests to compare with: every candidate is
// compared in list order and every winner is moved at once, on a light model of each piece.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"

namespace sortref {

// Reorders a light copy of the drawing by exhaustive scans, to be held against what the engine
// does with the same pieces. A test takes the copy with model() before the engine sorts, passes it
// through near_sort, directional or zones, and hands it to expect_same afterwards. The sorts share
// one pattern: find the best remaining candidate, move it behind those already placed, repeat.
// Comparisons are strict, so on a tie the earliest in the list wins, and a key that is not a
// number never wins.
struct R {
    int tag;
    int sp0, sp_last, count;
    double minx, miny, maxx, maxy;
    Cpt first0, last0, start;  // polyline 0's ends; the first vertex of the last polyline
    double cx() const { return (minx + maxx) / 2; }
    double cy() const { return (miny + maxy) / 2; }
};

inline double dist(double x0, double y0, double x1, double y1) {
    double dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

// False for a piece that starts with pen 7 or 0 and has one polyline or ends with the same pen.
// Pens 7, 1 are sortable; 7, 1, 7 are not, as the middle one is not looked at.
inline bool sortable(const R& p) { return !((p.sp0 == 7 || p.sp0 == 0) && (p.count == 1 || p.sp0 == p.sp_last)); }
// Stricter than sortable: pens 7, 1 pass there but not here, because only the first pen counts.
inline bool zone(const R& p) { return p.sp0 != 7 && p.sp0 != 0; }

// The pieces between shift back by one and keep their relative order: moving 2 to 0 turns C B A
// into A C B. The callers move towards the front only.
inline void move_to(std::vector<R>& l, int from, int to) {
    R x = l[from];
    l.erase(l.begin() + from);
    l.insert(l.begin() + to, x);
}

inline std::vector<R> model() {
    std::vector<R> l;
    for (auto& p : theEngine.m_pieces) {
        // Measures the box before its limits are copied below. Each piece needs a polyline, and
        // its first and last polylines a point.
        p->calc_box(1);
        const Cpline &a = p->at(0), &z = p->at(p->count() - 1);
        l.push_back(R{p->tag, a.sp, z.sp, p->count(), p->min_x, p->min_y, p->max_x, p->max_y, a.points.front(),
                      a.points.back(), z.points.front()});
    }
    return l;
}

inline void expect_same(const std::vector<R>& want) {
    ASSERT_EQ(theEngine.m_pieces.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(theEngine.m_pieces[i]->tag, want[i].tag) << "at " << i;
        // A reversed piece keeps its tag, so its first vertex is compared as well.
        ASSERT_EQ(theEngine.m_pieces[i]->at(0).points.front().x, want[i].first0.x) << "at " << i;
        ASSERT_EQ(theEngine.m_pieces[i]->at(0).points.front().y, want[i].first0.y) << "at " << i;
    }
}

inline void near_sort(std::vector<R>& l, int move_first, int same_pen) {
    const int n = static_cast<int>(l.size());
    double best = 2e8;
    int f = -1;
    for (int i = 0; i < n; ++i)
        if (sortable(l[i]) && l[i].maxx * 100 + l[i].maxy < best) best = l[i].maxx * 100 + l[i].maxy, f = i;
    if (move_first && f > 0) move_to(l, f, 0);
    for (int j = 0; j + 1 < n; ++j) {
        if (!sortable(l[j])) continue;
        // The chain goes on from the end of polyline 0, even when the piece has more polylines.
        Cpt e = l[j].last0;
        double da = 2e8, db = 2e8;
        int a = -1, b = -1;
        for (int k = j + 1; k < n; ++k) {
            if (same_pen && l[k].sp0 != l[j].sp0) continue;
            if (!sortable(l[k])) continue;
            double d = dist(e.x, e.y, l[k].first0.x, l[k].first0.y);
            if (d < da) da = d, a = k;
            d = dist(e.x, e.y, l[k].last0.x, l[k].last0.y);
            if (d < db) db = d, b = k;
        }
        // With the nearest start 10 away, an end 7.5 away reverses its piece, one 8.5 away does
        // not.
        if (b >= 0 && db < da - 2) {
            // After the swap last0 is the old start, from which the next round measures.
            std::swap(l[b].first0, l[b].last0);
            move_to(l, b, j + 1);
        } else if (a >= 0) {
            move_to(l, a, j + 1);
        }
    }
}

inline double corner_dist(int mode, const R& p, double dx, double dy) {
    if (mode % 10 == 1) return dist(dx, dy, p.maxx, p.maxy);
    if (mode % 10 == 2) return dist(dx, dy, p.minx, p.miny);
    return dist(dx, dy, p.cx(), p.cy());
}

// The cost of cutting q right after p; the smallest wins. In mode 1 with w 6, a start 20 higher
// with an equal right edge costs 20, while a level start with the right edge 10 further costs 60,
// so the first is taken. Modes 50 to 52 and 150 to 152 turn the difference round, which favours
// larger coordinates.
inline double key(int mode, const R& p, const R& q, double w, double Dx, double Dy) {
    double dX = std::fabs(q.start.x - p.last0.x), dY = std::fabs(q.start.y - p.last0.y);
    double g = corner_dist(mode, q, Dx, Dy) - corner_dist(mode, p, Dx, Dy);
    switch (mode) {
    case 0: return dY + (q.cx() - p.cx()) * w;
    case 1: return dY + (q.maxx - p.maxx) * w;
    case 2: return dY + (q.minx - p.minx) * w;
    case 10: return std::fabs(q.start.y - Dy) + (q.cx() - p.cx()) * w;
    case 11: return std::fabs(q.start.y - Dy) + (q.maxx - p.maxx) * w;
    case 12: return std::fabs(q.start.y - Dy) + (q.minx - p.minx) * w;
    case 20: return (std::fabs(q.cx() - p.cx()) + std::fabs(q.cy() - p.cy())) * w + (q.cx() - p.cx());
    case 21: return (std::fabs(q.maxx - p.maxx) + std::fabs(q.cy() - p.cy())) * w + (q.cx() - p.cx());
    case 22: return (std::fabs(q.minx - p.minx) + std::fabs(q.cy() - p.cy())) * w + (q.cx() - p.cx());
    case 50: return dY + (p.cx() - q.cx()) * w;
    case 51: return dY + (p.maxx - q.maxx) * w;
    case 52: return dY + (p.minx - q.minx) * w;
    case 100: return dX + (q.cy() - p.cy()) * w;
    case 101: return dX + (q.maxy - p.maxy) * w;
    case 102: return dX + (q.miny - p.miny) * w;
    case 150: return dX + (p.cy() - q.cy()) * w;
    case 151: return dX + (p.maxy - q.maxy) * w;
    case 152: return dX + (p.miny - q.miny) * w;
    case 200:
    case 201:
    case 202: return g * w + (7 * dY + 3 * dX) / 10;
    case 210:
    case 211:
    case 212: return g * w + std::fabs(q.maxy - Dy);
    default: return g * w + std::fabs(q.maxx - Dx);
    }
}

inline void directional(std::vector<R>& l, int mode, double w, int move_first) {
    const int n = static_cast<int>(l.size());
    if (w < 1) w = 1;
    double Dx = 2e9, Dy = 2e9;
    // Takes in unsortable pieces too, so a lone mark can set the corner that distances are
    // measured from.
    for (const R& p : l) Dx = std::min(Dx, p.minx), Dy = std::min(Dy, p.miny);
    const double w3 = 3 * w;
    bool largest = (mode >= 50 && mode < 100) || (mode >= 150 && mode < 200);
    // A key beyond this bound picks no first piece: with w 1e7 and maxx 10 the key is 3e8, and the
    // list keeps its front.
    double best = largest ? -2e7 : 2e7;
    int f = -1;
    for (int i = 0; i < n; ++i) {
        const R& p = l[i];
        if (!sortable(p)) continue;
        double k;
        if (mode < 50)
            k = mode % 10 == 1 ? p.maxx * w3 + p.maxy : p.minx * w3 + p.miny;
        else if (mode < 100)
            k = mode % 10 == 2 ? p.minx * w3 + p.miny : p.maxx * w3 + p.maxy;
        else if (mode < 200)
            k = mode % 10 == 1 ? p.maxy * w3 + p.maxx : p.miny * w3 + p.minx;
        else
            k = corner_dist(mode, p, Dx, Dy);
        if (largest ? k > best : k < best) best = k, f = i;
    }
    if (move_first && f > 0) move_to(l, f, 0);
    for (int j = 0; j + 1 < n; ++j) {
        if (!sortable(l[j])) continue;
        double b = 2e8;
        int win = -1;
        for (int k = j + 1; k < n; ++k) {
            if (!sortable(l[k])) continue;
            double v = key(mode, l[j], l[k], w, Dx, Dy);
            if (v < b) b = v, win = k;
        }
        if (win > j + 1) move_to(l, win, j + 1);
    }
}

// Types 1 and 3 form rows, the others columns; from type 3 on the direction can turn from band to
// band. Everything before i is final, and pieces that fail zone() end up behind as the others are
// moved ahead of them.
inline void zones(std::vector<R>& l, int type, double gap, int edge) {
    if (gap < 0.1) gap = 0.1;
    const int n = static_cast<int>(l.size());
    const bool rows = type == 1 || type == 3, s = type >= 3;
    auto band = [&](const R& p) { return rows ? p.miny : p.minx; };
    auto lo = [&](const R& p) { return rows ? p.minx : p.miny; };
    auto hi = [&](const R& p) { return rows ? p.maxx : p.maxy; };
    bool rev = false;
    int i = 0, bands = 0, pm = 0;
    double phi = 0, plo = 0;
    auto remain = [&] {
        for (int k = i; k < n; ++k)
            if (zone(l[k])) return true;
        return false;
    };
    while (remain()) {
        double o = 2e7;
        for (int k = i; k < n; ++k)
            if (zone(l[k]) && band(l[k]) < o) o = band(l[k]);
        // The upper limit is excluded: with o 0 and gap 5, a piece at 4.9 joins the band and one
        // at 5 waits for the next.
        auto in = [&](const R& p) { return zone(p) && band(p) >= o - 1e-7 && band(p) < o + gap; };
        if (s) {
            int m = 0;
            double h = -2e9, w = 2e9;
            for (int k = i; k < n; ++k)
                if (in(l[k])) ++m, h = std::max(h, hi(l[k])), w = std::min(w, lo(l[k]));
            // After a band of three pieces from 0 to 50, a single piece from 0 to 10 keeps the
            // direction, because half the earlier width, 25, exceeds 10.
            if (bands > 0 && w <= (phi + plo) / 2 && m >= pm / 2 && (phi - plo) / 2 <= h - w) rev = !rev;
            phi = h, plo = w, pm = m;
        }
        ++bands;
        for (;;) {
            double best = rev ? -2e7 : 2e7;
            int win = -1;
            for (int k = i; k < n; ++k) {
                if (!in(l[k])) continue;
                // Running backwards swaps the low and high edges, so the edge compared stays the
                // same one as seen along the direction of travel.
                int e = rev && edge == 1 ? 2 : (rev && edge == 2 ? 1 : edge);
                double v = e == 1 ? hi(l[k]) : (e == 2 ? lo(l[k]) : (lo(l[k]) + hi(l[k])) / 2);
                if (rev ? v > best : v < best) best = v, win = k;
            }
            if (win < 0) break;
            if (win != i) move_to(l, win, i);
            ++i;
        }
        if (i >= n - 1) break;
    }
}

}  // namespace sortref
