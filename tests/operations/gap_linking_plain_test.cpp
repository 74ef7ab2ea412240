// The gap linking, the collinear merge and make piece look pieces up in grids; here each is
// compared with a plain transcription of the list loops (every piece against every other, in
// list order, with the restarts and the index corrections) on seeded drawings of a few thousand
// polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "seeded_drawing.h"
#include "geometry/arc.h"
#include "geometry/clip.h"
#include "geometry/geom.h"
#include "operations/pool_passes.h"
#include "platform/parallel.h"

namespace {

Cpline* first_of(Cengine& e, int i) { return e.m_pieces[i]->plines.empty() ? nullptr : e.m_pieces[i]->plines[0].get(); }

double turn(double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); }

void plain_link_gaps(Cengine& e, int type, double gap_max, double gap_min, double angle, int only_selected) {
    e.set_paging_mode(0);
    if (gap_max <= gap_min) gap_min = 0;
    const double near = e.m_near_dist;
    auto candidate = [&](Cpline* p) {
        return p && p->sp != 0 && (!only_selected || p->selected) && p->count() > 1 && !p->is_closed(1) &&
               p->all_finite();
    };
    for (int a = 0; a < e.piece_count();) {
        Cpline* mp = first_of(e, a);
        if (!candidate(mp)) {
            ++a;
            continue;
        }
        Cpline& m = *mp;
        int n = m.count();
        Cpt E = m.points[n - 1], E1 = m.points[n - 2], M0 = m.points[0], M1 = m.points[1];
        double best_b = 88888888, best_g = 3.1415926535898;
        int win = -1;
        for (int j = 0; j < e.piece_count(); ++j) {
            if (j == a) continue;
            Cpline* op = first_of(e, j);
            if (!candidate(op)) continue;
            Cpline& o = *op;
            o.calc_box(0);
            m.calc_box(0);
            if (e.boxes_apart(m, o, gap_max) || o.sp != m.sp) continue;
            int k = o.count();
            Cpt O0 = o.points[0], O1 = o.points[1], OE = o.points[k - 1], OE1 = o.points[k - 2];
            double b, g;
            if (type == 0) {
                b = dist(E.x, E.y, O0.x, O0.y);
                g = b < near ? turn(E.x - E1.x, E.y - E1.y, O1.x - O0.x, O1.y - O0.y)
                             : std::max(turn(E.x - E1.x, E.y - E1.y, O0.x - E.x, O0.y - E.y),
                                        turn(O0.x - E.x, O0.y - E.y, O1.x - O0.x, O1.y - O0.y));
            } else if (type == 1) {
                b = dist(E.x, E.y, OE.x, OE.y);
                g = b < near ? turn(E.x - E1.x, E.y - E1.y, OE1.x - OE.x, OE1.y - OE.y)
                             : std::max(turn(E.x - E1.x, E.y - E1.y, OE.x - E.x, OE.y - E.y),
                                        turn(OE.x - E.x, OE.y - E.y, OE1.x - OE.x, OE1.y - OE.y));
            } else {
                b = dist(M0.x, M0.y, O0.x, O0.y);
                g = b < near ? turn(M0.x - M1.x, M0.y - M1.y, O1.x - O0.x, O1.y - O0.y)
                             : std::max(turn(M0.x - M1.x, M0.y - M1.y, O0.x - M0.x, O0.y - M0.y),
                                        turn(O0.x - M0.x, O0.y - M0.y, O1.x - O0.x, O1.y - O0.y));
            }
            if (gap_min <= b && b <= gap_max && (angle >= 2.8274333882308205 || g < angle))
                if ((b < best_b || b < 0.03) && g < best_g) best_b = b, best_g = g, win = j;
        }
        if (win < 0) {
            ++a;
            continue;
        }
        Cpline& o = *first_of(e, win);
        if (type == 1) o.reverse();
        if (type == 2) m.reverse();
        if (gap_max < 1.1 * near) o.remove_points(0, 1);
        m.append(o);
        m.calc_box(1);
        while (e.m_pieces[win]->count() > 1) e.m_pieces[a]->take_pline(*e.m_pieces[win], 1, 1);
        e.delete_piece(win);
        // a stays: M again, or the piece after M when the deleted piece lay before it
    }
}

void plain_close_plines(Cengine& e, double d) {
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines)
            if (pl->all_finite()) pl->set_close(d);
}

void plain_close_small_gaps(Cengine& e, double d) {
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines)
            if (pl->count() > 2 && pl->all_finite() && pl->gap_length() < d && pl->length() > 8 * d) pl->set_close(0);
}

void plain_link_gaps_all(Cengine& e, double gap, double angle) {
    for (int type : {0, 1, 2, 0}) plain_link_gaps(e, type, gap, 0, angle, 0);
    for (int type : {0, 1, 2, 0}) e.link_gaps_in_pieces(type, gap, 0, angle, 0);
    plain_close_plines(e, gap);
}

void plain_merge_collinear(Cengine& e, double tol) {
    e.set_paging_mode(0);
    auto near = [tol](const Cpt& p, const Cpt& a, const Cpt& b) { return point_near_seg(p.x, p.y, a.x, a.y, b.x, b.y, tol); };
    auto ang = [](const Cpt& a0, const Cpt& a1, const Cpt& b0, const Cpt& b1) {
        return turn(a1.x - a0.x, a1.y - a0.y, b1.x - b0.x, b1.y - b0.y);
    };
    for (int b = 0; b < e.piece_count(); ++b) {
    restart:
        Cpline* hp = first_of(e, b);
        if (!hp || hp->sp == 0 || !hp->all_finite()) continue;
        Cpline& h = *hp;
        int o = h.count() - 1;
        h.calc_box(0);
        for (int ei = 0; ei < e.piece_count(); ++ei) {
            if (ei == b) continue;
            Cpline* gp = first_of(e, ei);
            if (!gp || gp->sp != h.sp || !gp->all_finite()) continue;
            Cpline& g = *gp;
            g.calc_box(0);
            if (!box_overlap(h.min_x, h.min_y, h.max_x, h.max_y, g.min_x, g.min_y, g.max_x, g.max_y, tol)) continue;
            int m = g.count() - 1;
            for (int d = 0; d <= o; ++d) {
                Cpt hd = h.points[d];
                if (hd.x < g.min_x - tol || hd.x > g.max_x + tol || hd.y < g.min_y - tol || hd.y > g.max_y + tol)
                    continue;
                if (d != 0 && d != o && std::fabs(h.corner_angle_deg(d)) < 5) continue;
                for (int i = 0; i <= m; ++i) {
                    Cpt gi = g.points[i];
                    int kind = 0;
                    if (dist(hd.x, hd.y, gi.x, gi.y) > 4 * tol) {
                        if (d >= 1 && i < m && near(gi, h.points[d - 1], hd) && near(hd, gi, g.points[i + 1])) kind = 1;
                        else if (d >= 1 && i >= 1 && near(gi, h.points[d - 1], hd) && near(hd, gi, g.points[i - 1]))
                            kind = 2;
                        else if (d < o && i < m && near(gi, h.points[d + 1], hd) && near(hd, gi, g.points[i + 1]))
                            kind = 3;
                    } else {
                        if (d >= 1 && i < m && ang(h.points[d - 1], hd, gi, g.points[i + 1]) < tol / 500) kind = 1;
                        else if (d >= 1 && i >= 1 && ang(h.points[d - 1], hd, gi, g.points[i - 1]) < tol / 500)
                            kind = 2;
                        else if (d < o && i < m && ang(h.points[d + 1], hd, gi, g.points[i + 1]) < tol / 500 &&
                                 g.seg_length(i + 1) > h.seg_length(d + 1))
                            kind = 3;
                    }
                    if (!kind) continue;
                    int tail = b;  // the piece holding the part d..o
                    if (d > 0 && d < o) {
                        Cpline lead(h);
                        lead.truncate_from(d + 1);
                        h.remove_points(0, d);
                        e.insert_piece_from_pline(b, lead);
                        tail = b + 1;
                        if (ei >= b) ++ei;
                    }
                    Cpline& gg = *first_of(e, ei);
                    if (kind == 3) {
                        first_of(e, tail)->set_point(0, gg.points[i + 1].x, gg.points[i + 1].y);
                    } else {
                        Cpline& head = *first_of(e, b);
                        Cpt to = gg.points[kind == 1 ? i + 1 : i - 1];
                        head.set_point(head.count() - 1, to.x, to.y);
                    }
                    int before = e.piece_count();
                    e.remove_segment(ei, 0, kind == 2 ? i : i + 1, 1);
                    if (ei < b) b += e.piece_count() - before;
                    goto restart;
                }
            }
        }
    }
    e.reset_page_state();
}

