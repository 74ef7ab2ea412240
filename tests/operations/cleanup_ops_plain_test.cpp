// The repeat search of del_repeat_plines looks pieces up in a grid; here it is compared with a
// plain transcription of the list loops (every piece against every other, removals shifting
// the indices) on seeded drawings of a few thousand polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "seeded_drawing.h"

namespace {

double l1(const Cpt& a, const Cpt& b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

bool plain_is_repeat(Cpline& p, Cpline& q, double tol) {
    if (q.sp != p.sp) return false;
    if (q.count() < 5 && p.count() != q.count()) return false;
    if (q.count() < 2 || !q.all_finite()) return false;
    if (q.count() == 3 && l1(p.points[1], q.points[1]) > 2 * tol) return false;
    p.calc_box(0);
    q.calc_box(0);
    if (std::fabs(p.min_x - q.min_x) > tol || std::fabs(p.min_y - q.min_y) > tol ||
        std::fabs(p.max_x - q.max_x) > tol || std::fabs(p.max_y - q.max_y) > tol)
        return false;
    if (p.is_closed(1) != q.is_closed(1)) return false;
    if (std::fabs(p.length() - q.length()) > tol) return false;
    if (p.is_closed(1))
        return q.count() <= 3 || std::fabs(std::fabs(p.area()) - std::fabs(q.area())) <= tol * p.length();
    if (l1(p.points.front(), q.points.front()) <= 2 * tol) return p.direction() == q.direction();
    if (l1(p.points.front(), q.points.back()) <= 2 * tol) return p.direction() == 0 || p.direction() != q.direction();
    return false;
}

void plain_del_repeat(Cengine& e, double tol, int only_selected, int extend, double extend_dist) {
    e.set_paging_mode(0);
    e.break_at_pen_up(0);
    e.update_extents(1);
    for (int c = 0; c < e.piece_count(); ++c) {
        if (e.m_pieces[c]->plines.empty()) continue;
        Cpline& p = e.m_pieces[c]->at(0);
        if (p.sp == 0 || (only_selected && !p.selected) || !p.all_finite()) continue;
        if (p.length() < e.m_overlap_min_len) continue;
        for (int i = 0; i < e.piece_count(); ++i) {
            if (i == c || e.m_pieces[i]->plines.empty()) continue;
            Cpline& q = e.m_pieces[i]->at(0);
            if (only_selected && !q.selected) continue;
            if (!plain_is_repeat(p, q, tol)) continue;
            if (extend == 1 && std::fabs(extend_dist) > 0.03 && !p.is_closed(1)) p.extend(2, extend_dist, 1, 0);
            e.m_pieces[i]->remove_pline(0);
            if (e.m_pieces[i]->plines.empty()) {
                e.delete_piece(i);
                if (i < c) --c;
            }
        }
    }
    e.reset_page_state();
}

// Strokes, squares and three-point lines on a 0.1 mm grid, and copies of them: exact, reversed,
// moved by less and by more than the tolerance, of another pen; some pieces hold several.
Pieces seeded_cleanup_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto coord = [&](double span) { return std::round(std::uniform_real_distribution<double>(0, span)(rng) * 10) / 10; };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    while (static_cast<int>(lines.size()) < count) {
        Cpline pl;
        pl.sp = pick(4);
        pl.selected = pick(3) == 0;
        double x = coord(300), y = coord(300);
        int kind = pick(3);
        if (kind == 0) {
            double w = 1 + coord(20), h = 1 + coord(20);
            pl.points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        } else {
            int n = kind == 1 ? 3 : 2 + pick(6);
            for (int k = 0; k < n; ++k) pl.points.emplace_back(x + k * (1 + coord(8)), y + coord(4));
        }
        lines.push_back(pl);
        for (int copies = pick(4); copies > 0; --copies) {
            Cpline cp = pl;
            switch (pick(5)) {
                case 0: cp.reverse(); break;
                case 1: cp.move(0.1, -0.1); break;
                case 2: cp.move(0.3, 0); break;
                case 3: cp.sp = (cp.sp + 1) % 4; break;
                default: break;
            }
            cp.selected = pick(3) == 0;
            lines.push_back(cp);
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(10) == 0 ? pick(3) : 0; });
}

// At each tolerance the search leaves the plain loops' drawing to the bit, and the drawing of
// `lines` polylines held repeats.
void expect_plain_drawing(const Pieces& drawing, int lines, std::initializer_list<double> tols) {
    for (double tol : tols) {
        SCOPED_TRACE(testing::Message() << "tol " << tol);
        load_copy(drawing);
        plain_del_repeat(theEngine, tol, 0, 0, 0);
        const std::string plain = document_json(theEngine, true);
        const int plain_count = theEngine.piece_count();
        load_copy(drawing);
        theEngine.del_repeat_plines(tol, 0, 0, 0);
        EXPECT_TRUE(document_json(theEngine, true) == plain);
        EXPECT_LT(plain_count, lines);
    }
}

}  // namespace