// Cpline::contains as it was first written: the box, then every segment's midpoint through the
// library's point-in-polygon on the whole outline.
bool plain_contains(Cpline& out, Cpline& q) {
    if (!out.is_closed(1)) return false;
    out.calc_box(0);
    q.calc_box(0);
    const double m = theEngine.m_near_dist;
    if (out.min_x - m > q.min_x || out.min_y - m > q.min_y || q.max_x > out.max_x + m || q.max_y > out.max_y + m)
        return false;
    if (q.count() == 0) return false;
    for (int k = 1; k < q.count(); ++k) {
        int answer = 0;
        clip_point_in_polygon(out.points, (q.points[k - 1].x + q.points[k].x) / 2,
                              (q.points[k - 1].y + q.points[k].y) / 2, 200, &answer);
        if (answer == 0) return false;
    }
    return true;
}

// The gathering of make piece; down: polylines from the last, else from the first with an
// index examined again after a move.
void plain_gather(Cengine& e, int& i, bool down) {
    Cpline& out = e.m_pieces[i]->at(0);
    if (!out.all_finite()) return;
    for (int j = e.piece_count() - 1; j >= 0; --j) {
        if (j == i) continue;
        Cpiece& pj = *e.m_pieces[j];
        auto test = [&](int k) {
            Cpline& q = pj.at(k);
            q.calc_box(0);
            if (q.points.empty() || !q.all_finite() || !plain_contains(out, q)) return false;
            e.m_pieces[i]->outer_first = 1;
            e.m_pieces[i]->take_pline(pj, k, 0);
            return true;
        };
        if (down)
            for (int k = pj.count() - 1; k >= 0; --k) test(k);
        else
            for (int k = 0; k < pj.count();)
                if (!test(k)) ++k;
        if (pj.plines.empty()) {
            e.delete_piece(j);
            if (j < i) --i;
        }
    }
}

void plain_make_piece(Cengine& e) {
    e.set_paging_mode(0);
    plain_close_small_gaps(e, e.m_near_dist);
    e.update_extents(1);
    for (int i = 0; i < e.piece_count(); ++i) {
        Cpline& out = e.m_pieces[i]->at(0);
        if (out.sp != 0 && out.is_closed(1)) plain_gather(e, i, true);
    }
    plain_link_gaps_all(e, e.m_near_dist, e.m_merge_angle * 3.1415926535898 / 180);
    plain_close_small_gaps(e, e.m_near_dist);
    e.update_extents(1);
    for (int i = 0; i < e.piece_count(); ++i) {
        Cpiece& p = *e.m_pieces[i];
        if (p.count() > 1 || (p.at(0).sp != 0 && p.at(0).is_closed(1))) plain_gather(e, i, false);
    }
}

// Chains of strokes broken with small gaps and kinks, some reversed; repeats, collinear pieces
// overlapping on shared lines, squares around short lines, a few closed, one-point, pen-0 and
// selected ones; everything on a 0.01 mm grid.
Pieces seeded_linking_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) { return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 100) / 100; };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    while (static_cast<int>(lines.size()) < count) {
        int kind = pick(10);
        int sp = 1 + pick(3);
        if (kind < 5) {  // a chain broken into strokes
            double x = real(0, 400), y = real(0, 400), dir = real(0, 6.28);
            int strokes = 2 + pick(5);
            for (int s = 0; s < strokes; ++s) {
                Cpline pl;
                pl.sp = sp;
                int n = 2 + pick(3);
                for (int k = 0; k < n; ++k) {
                    pl.points.emplace_back(x, y);
                    dir += real(-0.4, 0.4);
                    x = std::round((x + std::cos(dir) * real(1, 6)) * 100) / 100;
                    y = std::round((y + std::sin(dir) * real(1, 6)) * 100) / 100;
                }
                x = pl.points.back().x, y = pl.points.back().y;
                double gap = std::vector<double>{0, 0.01, 0.02, 0.1, 0.3, 1.5, 2.1}[pick(7)];
                x += gap, y += pick(2) ? gap : 0;
                if (pick(4) == 0) pl.reverse();
                lines.push_back(pl);
            }
        } else if (kind < 7) {  // collinear pieces on one line
            double y = std::round(real(0, 400)), x = real(0, 400);
            bool vertical = pick(2);
            for (int s = 2 + pick(3); s > 0; --s) {
                Cpline pl;
                pl.sp = sp;
                double a = x + real(-3, 8), b = a + real(2, 15);
                pl.points = {{a, y + real(0, 0.1)}, {b, y}};
                if (pick(3) == 0) pl.points.emplace_back(b + 3, y + 4);
                if (vertical)
                    for (Cpt& p : pl.points) std::swap(p.x, p.y);
                if (pick(2)) pl.reverse();
                lines.push_back(pl);
            }
        } else if (kind < 9) {  // a square with short lines inside, one of them repeated
            double x = real(0, 400), y = real(0, 400), w = real(5, 30);
            Cpline sq;
            sq.sp = pick(6) == 0 ? 0 : sp;
            sq.points = {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}, {x, y + (pick(3) ? 0 : 0.1)}};
            lines.push_back(sq);
            for (int s = 1 + pick(3); s > 0; --s) {
                Cpline in;
                in.sp = sp;
                double a = x + real(0.5, w / 2), b = y + real(0.5, w - 0.5);
                in.points = {{a, b}, {a + real(0.5, w / 2 - 0.5), b}};
                lines.push_back(in);
                if (pick(3) == 0) lines.push_back(in);
            }
        } else {  // odd ones: a single point, pen 0, selected
            Cpline pl;
            pl.sp = pick(2) ? 0 : sp;
            double x = real(0, 400), y = real(0, 400);
            pl.points = {{x, y}};
            if (pick(2)) pl.points.emplace_back(x + 3, y);
            pl.selected = 1;
            lines.push_back(pl);
        }
    }
    for (Cpline& pl : lines)
        if (pick(3) == 0) pl.selected = 1;
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(12) == 0 ? pick(3) : 0; });
}

// Strokes from a few shared points, many alike to the bit (hatching and labels drawn from one
// spot), some running on from a hub to the next; closed walks lying over each other with short
// lines among them (a dense DXF of outlines): the ends filed as groups and the boxes make piece
// keeps.
Pieces crowded_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const Cpt hubs[] = {{0, 0}, {0.2, 0.2}, {-0.0, 5}, {5, 5}, {5.1, 5}, {40, 0}};
    const Cpt steps[] = {{0.225, 0.225}, {0.225, 0}, {0, -0.1}, {-0.225, 0.225}};
    std::vector<Cpline> lines;
    while (static_cast<int>(lines.size()) < count) {
        Cpline pl;
        pl.sp = 1 + pick(2);
        const int kind = pick(4);
        if (kind < 2) {  // a stroke from a hub, or a hub to the next
            const Cpt& a = hubs[pick(6)];
            const Cpt& d = steps[pick(4)];
            pl.points = {a, {a.x + d.x, a.y + d.y}};
            if (pick(3) == 0) pl.points.push_back(hubs[pick(6)]);
            if (pick(4) == 0) pl.reverse();
        } else if (kind == 2) {  // a closed walk
            double x = pick(60), y = pick(60);
            for (int k = 4 + pick(10); k > 0; --k) {
                pl.points.emplace_back(x, y);
                x += pick(41) - 20, y += pick(41) - 20;
            }
            pl.points.push_back(pl.points.front());
        } else {  // a short line somewhere among the walks
            const double x = pick(60), y = pick(60);
            pl.points = {{x, y}, {x + 1 + pick(3), y + pick(2)}};
        }
        lines.push_back(pl);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(10) == 0 ? 1 : 0; });
}

// Pairs of strokes on a grid of cells 20 mm apart, each pair meeting as kinds[] allows: end to
// start (joined by a pass of type 0), end to end (type 1), start to start (type 2), or not at
// all; a few strokes with a kink and another pen, some selected, shuffled.
Pieces meeting_pairs(unsigned seed, int pairs, std::vector<int> kinds) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    for (int k = 0; k < pairs; ++k) {
        const double x = 20.0 * (k % 40), y = 20.0 * (k / 40), gap = pick(2) ? 0.01 : 0.02;
        Cpline a, b;
        a.sp = b.sp = 1 + pick(2);
        a.points = {{x, y}, {x + 5, y + pick(3)}};
        b.points = {{x + 5 + gap, y + pick(3) + 0.5}, {x + 10, y + 1}};
        b.points.front().y = a.points.back().y;  // the ends meet across the gap in x alone
        switch (kinds[pick(static_cast<int>(kinds.size()))]) {
            case 0: break;  // a's end meets b's start
            case 1: b.reverse(); break;
            case 2: a.reverse(); break;
            default: b.points.front().x += 3; break;
        }
        if (pick(5) == 0) b.points.emplace_back(x + 12, y + 6);
        a.selected = pick(3) == 0;
        lines.push_back(a);
        lines.push_back(b);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(8) == 0 ? 1 : 0; });
}

// The pieces' marks the dump leaves out: which ones begin with their outline.
std::string outer_marks(const Cengine& e) {
    std::string s;
    for (const auto& p : e.m_pieces) s += static_cast<char>('0' + p->outer_first);
    return s;
}

// f run with every pass sent to the pool (pool), or as the size of the drawing decides.
void with_pool(bool pool, const std::function<void()>& f) {
    const int64_t was = vorn::pool_pass_from_points();
    const int64_t from = vorn::pool_from_vertices();
    if (pool) vorn::pool_pass_from_points() = 0, vorn::pool_from_vertices() = 0;
    f();
    vorn::pool_pass_from_points() = was;
    vorn::pool_from_vertices() = from;
}

}  // namespace

using GapLinkingPlain = EngineTest;

// Where many ends meet at one point, linking tries one member of each group of alike ends; make
// piece sifts the walks' boxes it kept and tests containment on an outline put on the grid once.
// Both give the plain loops' drawing to the last bit.
TEST_F(GapLinkingPlain, CrowdedEndsAndOverlappingOutlinesGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    struct Run {
        const char* name;
        std::function<void()> plain, fast;
    } runs[] = {
        {"0.2 any turn", [&e] { plain_link_gaps_all(e, 0.2, 3.1415926535898); },
         [&e] { e.link_gaps_all(0.2, 3.1415926535898, 0, 0); }},
        {"0.03 with a 20 degree turn", [&e] { plain_link_gaps_all(e, 0.03, 0.349); },
         [&e] { e.link_gaps_all(0.03, 0.349, 0, 0); }},
        {"2.0 with a 90 degree turn",
         [&e] { for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 2.0, 0.1, 1.571, 0); },
         [&e] { for (int t : {0, 1, 2, 0}) e.link_gaps(t, 2.0, 0.1, 1.571, 0); }},
        {"make_piece", [&e] { plain_make_piece(e); }, [&e] { e.make_piece(); }},
    };
    for (unsigned seed : {4u, 5u}) {
        const auto drawing = crowded_drawing(seed, 600);
        load_copy(drawing);
        const std::string before = document_json(e, true) + outer_marks(e);
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " " << r.name);
            load_copy(drawing);
            r.plain();
            const std::string plain = document_json(e, true) + outer_marks(e);
            for (const bool pool : {false, true}) {
                SCOPED_TRACE(pool ? "on the pool" : "as the drawing's size decides");
                load_copy(drawing);
                with_pool(pool, r.fast);
                EXPECT_TRUE(document_json(e, true) + outer_marks(e) == plain);
            }
            EXPECT_FALSE(plain == before);  // the drawing held something to do
        }
    }
}

// The passes of one linking hand on what they filed while none of them joins: the ends a pass
// found able to join, and whether a pass from the starts would join anything. Drawings where
// only the second pass joins, only the third, none, or each of them give the plain loops'
// drawing, on the pool and off it, and the joins the pairs call for.
TEST_F(GapLinkingPlain, PassesAfterPassesThatJoinedNothingGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        std::vector<int> kinds;
        bool joins;
    } cases[] = {
        {"ends meet ends only", {1}, true},
        {"starts meet starts only", {2}, true},
        {"starts meet starts or nothing", {2, 3, 3, 3}, true},
        {"nothing meets", {3}, false},
        {"every kind", {0, 1, 2, 3}, true},
    };
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            const auto drawing = meeting_pairs(seed, 600, c.kinds);
            load_copy(drawing);
            const int before = e.piece_count();
            plain_link_gaps_all(e, 0.03, 3.1415926535898);
            const std::string plain = document_json(e);
            EXPECT_EQ(e.piece_count() < before, c.joins);
            for (const bool pool : {false, true}) {
                SCOPED_TRACE(pool ? "on the pool" : "as the drawing's size decides");
                load_copy(drawing);
                with_pool(pool, [&e] { e.link_gaps_all(0.03, 3.1415926535898, 0, 0); });
                EXPECT_TRUE(document_json(e) == plain);
            }
        }
}