using CleanupOpsPlain = EngineTest;

TEST_F(CleanupOpsPlain, RepeatSearchGivesThePlainLoopsResult) {
    struct Run {
        double tol;
        int only_selected, extend;
        double extend_dist;
    } runs[] = {{0.2, 0, 0, 0}, {0.2, 1, 0, 0}, {0.5, 0, 1, 8}, {0.05, 0, 0, 0}};
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto drawing = seeded_cleanup_drawing(seed, 3000);
        int total = 0;
        for (const auto& p : drawing) total += p->count();
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << r.tol << " selected " << r.only_selected
                                            << " extend " << r.extend);
            // The extents and point count the search leaves are those of the drawing it was given.
            auto extents = [] {
                const Cengine& e = theEngine;
                return std::vector<double>{e.m_ext_min_x, e.m_ext_min_y, e.m_ext_max_x, e.m_ext_max_y,
                                           static_cast<double>(e.m_point_total)};
            };
            load_copy(drawing);
            plain_del_repeat(theEngine, r.tol, r.only_selected, r.extend, r.extend_dist);
            const std::vector<double> plain_extents = extents();
            int plain_count = theEngine.piece_count();
            std::string plain = document_json(theEngine);
            load_copy(drawing);
            theEngine.del_repeat_plines(r.tol, r.only_selected, r.extend, r.extend_dist);
            EXPECT_EQ(extents(), plain_extents);
            EXPECT_EQ(theEngine.piece_count(), plain_count);
            EXPECT_TRUE(document_json(theEngine) == plain);
            EXPECT_LT(plain_count, total);  // the drawing held repeats
        }
    }
}

// The same to the bit on drawings of repeats of every kind (snapped ends, chains of copies,
// bulges the direction cleans, a stack of forty and a cell of six hundred), with and without
// the selection and the extension, and after a second run.
TEST_F(CleanupOpsPlain, RepeatSearchGivesThePlainLoopsDrawingExactly) {
    struct Run {
        int only_selected, extend;
        double extend_dist;
    } runs[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 8}};
    for (unsigned seed : {4u, 5u}) {
        const auto drawing = repeats_drawing(seed, 2500);
        int lines = 0;
        for (const auto& p : drawing) lines += p->count();
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " selected " << r.only_selected << " extend " << r.extend);
            load_copy(drawing);
            plain_del_repeat(theEngine, 0.2, r.only_selected, r.extend, r.extend_dist);
            const std::string plain = document_json(theEngine, true);
            load_copy(drawing);
            theEngine.del_repeat_plines(0.2, r.only_selected, r.extend, r.extend_dist);
            EXPECT_TRUE(document_json(theEngine, true) == plain);
            EXPECT_LT(theEngine.piece_count() + (r.only_selected ? 20 : 200), lines);  // it found repeats
            plain_del_repeat(theEngine, 0.2, r.only_selected, r.extend, r.extend_dist);
            const std::string again = document_json(theEngine, true);
            load_copy(drawing);
            theEngine.del_repeat_plines(0.2, r.only_selected, r.extend, r.extend_dist);
            theEngine.del_repeat_plines(0.2, r.only_selected, r.extend, r.extend_dist);
            EXPECT_TRUE(document_json(theEngine, true) == again);
        }
    }
}

// Rays from one point with their far ends crowding three circles (as the rays of a large plot
// file do): the lower corners of a quarter of them share one cell, and those of the rays along
// an axis crowd its row of cells, so the search ahead reads only the neighbours whose upper
// corner is near too. Copies (exact, reversed, moved within and beyond the tolerance) make
// repeats among them; tolerances below, at and above the least cell, and above the old one.
TEST_F(CleanupOpsPlain, CrowdedRaysGiveThePlainLoopsDrawingExactly) {
    std::vector<Cpline> lines;
    for (int k = 0; k < 2400; ++k) {
        Cpline pl;
        pl.sp = 1 + k % 2;
        const double a = k * 2.399963, r = 20 + k % 3 * 0.5;
        auto grid = [](double v) { return std::round(v * 40) / 40; };
        pl.points = {{100, 100}, {grid(100 + r * std::cos(a)), grid(100 + r * std::sin(a))}};
        lines.push_back(pl);
        if (k % 9 == 0) {
            Cpline cp = pl;
            if (k % 4 == 1) cp.reverse();
            if (k % 4 == 2) cp.move(0.1, 0);
            if (k % 4 == 3) cp.move(0.6, -0.6);
            lines.push_back(cp);
        }
    }
    std::mt19937 rng(6);
    std::shuffle(lines.begin(), lines.end(), rng);
    const Pieces drawing = group_lines(lines, [] { return 0; });
    expect_plain_drawing(drawing, static_cast<int>(lines.size()), {0.01, 0.05, 0.2, 1.5});
}