TEST_F(GapLinkingPlain, GridWalksGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    struct Run {
        const char* name;
        std::function<void()> plain, fast;
    } runs[] = {
        {"1006", [&e] { plain_link_gaps_all(e, 0.2, 3.1415926535898); plain_close_small_gaps(e, 0.2); },
         [&e] { e.link_gaps_all(0.2, 3.1415926535898, 0, 0); e.close_small_gaps(0.2); }},
        {"1006 with a 20 degree turn", [&e] { plain_link_gaps_all(e, 0.2, 0.349); plain_close_small_gaps(e, 0.2); },
         [&e] { e.link_gaps_all(0.2, 0.349, 0, 0); e.close_small_gaps(0.2); }},
        {"1050", [&e] { plain_link_gaps_all(e, 0.03, 3.1415926535898); plain_close_small_gaps(e, 0.03); },
         [&e] { e.link_gaps_all(0.03, 3.1415926535898, 0, 0); e.close_small_gaps(0.03); }},
        {"1087",
         [&e] {
             for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 2.0, 0, 0.349, 0);
             plain_close_small_gaps(e, 2.0);
         },
         [&e] {
             for (int t : {0, 1, 2, 0}) e.link_gaps(t, 2.0, 0, 0.349, 0);
             e.close_small_gaps(2.0);
         }},
        {"selected only", [&e] { for (int t : {0, 1, 2}) plain_link_gaps(e, t, 2.0, 0, 3.1415926535898, 1); },
         [&e] { for (int t : {0, 1, 2}) e.link_gaps(t, 2.0, 0, 3.1415926535898, 1); }},
        {"merge_collinear", [&e] { plain_merge_collinear(e, 0.2); }, [&e] { e.merge_collinear(0.2, 0); }},
        {"make_piece", [&e] { plain_make_piece(e); }, [&e] { e.make_piece(); }},
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto drawing = seeded_linking_drawing(seed, 2000);
        load_copy(drawing);
        const std::string before = document_json(e);
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " " << r.name);
            load_copy(drawing);
            r.plain();
            const int plain_count = e.piece_count();
            const std::string plain = document_json(e);
            for (const bool pool : {false, true}) {
                SCOPED_TRACE(pool ? "on the pool" : "as the drawing's size decides");
                load_copy(drawing);
                with_pool(pool, r.fast);
                EXPECT_EQ(e.piece_count(), plain_count);
                EXPECT_TRUE(document_json(e) == plain);
            }
            EXPECT_FALSE(plain == before);  // the drawing held something to do
        }
    }
}

namespace {

// Six hundred strokes of three points, each a piece of its own, 10 mm apart on a grid so that
// none links to another; the pieces of a case follow them, so that the first piece that can
// gather lies in the last of the pool's runs.
Pieces strokes_then(const std::vector<Cpline>& tail) {
    std::vector<Cpline> lines;
    for (int k = 0; k < 600; ++k) {
        const double x = 10.0 * (k % 30), y = 10.0 * (k / 30);
        lines.push_back(make_pline({{x, y}, {x + 2, y + 1}, {x + 3, y}}, 1 + k % 2));
    }
    lines.insert(lines.end(), tail.begin(), tail.end());
    return group_lines(lines, [] { return 0; });
}

// A square from (x0, y0) to (x1, y1) of pen sp, its end `off` short of its start along its
// last side.
Cpline ring_of(double x0, double y0, double x1, double y1, int sp, double off = 0) {
    return make_pline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0 + off}}, sp);
}

}  // namespace

// Making pieces passes over a pass in which no piece can gather without filing a polyline: it
// must still close small gaps as the plain loops do, and gather where the only piece that can
// is the last one, or where only the linking or the closing made an outline of it.
TEST_F(GapLinkingPlain, MakingPiecesWhereFewOrNoPiecesGatherGivesThePlainLoopsResults) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        std::vector<Cpline> tail;
        bool changes, gathers;  // anything changed; fewer pieces after it
    };
    const Case cases[] = {
        {"rings of pen 0 around strokes: neither pass gathers",
         {ring_of(-1, -1, 25, 25, 0), ring_of(95, 95, 125, 125, 0)},
         false,
         false},
        {"a ring of pen 0 0.05 short of closing: closed, nothing gathers", {ring_of(-1, -1, 25, 25, 0, 0.05)}, true, false},
        {"one outline, the last piece", {ring_of(-1, -1, 25, 25, 1)}, true, true},
        {"an outline 0.05 short of closing", {ring_of(-1, -1, 25, 25, 2, 0.05)}, true, true},
        {"an outline in two halves that only the linking joins: the second pass gathers",
         {make_pline({{-1, -1}, {25, -1}, {25, 25}}, 1), make_pline({{25, 25}, {-1, 25}, {-1, -1}}, 1)},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pieces drawing = strokes_then(c.tail);
        load_copy(drawing);
        const std::string before = document_json(e, true) + outer_marks(e);
        plain_make_piece(e);
        const int plain_count = e.piece_count();
        const std::string plain = document_json(e, true) + outer_marks(e);
        EXPECT_EQ(plain != before, c.changes);
        EXPECT_EQ(plain_count < static_cast<int>(drawing.size()), c.gathers);
        for (const bool pool : {false, true}) {
            SCOPED_TRACE(pool ? "on the pool" : "as the drawing's size decides");
            load_copy(drawing);
            with_pool(pool, [&e] { e.make_piece(); });
            EXPECT_EQ(e.piece_count(), plain_count);
            EXPECT_TRUE(document_json(e, true) + outer_marks(e) == plain);
        }
    }
}

namespace {

// Strokes of two or three points from four hub points, in seeded directions and lengths: some
// along one direction twice (alike turns), some whose first segment is too short to turn from,
// of pens 1 and 2; beside each hub loose ends 0.01 and 0.05 off it, and one hub whose strokes
// all start 0.02 from the asking ends of others, so that the hubs' own choice, the plain one it
// falls back to and a hub met from beside it all decide. Shuffled.
Pieces star_joints(unsigned seed, int rays) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    const Cpt hubs[] = {{0, 0}, {50, 0}, {0, 50}, {50, 50.02}};
    std::vector<Cpline> lines;
    for (const Cpt& h : hubs) {
        for (int k = 0; k < rays; ++k) {
            const double a = 2 * kPi * unit(), r = 2 + 20 * unit();
            const Cpt far{h.x + r * std::cos(a), h.y + r * std::sin(a)};
            Cpline pl = k % 5 == 0 ? make_pline({{h.x, h.y}, {h.x + 1e-8, h.y}, far}, 1)
                                   : make_pline({{h.x, h.y}, far}, 1 + k % 2);
            lines.push_back(pl);
            if (k % 9 == 0) lines.push_back(make_pline({{h.x, h.y}, {h.x + r / 2 * std::cos(a), h.y + r / 2 * std::sin(a)}}, pl.sp));
            if (k % 4 == 0) lines.push_back(make_pline({far, {h.x, h.y}}, 1));  // ends at the hub
        }
        for (const double off : {0.01, 0.05})
            lines.push_back(make_pline({{h.x + 5, h.y + 5}, {h.x + off, h.y}}, 1));
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [] { return 0; });
}

// Strokes from one point of which many leave in one direction (lengths 1 to 40) and some in the
// opposite one, among strokes in every direction and strokes that end at the point: a stroke
// turning into that direction finds more directions as near as the nearest than it reads one by
// one. A second such point 0.01 off a third, so that a loose end shares the choice.
Pieces collinear_stars(unsigned seed) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    std::vector<Cpline> lines;
    for (const Cpt& h : {Cpt{0, 0}, Cpt{30, 30}, Cpt{30.01, 30}}) {
        const double a = 2 * kPi * unit();
        for (int k = 1; k <= 40; ++k) lines.push_back(make_pline({h, {h.x + k * std::cos(a), h.y + k * std::sin(a)}}, 1));
        for (int k = 1; k <= 12; ++k) lines.push_back(make_pline({h, {h.x - k * std::cos(a), h.y - k * std::sin(a)}}, 1));
        for (int k = 0; k < 30; ++k) {
            const double b = 2 * kPi * unit(), r = 1 + 20 * unit();
            const Cpt far{h.x + r * std::cos(b), h.y + r * std::sin(b)};
            lines.push_back(k % 3 == 0 ? make_pline({far, h}, 1) : make_pline({h, far}, 1));
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [] { return 0; });
}

// Strokes from a few points 0.01 to 0.3 apart whose far ends meet in pairs, exactly or 0.01
// off: joined end to end, each pair leaves its new end at a start, where many such ends then
// gather during the walk and join on. Some of pen 2, some of three points, and lone strokes.
Pieces meeting_fans(unsigned seed, int pairs) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const Cpt spots[] = {{0, 0}, {0.01, 0}, {0.2, 0}, {0.12, 0.09}, {-0.05, 0.25}};
    std::vector<Cpline> lines;
    for (int k = 0; k < pairs; ++k) {
        const Cpt a = spots[pick(5)], b = spots[pick(5)];
        const double t = 2 * kPi * unit(), r = 5 + 20 * unit(), off = pick(3) == 0 ? 0.01 * unit() : 0;
        const Cpt far{a.x + r * std::cos(t), a.y + r * std::sin(t)};
        const int sp = pick(8) == 0 ? 2 : 1;
        lines.push_back(pick(6) == 0 ? make_pline({a, {a.x + r / 2 * std::cos(t), a.y + r / 2 * std::sin(t)}, far}, sp)
                                     : make_pline({a, far}, sp));
        lines.push_back(make_pline({b, {far.x + off, far.y - off}}, sp));
        if (k % 7 == 0) lines.push_back(make_pline({b, {b.x + r * std::cos(t + 1), b.y + r * std::sin(t + 1)}}, 1));
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [] { return 0; });
}

// Linking all gaps of the drawing loaded, by the plain loops and by the program.
std::function<void()> plain_all(double gap, double turn) { return [=] { plain_link_gaps_all(theEngine, gap, turn); }; }
std::function<void()> fast_all(double gap, double turn) { return [=] { theEngine.link_gaps_all(gap, turn, 0, 0); }; }

// Outlines nested three deep and overlapping, each ring of many points as a flattened circle is,
// with loose curves of many points inside, across and outside them, on a field where every
// outline's box holds many others. `mixed`: a few rings of pen 0, and a few pieces of several
// polylines from the start. On a `field` a few wide, hundreds of outlines pile over one place.
// A circle of n points as flattening makes it, or two thirds of it.
Cpline flat_ring(double cx, double cy, double r, int n, int sp, bool closed) {
    Cpline pl;
    pl.sp = sp;
    const int last = closed ? n : n - n / 3;
    for (int k = 0; k <= last; ++k) pl.points.push_back({cx + r * std::cos(2 * kPi * k / n), cy + r * std::sin(2 * kPi * k / n)});
    if (closed) pl.points.back() = pl.points.front();
    return pl;
}

Pieces dense_outlines(unsigned seed, int count, bool mixed = false, double field = 200) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    const auto ring = flat_ring;
    std::vector<Cpline> lines;
    for (int k = 0; k < count; ++k) {
        const double x = field * unit(), y = field * unit(), r = 5 + 30 * unit();
        lines.push_back(ring(x, y, r, 24 + k % 40, 1, true));
        lines.push_back(ring(x + r / 4, y, r / 2, 16, 1 + k % 2, true));
        lines.push_back(ring(x + r / 4, y, r / 5, 12, 1, k % 3 != 0));
        lines.push_back(ring(x + r, y, r / 3, 20, 1, false));  // across the outline
        if (mixed && k % 5 == 0) lines[lines.size() - 3 - k % 2].sp = 0;
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return mixed && rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 3) : 0; });
}

// Rings of one size about centres 0.5 apart on a line, as circles far larger than the drawing
// are: hundreds of outlines over every place and none holding another, with rings and strokes
// inside them all.
Pieces piled_rings(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    std::vector<Cpline> lines;
    for (int k = 0; k < count; ++k) {
        const double x = 0.5 * k;
        lines.push_back(flat_ring(x, 0, 300, 48, 1, true));
        lines.push_back(flat_ring(x + 3 * unit(), 3 * unit(), 20 + 10 * unit(), 16, 1 + k % 2, k % 3 != 0));
        lines.push_back(make_pline({{x, 0}, {x + 5, 5 * unit()}}, 1));
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 3) : 0; });
}

}  // namespace