// Strokes on a lattice as fine as the cells, about zero and far out where the cells stop
// growing, with copies moved by a cell or a tolerance either way: a repeat's lower corner lies
// in the next column or row of cells, or in the same clamped one. Taken in the cells' order
// and split into stretches anywhere, the search finds what the plain loops find.
TEST_F(CleanupOpsPlain, RepeatsAcrossCellsAndFarOutGiveThePlainLoopsDrawing) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    for (double origin : {0.0, -1e9, 3e9}) {
        for (int k = 0; k < 900; ++k) {
            Cpline pl;
            pl.sp = 1 + pick(2);
            const double x = origin + (pick(40) - 20) * 0.05, y = origin + (pick(40) - 20) * 0.05;
            pl.points = {{x, y}, {x + 4 + 0.05 * pick(3), y + 0.05 * pick(3)}};
            if (pick(4) == 0) pl.points.push_back({x + 4.25, y - 0.1});
            lines.push_back(pl);
            for (int copies = pick(3); copies > 0; --copies) {
                Cpline cp = pl;
                const double step[] = {0.05, -0.05, 0.02, -0.03, 0.06};
                cp.move(step[pick(5)], step[pick(5)]);
                if (pick(3) == 0) cp.reverse();
                lines.push_back(cp);
            }
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    const Pieces drawing = group_lines(lines, [] { return 0; });
    expect_plain_drawing(drawing, static_cast<int>(lines.size()), {0.03, 0.05, 0.12});
}

// Lines crossing through one point, as rays joined at their common end make them: two of each
// such X share box, middle vertex and length and differ at their ends, so the search ahead tells
// them apart without comparing them in the walk. Stacks of copies of both (exact, reversed,
// moved within the tolerance) pass the box test with more and with fewer partners than the
// search ahead keeps. Closed squares beside open ones and ones whose ends the closed test snaps,
// and zigzags as long as a straight line within the tolerance or not, share boxes too.
TEST_F(CleanupOpsPlain, CrossingLinesGiveThePlainLoopsDrawingExactly) {
    std::mt19937 rng(8);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto grid = [](double v) { return std::round(v * 40) / 40; };
    std::vector<Cpline> lines;
    auto add = [&](std::vector<Cpt> pts, int copies) {
        Cpline pl;
        pl.sp = 1;
        pl.points = std::move(pts);
        lines.push_back(pl);
        for (int c = 0; c < copies; ++c) {
            Cpline cp = pl;
            if (pick(3) == 0) cp.reverse();
            if (pick(3) == 0) cp.move(0.025 * (pick(3) - 1), 0.025 * (pick(3) - 1));
            lines.push_back(cp);
        }
    };
    for (int k = 0; k < 700; ++k) {
        const double cx = grid(50 + 40 * std::cos(k * 0.7)), cy = grid(50 + 40 * std::sin(k * 1.3));
        const double a = grid(1 + pick(400) * 0.05), b = grid(1 + pick(400) * 0.05);
        const int copies = k % 5 == 0 ? pick(14) : pick(2);
        add({{cx - a, cy - b}, {cx, cy}, {cx + a, cy + b}}, copies);
        add({{cx - a, cy + b}, {cx, cy}, {cx + a, cy - b}}, k % 5 == 0 ? pick(14) : pick(2));
        if (k % 4 == 0) {
            const double gap = pick(2) ? 0 : 0.01;
            add({{cx, cy}, {cx + a, cy}, {cx + a, cy + b}, {cx, cy + b}, {cx + gap, cy}}, pick(2));
            add({{cx, cy + b}, {cx, cy}, {cx + a, cy}, {cx + a, cy + b}, {cx + 0.1, cy + b}}, pick(2));
            const double w = pick(2) ? 0.02 : 0.6;
            add({{cx, cy}, {cx + a / 4, cy + w}, {cx + a / 2, cy}, {cx + 3 * a / 4, cy + w}, {cx + a, cy}}, pick(2));
            add({{cx, cy}, {cx + a / 4, cy}, {cx + a / 2, cy}, {cx + 3 * a / 4, cy + w}, {cx + a, cy + w}}, pick(2));
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    const Pieces drawing = group_lines(lines, [&] { return pick(12) == 0 ? 1 : 0; });
    expect_plain_drawing(drawing, static_cast<int>(lines.size()), {0.03, 0.2, 0.7});
}