// Ends that meet at one point are chosen among by the direction they leave in, read from an
// order made once or, for ends joins brought there, from orders of 1, 2, 4, ... of them kept as
// the walk goes; and a piece's polylines are tested first where they begin: every way the
// turn limit, the gap and the pens decide gives the plain loops' drawing to the last bit.
TEST_F(GapLinkingPlain, StarJointsAndDenseOutlinesGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    struct Run {
        const char* name;
        std::function<Pieces()> drawing;
        std::function<void()> plain, fast;
    } runs[] = {
        {"stars, 0.03 any turn", [] { return star_joints(1, 150); },
         [&e] { plain_link_gaps_all(e, 0.03, 3.1415926535898); }, [&e] { e.link_gaps_all(0.03, 3.1415926535898, 0, 0); }},
        {"stars, 0.2 with a 20 degree turn", [] { return star_joints(2, 150); },
         [&e] { plain_link_gaps_all(e, 0.2, 0.349); }, [&e] { e.link_gaps_all(0.2, 0.349, 0, 0); }},
        {"stars, 0.1 from 0.015 with a 90 degree turn", [] { return star_joints(3, 120); },
         [&e] { for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 0.1, 0.015, 1.571, 0); },
         [&e] { for (int t : {0, 1, 2, 0}) e.link_gaps(t, 0.1, 0.015, 1.571, 0); }},
        {"stars of strokes in one direction, 0.03 any turn", [] { return collinear_stars(6); },
         [&e] { plain_link_gaps_all(e, 0.03, 3.1415926535898); }, [&e] { e.link_gaps_all(0.03, 3.1415926535898, 0, 0); }},
        {"stars of strokes in one direction, 0.2 with a 90 degree turn", [] { return collinear_stars(7); },
         [&e] { plain_link_gaps_all(e, 0.2, 1.571); }, [&e] { e.link_gaps_all(0.2, 1.571, 0, 0); }},
        {"fans whose far ends meet, 0.03 any turn", [] { return meeting_fans(9, 300); }, plain_all(0.03, kPi), fast_all(0.03, kPi)},
        {"fans whose far ends meet, 0.2 any turn", [] { return meeting_fans(10, 300); }, plain_all(0.2, kPi), fast_all(0.2, kPi)},
        {"fans whose far ends meet, 0.35 from 0.015 with a 170 degree turn", [] { return meeting_fans(11, 300); },
         [&e] { for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 0.35, 0.015, 2.967, 0); },
         [&e] { for (int t : {0, 1, 2, 0}) e.link_gaps(t, 0.35, 0.015, 2.967, 0); }},
        {"dense outlines, make_piece", [] { return dense_outlines(4, 150); }, [&e] { plain_make_piece(e); },
         [&e] { e.make_piece(); }},
        {"dense outlines with pen 0 in pieces of several, make_piece", [] { return dense_outlines(5, 200, true); },
         [&e] { plain_make_piece(e); }, [&e] { e.make_piece(); }},
        {"outlines piled over one place, make_piece", [] { return dense_outlines(6, 120, false, 4); },
         [&e] { plain_make_piece(e); }, [&e] { e.make_piece(); }},
        {"piled outlines with pen 0 in pieces of several, make_piece", [] { return dense_outlines(7, 120, true, 4); },
         [&e] { plain_make_piece(e); }, [&e] { e.make_piece(); }},
        {"rings far larger than their spacing, make_piece", [] { return piled_rings(8, 320); },
         [&e] { plain_make_piece(e); }, [&e] { e.make_piece(); }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const Pieces drawing = r.drawing();
        load_copy(drawing);
        const std::string before = document_json(e, true) + outer_marks(e);
        r.plain();
        const std::string plain = document_json(e, true) + outer_marks(e);
        EXPECT_FALSE(plain == before);  // the drawing held something to do
        for (const bool pool : {false, true}) {
            SCOPED_TRACE(pool ? "on the pool" : "as the drawing's size decides");
            load_copy(drawing);
            with_pool(pool, r.fast);
            EXPECT_TRUE(document_json(e, true) + outer_marks(e) == plain);
        }
    }
}

namespace {

// Fans whose strokes start at a few points close together: on one point, 0.01, exactly 0.03,
// exactly the near distance (0.2) and up to 0.45 apart, in two clusters (the second off the
// origin, so its gaps are not exact). Each point holds enough strokes of pen 1 to be read
// through its order of directions, and some of pen 2. Among them strokes alike to the bit, strokes
// in one of a few shared directions, second points 1e-8 from the first, strokes that end at the
// point, and strokes that turn once.
Pieces loose_fans(unsigned seed) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpt> spots = {{0, 0}, {0.01, 0}, {0.03, 0}, {0.2, 0}, {0, 0.2}, {0.12, 0.09}, {-0.05, 0.31}, {0.25, -0.2}};
    std::shuffle(spots.begin(), spots.end(), rng);
    spots.resize(static_cast<size_t>(3 + pick(5)));
    std::vector<Cpline> lines;
    for (const double base : {0.0, 30.7}) {
        for (const Cpt& s : spots) {
            const Cpt at{base + s.x, base + s.y};
            for (int sp : {1, 2}) {
                for (int k = sp == 1 ? 16 + pick(30) : pick(20); k > 0; --k) {
                    const double a = pick(4) == 0 ? pick(3) * 2.0943951023931953 : 2 * kPi * unit(), r = 1 + 20 * unit();
                    const Cpt far{at.x + r * std::cos(a), at.y + r * std::sin(a)};
                    const int kind = pick(12);
                    Cpline pl = kind == 0   ? make_pline({at, {at.x + 1e-8, at.y}, far}, sp)
                                : kind == 1 ? make_pline({far, at}, sp)
                                : kind == 2 ? make_pline({at, far, {far.x + 3 * unit(), far.y - 3 * unit()}}, sp)
                                            : make_pline({at, far}, sp);
                    lines.push_back(pl);
                    if (kind == 3) lines.push_back(pl);
                }
            }
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(20) == 0 ? 1 : 0; });
}

// Linking by the plain loops and by the program, with the gap and turn a run names.
struct LinkRun {
    const char* name;
    std::function<void()> plain, fast;
};

// Each seeded drawing from 1 to seeds linked by each run: the program, on the pool and off it,
// gives the drawing the plain loops give, and they changed it.
void expect_plain_links(unsigned seeds, Pieces (*drawing_of)(unsigned), const std::vector<LinkRun>& runs) {
    Cengine& e = theEngine;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        const Pieces drawing = drawing_of(seed);
        for (const LinkRun& r : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << r.name);
            load_copy(drawing);
            const std::string before = document_json(e, true);
            r.plain();
            const std::string plain = document_json(e, true);
            EXPECT_FALSE(plain == before);  // the drawing held something to do
            for (const bool pool : {false, true}) {
                SCOPED_TRACE(pool ? "on the pool" : "as the drawing's size decides");
                load_copy(drawing);
                with_pool(pool, r.fast);
                EXPECT_TRUE(document_json(e, true) == plain);
            }
        }
    }
}

}  // namespace

// Where strokes start near one another without meeting, each point's strokes are read through
// their order of directions, and the gap, the turn and list order still decide as the plain
// loops do: within and past 0.03, within and past the near distance, with and without a turn
// limit or a least gap, on the pool and off it.
TEST_F(GapLinkingPlain, LooseFansGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    expect_plain_links(24, loose_fans, {
        {"0.2 any turn", [&e] { plain_link_gaps_all(e, 0.2, 3.1415926535898); },
         [&e] { e.link_gaps_all(0.2, 3.1415926535898, 0, 0); }},
        {"0.2 with a 20 degree turn", [&e] { plain_link_gaps_all(e, 0.2, 0.349); },
         [&e] { e.link_gaps_all(0.2, 0.349, 0, 0); }},
        {"0.5 past the near distance, any turn", [&e] { for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 0.5, 0, 3.1415926535898, 0); },
         [&e] { for (int t : {0, 1, 2, 0}) e.link_gaps(t, 0.5, 0, 3.1415926535898, 0); }},
        {"0.35 from 0.015 with a 90 degree turn", [&e] { for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 0.35, 0.015, 1.571, 0); },
         [&e] { for (int t : {0, 1, 2, 0}) e.link_gaps(t, 0.35, 0.015, 1.571, 0); }},
    });
}

namespace {

// Strokes from every point of a 0.025 lattice within 0.2 of the origin, as a plotter's units put
// the starts of a fan drawn by hand: some fifty points, all within the near distance of one
// another and neighbours within 0.03, each with a few strokes of pen 1 (some of pen 2, some
// ending at the point, some alike in direction), so that one search meets dozens of points'
// orders of directions at once, and the joins take them away as the walk goes.
Pieces lattice_fan(unsigned seed) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    for (int i = -8; i <= 8; ++i) {
        for (int j = -8; j <= 8; ++j) {
            if (i * i + j * j > 64 || pick(4) == 0) continue;
            const Cpt at{0.025 * i, 0.025 * j};
            for (int k = 4 + pick(5); k > 0; --k) {
                const double a = pick(5) == 0 ? pick(4) * 1.5707963267948966 : 2 * kPi * unit(), r = 5 + 20 * unit();
                const Cpt far{at.x + r * std::cos(a), at.y + r * std::sin(a)};
                const int sp = pick(6) == 0 ? 2 : 1;
                lines.push_back(pick(8) == 0 ? make_pline({far, at}, sp) : make_pline({at, far}, sp));
            }
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [] { return 0; });
}

}  // namespace

// Where the starts of a fan spread over dozens of points close together, a search chooses among
// all their orders of directions at once and still gives the plain loops' drawing: within the
// near distance and past it, with and without a turn limit, on the pool and off it.
TEST_F(GapLinkingPlain, LatticeFansGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    expect_plain_links(6, lattice_fan, {
        {"0.2 any turn", plain_all(0.2, kPi), fast_all(0.2, kPi)},
        {"0.2 with a 30 degree turn", plain_all(0.2, 0.524), fast_all(0.2, 0.524)},
        {"0.03 any turn", plain_all(0.03, kPi), fast_all(0.03, kPi)},
        {"0.3 past the near distance with a 120 degree turn",
         [&e] { for (int t : {0, 1, 2, 0}) plain_link_gaps(e, t, 0.3, 0, 2.094, 0); },
         [&e] { for (int t : {0, 1, 2, 0}) e.link_gaps(t, 0.3, 0, 2.094, 0); }},
    });
}

namespace {

// A small sheet where outlines nest, overlap, touch and repeat: rings of 3 to 10 corners, some
// on the 0.01 grid so that points fall on edges, exact copies, squares sharing a side with the
// ring they sit in; strokes, bulged strokes and single points among them; pens 0 to 3; some
// pieces of several polylines, whose first may be open or of pen 0. Every ring closes exactly.
Pieces nested_sheet(unsigned seed) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const bool grid = pick(2) == 0;
    auto at = [&](double v) { return grid ? std::round(v * 100) / 100 : v; };
    std::vector<Cpline> lines;
    auto ring = [&](double x, double y, double r, int sp) {
        Cpline pl;
        pl.sp = sp;
        const int n = 3 + pick(8);
        const double turn0 = 2 * kPi * unit();
        for (int k = 0; k < n; ++k) {
            const double a = turn0 + 2 * kPi * k / n, q = r * (0.6 + 0.4 * unit());
            pl.points.push_back({at(x + q * std::cos(a)), at(y + q * std::sin(a))});
        }
        pl.points.push_back(pl.points.front());
        return pl;
    };
    const int count = 20 + pick(60);
    for (int k = 0; k < count; ++k) {
        const double x = 60 * unit(), y = 60 * unit(), r = 1 + 24 * unit();
        const int sp = pick(4), kind = pick(7);
        if (kind <= 1) {
            lines.push_back(ring(x, y, r, sp));
        } else if (kind == 2) {
            lines.push_back(ring(x, y, r, sp));
            lines.push_back(lines.back());
        } else if (kind == 3) {
            Cpline pl;
            pl.sp = sp;
            for (int j = 1 + pick(4); j >= 0; --j) pl.points.push_back({at(x + r * (unit() - 0.5)), at(y + r * (unit() - 0.5))});
            lines.push_back(pl);
        } else if (kind == 4) {
            Cpline pl = make_pline({{x, y}, {x + r / 2, y}, {x + r / 2, y + r / 3}}, sp);
            pl.points[1].bulge = 0.5;
            pl.points[2].bulge = -0.3;
            lines.push_back(pl);
        } else if (kind == 5) {
            lines.push_back(make_pline({{at(x), at(y)}}, sp));
        } else {
            const double s = at(r / 2);
            lines.push_back(make_pline({{at(x), at(y)}, {at(x) + s, at(y)}, {at(x) + s, at(y) + s}, {at(x), at(y) + s}, {at(x), at(y)}}, sp));
            lines.push_back(make_pline({{at(x), at(y)}, {at(x) + s / 2, at(y)}, {at(x) + s / 2, at(y) + s / 2}, {at(x), at(y) + s / 2}, {at(x), at(y)}}, 1));
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(5) == 0 ? 1 + pick(2) : 0; });
}

}  // namespace

// Making pieces works out where each polyline ends rather than moving it at every outline that
// holds it: on many small sheets of nested, repeated and touching outlines it gives the plain
// loops' drawing and marks to the last bit, on the pool and off it.
TEST_F(GapLinkingPlain, NestedSheetsGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    const int64_t by_owners = vorn::gather_ahead_tally().by_owners;
    int gathered = 0;
    for (unsigned seed = 1; seed <= 160; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const Pieces drawing = nested_sheet(seed);
        load_copy(drawing);
        plain_make_piece(e);
        const std::string plain = document_json(e, true) + outer_marks(e);
        gathered += e.piece_count() < static_cast<int>(drawing.size());
        for (const bool pool : {false, true}) {
            load_copy(drawing);
            with_pool(pool, [&e] { e.make_piece(); });
            ASSERT_TRUE(document_json(e, true) + outer_marks(e) == plain) << (pool ? "on the pool" : "off it");
        }
    }
    EXPECT_GT(gathered, 120);  // the sheets held outlines to gather
    EXPECT_GT(vorn::gather_ahead_tally().by_owners - by_owners, 320);  // and no closed test wrote
}

namespace {

// Outlines nested in one another and never crossing, each a piece of its own in a shuffled
// order: rings, squares and stars, each child within the part of its parent that no edge comes
// near, siblings apart, a few strokes and pens of 0 among them, down to `depth` levels. `touch`
// lays petals that meet at one point beside it, `cross` bands across it.
Pieces forest_sheet(unsigned seed, int depth, bool touch, bool cross) {
    std::mt19937 rng(seed);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    // A shape about (x, y) reaching r at most; returns the radius no edge of it comes within.
    auto shape = [&](double x, double y, double r, int sp) {
        Cpline pl;
        pl.sp = sp;
        const int kind = pick(8) == 0 ? 1 : pick(2) * 2, n = kind == 1 ? 4 : 12 + pick(20);
        const double turn0 = 2 * kPi * unit(), dent = 0.85 + 0.1 * unit();
        const int corners = kind == 2 ? 2 * n : n;
        for (int k = 0; k < corners; ++k) {
            const double a = turn0 + 2 * kPi * k / corners, q = kind == 2 && k % 2 ? r * dent : r;
            pl.points.push_back({x + q * std::cos(a), y + q * std::sin(a)});
        }
        if (pick(2)) std::reverse(pl.points.begin(), pl.points.end());
        pl.points.push_back(pl.points.front());
        lines.push_back(pl);
        double inner = r;
        for (size_t k = 1; k < pl.points.size(); ++k) {
            const Cpt& p = pl.points[k - 1];
            const Cpt& q = pl.points[k];
            inner = std::min(inner, dist_point_seg(x, y, p.x, p.y, q.x, q.y));
        }
        return inner - 0.5;
    };
    std::function<void(double, double, double, int)> fill = [&](double x, double y, double r, int level) {
        if (level == depth || r < 1) return;
        const int children = level == 0 ? 1 : pick(3) == 0 ? 2 + pick(3) : 1;
        if (children == 1) {
            const double inner = shape(x, y, r - 0.5 - unit(), pick(6) == 0 ? 0 : 1 + pick(3));
            if (level + 1 == depth && pick(2) == 0)
                lines.push_back(make_pline({{x - inner / 3, y}, {x, y + inner / 4}, {x + inner / 3, y}}, 1));
            fill(x, y, inner, level + 1);
            return;
        }
        // Siblings in disks apart on a ring about the middle.
        const double d = r * 0.5, each = d * std::sin(kPi / children) * 0.8;
        for (int c = 0; c < children; ++c) {
            const double a = 2 * kPi * c / children;
            fill(x + d * std::cos(a), y + d * std::sin(a), std::min(each, r * 0.4), level + 1);
        }
    };
    fill(0, 0, 1000, 0);
    if (touch)  // petals about a point of their own, each meeting the others there
        for (int k = 0; k < 6; ++k) {
            const double a = kPi * k / 3;
            lines.push_back(make_pline({{3000, 0}, {3000 + 40 * std::cos(a - 0.3), 40 * std::sin(a - 0.3)},
                                        {3000 + 40 * std::cos(a + 0.3), 40 * std::sin(a + 0.3)}, {3000, 0}}, 1));
        }
    // Bands across the nest, crossing its outlines and holding what lies wholly within them.
    for (int k = cross ? 1 + pick(3) : 0; k > 0; --k) {
        const double y = 800 * (unit() - 0.5), h = 5 + 60 * unit();
        lines.push_back(make_pline({{-1100, y}, {1100, y}, {1100, y + h}, {-1100, y + h}, {-1100, y}}, pick(4) == 0 ? 0 : 1));
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [] { return 0; });
}

}  // namespace

// Nested outlines that keep apart are settled from their containment forest: pieces and their
// order are the plain loops' to the last bit, however deep the nest and whatever the order of
// the pieces; outlines that touch or cross others are set aside and tested against what may
// hold them or lie in them, with the same result.
TEST_F(GapLinkingPlain, ForestOfOutlinesGivesThePlainLoopsResults) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        int depth;
        bool touch, cross;
    };
    for (const Case& c : {Case{"shallow", 3, false, false}, Case{"deep", 40, false, false},
                          Case{"petals touching", 6, true, false}, Case{"bands crossing", 6, false, true},
                          Case{"both", 6, true, true}}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << " seed " << seed);
            const Pieces drawing = forest_sheet(seed, c.depth, c.touch, c.cross);
            load_copy(drawing);
            plain_make_piece(e);
            const std::string plain = document_json(e, true) + outer_marks(e);
            load_copy(drawing);
            const int64_t before = vorn::gather_ahead_tally().by_forest;
            e.make_piece();
            ASSERT_TRUE(document_json(e, true) + outer_marks(e) == plain);
            EXPECT_GT(vorn::gather_ahead_tally().by_forest, before);  // not left to the pairs
        }
    }
}

namespace {

// Rings of 3 to 10 corners and three-point strokes, every one a piece of its own and on the
// 0.01 grid: the rings' centres within `spread` of the sheet's middle, the strokes anywhere on
// it, `length` long at most.
struct PiledSheet {
    const char* name;
    int rings;
    double spread, least_r, most_r;
    int strokes;
    double length;
};

Pieces piled_sheet(const PiledSheet& s, unsigned seed) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 100) / 100;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    for (int k = 0; k < s.rings; ++k) {
        Cpline pl;
        pl.sp = 1 + pick(3);
        const double x = 50 + real(-s.spread, s.spread), y = 50 + real(-s.spread, s.spread);
        const double r = real(s.least_r, s.most_r), turn0 = real(0, 6.28);
        const int n = 3 + pick(8);
        for (int j = 0; j < n; ++j) {
            const double a = turn0 + 2 * kPi * j / n;
            pl.points.push_back({std::round((x + r * std::cos(a)) * 100) / 100, std::round((y + r * std::sin(a)) * 100) / 100});
        }
        pl.points.push_back(pl.points.front());
        lines.push_back(pl);
    }
    for (int k = 0; k < s.strokes; ++k) {
        double x = real(0, 100), y = real(0, 100);
        Cpline pl;
        pl.sp = 1 + pick(3);
        for (int j = 0; j < 3; ++j) {
            pl.points.push_back({x, y});
            x = std::round((x + real(-s.length, s.length) / 2) * 100) / 100;
            y = std::round((y + real(-s.length, s.length) / 2) * 100) / 100;
        }
        lines.push_back(pl);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [] { return 0; });
}

}  // namespace

// Where more outlines lie over a polyline than a look walks before asking the index, and an
// outline's box lies over more polylines than are walked before the polylines it holds are
// asked for (many of its turns keeping nothing, being taken in turn by a later outline), the
// pieces are the plain loops' to the last bit.
TEST_F(GapLinkingPlain, PiledSheetsGiveThePlainLoopsResults) {
    Cengine& e = theEngine;
    const PiledSheet sheets[] = {
        {"rings piled over one place", 320, 2, 10, 40, 150, 3},
        {"large rings over a field of short strokes", 120, 40, 15, 45, 600, 3},
        {"small rings among long strokes", 80, 45, 1, 5, 500, 30},
        {"rings over more long strokes than a walk, holding a few short ones", 80, 40, 10, 20, 1200, 30},
    };
    for (const PiledSheet& s : sheets)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << s.name << ", seed " << seed);
            const Pieces drawing = piled_sheet(s, seed);
            load_copy(drawing);
            plain_make_piece(e);
            const std::string plain = document_json(e, true) + outer_marks(e);
            EXPECT_LT(e.piece_count(), static_cast<int>(drawing.size()));  // something was gathered
            for (const bool pool : {false, true}) {
                load_copy(drawing);
                with_pool(pool, [&e] { e.make_piece(); });
                ASSERT_TRUE(document_json(e, true) + outer_marks(e) == plain) << (pool ? "on the pool" : "off it");
            }
        }
}
