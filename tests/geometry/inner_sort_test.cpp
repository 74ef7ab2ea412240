// Inner sorting of a piece: the criteria on small pieces, reversals, the margins, containment,
// pens, ordering along a line, the reordering steps, and the chains checked against plain
// transcriptions of their loops on large seeded pieces full of ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/arc.h"

namespace {

class InnerSortTest : public EngineTest {};

Cpline stroke(double x0, double y0, double x1, double y1, int sp = 3) {
    return make_pline({{x0, y0}, {x1, y1}}, sp);
}

Cpline square_at(double x0, double y0, double side, int sp = 3) {
    return make_pline({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}}, sp);
}

Cpiece piece_of(std::vector<Cpline> plines) {
    Cpiece pc;
    for (Cpline& pl : plines) pc.add_pline(pl, 0);
    return pc;
}

std::vector<double> first_xs(const Cpiece& pc) {
    std::vector<double> xs;
    for (const auto& pl : pc.plines) xs.push_back(pl->points[0].x);
    return xs;
}

}  // namespace

TEST_F(InnerSortTest, StrokesInAnyOrder) {
    struct Case {
        int criterion;
        std::vector<double> want;  // first x of the polylines from index 0 (cut last) up
    };
    const Case cases[] = {
        {1, {20, 10, 0}}, {3, {20, 10, 0}}, {5, {20, 10, 0}}, {8, {20, 10, 0}},
        {14, {0, 10, 20}}, {15, {0, 10, 20}},
    };
    std::vector<double> xs = {0, 10, 20};
    do {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "criterion " << c.criterion << " order " << xs[0] << "," << xs[1]);
            Cpiece pc = piece_of({stroke(xs[0], 0, xs[0] + 5, 0), stroke(xs[1], 0, xs[1] + 5, 0),
                                  stroke(xs[2], 0, xs[2] + 5, 0)});
            EXPECT_EQ(pc.sort_inner(c.criterion, 6, 0), 0);
            EXPECT_EQ(first_xs(pc), c.want);
        }
    } while (std::next_permutation(xs.begin(), xs.end()));
}

TEST_F(InnerSortTest, NearestStartReversesOnlyForMoreThanOne) {
    // J (last element, cut first) ends at (0, 0). A starts 5 away; B ends 3.5 away (gain 1.5),
    // C ends 4.2 away (gain 0.8 only).
    for (double b_end : {3.5, 4.2}) {
        SCOPED_TRACE(b_end);
        Cpiece pc = piece_of({stroke(5, 0, 9, 9), stroke(8, 8, 0, b_end), stroke(-9, -9, 0, 0)});
        pc.sort_inner(0, 6, 0);
        const Cpline& next = pc.at(1);
        if (b_end < 4) {
            EXPECT_EQ(next.points[0].y, b_end);  // B, reversed
            EXPECT_EQ(next.points[1].x, 8);
        } else {
            EXPECT_EQ(next.points[0].x, 5);  // A, as drawn
        }
        EXPECT_EQ(pc.at(2).points[0].x, -9);  // the polyline already last stays first
    }
}

TEST_F(InnerSortTest, ReverseOk) {
    // Strokes drawn right to left: criterion 1 reverses the next one only when allowed;
    // criterion 2 reverses whenever that saves more than 1.
    for (int criterion : {1, 2}) {
        for (int reverse_ok : {0, 1}) {
            SCOPED_TRACE(testing::Message() << criterion << " " << reverse_ok);
            Cpiece pc = piece_of({stroke(25, 0, 20, 0), stroke(15, 0, 10, 0), stroke(5, 0, 0, 0)});
            pc.sort_inner(criterion, 6, reverse_ok);
            bool reversed = pc.at(1).points[0].x == 10;
            EXPECT_EQ(reversed, criterion == 2 || reverse_ok == 1);
            EXPECT_EQ(pc.at(2).points[1].x, 0);  // the first cut is never reversed
        }
    }
}

TEST_F(InnerSortTest, MarginKeepsTheCandidateNearerJ) {
    // Chain keys 0.02 (scanned first) and 0: not better by 0.03, so the nearer one stays next.
    Cpiece pc = piece_of({stroke(0, 0, 0, 5), stroke(0, 0.02, 0, 5), stroke(-10, 0, -10, 5)});
    pc.sort_inner(1, 6, 0);
    EXPECT_EQ(pc.at(0).points[0].y, 0);
    EXPECT_EQ(pc.at(1).points[0].y, 0.02);
    // The guard: key -0.02 is better by more than 0.03.
    Cpiece pc2 = piece_of({stroke(0, -0.02, 0, 5), stroke(0, 0.02, 0, 5), stroke(-10, 0, -10, 5)});
    pc2.sort_inner(1, 6, 0);
    EXPECT_EQ(pc2.at(1).points[0].y, -0.02);
}

TEST_F(InnerSortTest, ContainedFirst) {
    Cpline circle;
    circle.make_circle(50, 50, 5);
    circle.sp = 3;
    Cpiece pc = piece_of({square_at(0, 0, 100), circle, square_at(30, 30, 40)});
    pc.sort_inner(7, 6, 0);
    EXPECT_EQ(pc.at(0).span(0), 100);
    EXPECT_EQ(pc.at(1).span(0), 40);
    EXPECT_NEAR(pc.at(2).span(0), 10, 1e-9);
    for (const auto& pl : pc.plines) EXPECT_EQ(pl->sort_key, 1);
}

TEST_F(InnerSortTest, PensAndOutlineFirst) {
    struct Case {
        int criterion;
        std::vector<int> want;  // pens from index 0 up
    };
    // Pen 0 is missing from the default order table (1 to 20): criterion 12 never moves it.
    const Case cases[] = {{10, {2, 1, 0}}, {11, {0, 1, 2}}, {12, {2, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion);
        Cpiece pc = piece_of({stroke(0, 0, 1, 0, 1), stroke(2, 0, 3, 0, 0), stroke(4, 0, 5, 0, 2)});
        pc.sort_inner(c.criterion, 6, 0);
        std::vector<int> pens;
        for (const auto& pl : pc.plines) pens.push_back(pl->sp);
        EXPECT_EQ(pens, c.want);
    }
    // An outline-first piece keeps its outline last for the chains, loses it to the pen walk,
    // and then is no longer outline-first.
    for (int criterion : {0, 1, 4, 7, 9, 13, 14, 10, 11, 12}) {
        SCOPED_TRACE(criterion);
        Cpiece pc = piece_of({square_at(0, 0, 100, 1), stroke(10, 10, 20, 10, 2), stroke(50, 50, 60, 50, 4),
                              stroke(30, 30, 40, 30, 3)});
        pc.outer_first = 1;
        Cpline* outline = pc.plines[0].get();
        pc.sort_inner(criterion, 6, 1);
        // The pen walk pushes others in front of it (criterion 11 moves it back to the front
        // last, as its pen 1 is walked last): either way its place was taken once.
        const bool by_pen = criterion >= 10 && criterion <= 12;
        if (!by_pen) {
            EXPECT_EQ(pc.plines[0].get(), outline);
        } else if (criterion != 11) {
            EXPECT_NE(pc.plines[0].get(), outline);
        }
        EXPECT_EQ(pc.outer_first, by_pen ? 0 : 1);
    }
}

TEST_F(InnerSortTest, ReorderingSteps) {
    auto five = [] {
        return piece_of({stroke(0, 0, 1, 0), stroke(1, 0, 2, 0), stroke(2, 0, 3, 0), stroke(3, 0, 4, 0),
                         stroke(4, 0, 5, 0)});
    };
    Cpiece pc = five();
    EXPECT_EQ(pc.move_pline_to(3, 4, 1), 1);  // already right after
    EXPECT_EQ(pc.move_pline_to(3, 3, 0), 1);
    EXPECT_EQ(pc.move_pline_to(4, 3, 0), 1);  // already right before
    EXPECT_EQ(pc.move_pline_to(0, 7, 0), 1);
    EXPECT_EQ(first_xs(pc), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pc.move_pline_to(3, 4, 0), 0);
    EXPECT_EQ(first_xs(pc), (std::vector<double>{0, 1, 2, 4, 3}));
    EXPECT_EQ(pc.move_pline_to(3, 0, 1), 0);  // target lowered by one as the source lay before it
    EXPECT_EQ(first_xs(pc), (std::vector<double>{1, 2, 4, 0, 3}));

    // Whenever polyline 0 changes the piece stops being outline-first; otherwise it stays.
    Cpiece outlined = five();
    outlined.outer_first = 1;
    outlined.move_pline_to(3, 4, 0);
    EXPECT_EQ(outlined.outer_first, 1);
    outlined.move_pline_to(0, 2, 0);
    EXPECT_EQ(outlined.outer_first, 0);
    Cpiece rev = five();
    rev.outer_first = 1;
    EXPECT_EQ(rev.reverse_order(), 0);
    EXPECT_EQ(first_xs(rev), (std::vector<double>{4, 3, 2, 1, 0}));
    EXPECT_EQ(rev.outer_first, 0);
}

TEST_F(InnerSortTest, OrderByLine) {
    Cpiece pc = piece_of({make_pline({{10, 0}, {10, 10}}), make_pline({{0, 0}, {0, 10}}),
                          make_pline({{50, 50}, {60, 60}}), make_pline({{20, 0}, {20, 10}})});
    EXPECT_EQ(pc.order_by_line(100, -5, 100, 20, 1), 0);  // crosses nothing
    for (const auto& pl : pc.plines) EXPECT_EQ(pl->sort_key, 0);
    EXPECT_EQ(first_xs(pc), (std::vector<double>{10, 0, 50, 20}));

    EXPECT_EQ(pc.order_by_line(25.0099, 5, -5, 5, 1), 1);
    // Keys: the distance from the line's start times 100, truncated; the uncrossed one is 0
    // and is cut first, then the strokes as the line meets them.
    std::vector<int> keys;
    for (const auto& pl : pc.plines) keys.push_back(pl->sort_key);
    EXPECT_EQ(keys, (std::vector<int>{2500, 1500, 500, 0}));
    EXPECT_EQ(first_xs(pc), (std::vector<double>{0, 10, 20, 50}));

    double x = 0, y = 0;
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(pl.first_cross_point(5, -5, 5, 5, x, y, 1), 1);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_EQ(pl.first_cross_point(20, -5, 20, 5, x, y, 1), 0);
}

TEST_F(InnerSortTest, SmallAndEmptyPieces) {
    Cpiece empty;
    EXPECT_EQ(empty.find_start_pline(1), -1);
    EXPECT_EQ(empty.sort_inner(0, 6, 1), 0);
    Cpiece two = piece_of({stroke(20, 0, 25, 0), stroke(0, 0, 5, 0)});
    for (int criterion = 0; criterion <= 15; ++criterion) {
        two.sort_inner(criterion, 6, 1);
        EXPECT_EQ(first_xs(two), (std::vector<double>{20, 0})) << criterion;
    }
    Cpiece outlined = piece_of({square_at(0, 0, 10)});
    outlined.outer_first = 1;
    EXPECT_EQ(outlined.find_start_pline(1), -1);  // the range after the outline is empty
}

namespace {

// The nearest-start chain exactly as its loops read: for every position from the end, scan the
// candidates before it nearest first, keep the best start and the best end (a later one must be
// nearer by 0.03), take the end winner reversed when it saves more than 1, and move the winner
// right before the polyline just cut.
void plain_nearest_start(Cpiece& pc) {
    int b = pc.outer_first == 1 && pc.at(0).is_closed(1) ? 1 : 0;
    for (int i = pc.count() - 1; i >= b + 1; --i) {
        const Cpt j = pc.at(i).points.back();
        double best_a = 2e8, best_b = 2e8;
        int wa = -1, wb = -1;
        for (int k = i - 1; k >= b; --k) {
            const Cpline& kl = pc.at(k);
            double da = dist(j.x, j.y, kl.points.front().x, kl.points.front().y);
            double db = dist(j.x, j.y, kl.points.back().x, kl.points.back().y);
            if (da < best_a - 0.03) best_a = da, wa = k;
            if (db < best_b - 0.03) best_b = db, wb = k;
        }
        int won = wa;
        if (wb >= 0 && best_b < best_a - 1) {
            pc.at(wb).reverse();
            won = wb;
        }
        auto p = std::move(pc.plines[won]);
        pc.plines.erase(pc.plines.begin() + won);
        pc.plines.insert(pc.plines.begin() + (i - 1), std::move(p));
    }
}

// Strokes on a coarse grid (many equal distances) with ends nudged by steps of 0.01, so that
// many keys lie within the 0.03 margin of each other.
Cpiece seeded_sort_piece(unsigned seed, int count, double spread) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cell(0, static_cast<int>(spread));
    std::uniform_int_distribution<int> nudge(-3, 3);
    Cpiece pc;
    for (int i = 0; i < count; ++i) {
        Cpline pl;
        int n = 2 + i % 3;
        for (int k = 0; k < n; ++k) pl.points.emplace_back(cell(rng) + nudge(rng) * 0.01, cell(rng) + nudge(rng) * 0.01);
        pl.sp = 3;
        pc.plines.push_back(std::make_unique<Cpline>(pl));
    }
    return pc;
}

}  // namespace

TEST_F(InnerSortTest, NearestStartMatchesPlainLoops) {
    struct Case {
        unsigned seed;
        int count;
        double spread;
        int outline;
    };
    const Case cases[] = {{1, 3000, 30, 0}, {2, 2000, 8, 0}, {3, 2500, 200, 1}, {4, 50, 3, 0}, {5, 4000, 60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        Cpiece fast = seeded_sort_piece(c.seed, c.count, c.spread);
        if (c.outline) {
            Cpline outline = square_at(-10, -10, c.spread + 20);
            fast.insert_pline(0, outline);
            fast.outer_first = 1;
        }
        Cpiece plain = fast;
        fast.sort_inner(0, 6, 1);
        plain_nearest_start(plain);
        ASSERT_EQ(fast.count(), plain.count());
        int differ = 0;
        for (int i = 0; i < fast.count(); ++i)
            if (fast.at(i).points.size() != plain.at(i).points.size() ||
                !std::equal(fast.at(i).points.begin(), fast.at(i).points.end(), plain.at(i).points.begin(),
                            [](const Cpt& a, const Cpt& b) { return a.x == b.x && a.y == b.y; }))
                ++differ;
        EXPECT_EQ(differ, 0);
    }
}

namespace {

// The chains of every criterion but 0, 7 and 10 to 12 exactly as their loops read: the first
// cut chosen and moved last; then for every index from the end whose polyline can be measured,
// a scan of the measurable candidates before it from the nearest down, a later one replacing
// the best only when its key is less by 0.03 (greater for 14 and 15), and the winner reversed
// when that saves more than 1 and moved right before the polyline just cut.
void plain_chain(Cpiece& pc, int criterion, double weight, int reverse_ok) {
    static const int kStartRule[16] = {0, 1, 1, 2, 3, 4, 5, 0, 6, 7, 0, 0, 0, 4, 8, 9};
    auto ok = [](const Cpline& p) { return p.count() > 0 && p.all_finite(); };
    auto move = [&](int from, int to) {
        if (from == to) return;
        theEngine.begin_edit(1);
        auto p = std::move(pc.plines[from]);
        pc.plines.erase(pc.plines.begin() + from);
        pc.plines.insert(pc.plines.begin() + to, std::move(p));
    };
    if (pc.count() < 3) return;
    const int b = pc.outer_first == 1 && pc.at(0).is_closed(1) ? 1 : 0;
    if (int s = pc.find_start_pline(kStartRule[criterion]); s >= 0) move(s, pc.count() - 1);
    double x0 = kBoxStart, y0 = kBoxStart, x1 = -kBoxStart, y1 = -kBoxStart;  // 6: the centre of what can be measured
    for (const auto& p : pc.plines) {
        if (!ok(*p)) continue;
        x0 = std::min(x0, p->min_x), y0 = std::min(y0, p->min_y);
        x1 = std::max(x1, p->max_x), y1 = std::max(y1, p->max_y);
    }
    const bool most = criterion == 14 || criterion == 15;
    for (int i = pc.count() - 1; i >= b + 1; --i) {
        if (!ok(pc.at(i))) continue;
        const Cpt e = pc.at(i).points.back();
        double best = most ? -2e8 : 2e8;
        int won = -1;
        for (int k = i - 1; k >= b; --k) {
            Cpline& c = pc.at(k);
            if (!ok(c)) continue;
            const double da = dist(e.x, e.y, c.points.front().x, c.points.front().y);
            const double near = reverse_ok ? std::min(da, dist(e.x, e.y, c.points.back().x, c.points.back().y)) : da;
            double key = 0;
            switch (criterion) {
            case 1: key = c.min_x * 100 + c.min_y; break;
            case 2: key = c.min_x * weight + near; break;
            case 3: case 15: key = c.max_x * 100 + c.min_y; break;
            case 4: key = c.length() * 100 + da; break;
            case 5: key = c.min_y * 100 + c.min_x; break;
            case 6: key = c.distance_to((x0 + x1) / 2, (y0 + y1) / 2, 1) * 100 + da; break;
            case 8: case 14: key = c.max_y * 100 + c.min_x; break;
            case 9: key = c.sort_key; break;
            case 13: key = c.min_y * weight + near; break;
            }
            if (most ? key > best + 0.03 : key < best - 0.03) best = key, won = k;
        }
        if (won < 0) continue;
        Cpline& c = pc.at(won);
        const bool turn = criterion == 2 || criterion == 13 || reverse_ok;
        if (turn && dist(e.x, e.y, c.points.back().x, c.points.back().y) <
                        dist(e.x, e.y, c.points.front().x, c.points.front().y) - 1)
            c.reverse();
        move(won, i - 1);
    }
}

// Polylines whose keys crowd within the 0.03 margin and tie: each has one coordinate on a
// coarse grid and the other on the grid nudged by steps of 0.01, so the keys that multiply the
// first by 100 fall in runs 0.01 apart; few sort keys. Mixed with some whose keys pass 2e8,
// whose keys overflow to infinities (coordinates near the largest number), that hold a
// coordinate that is no number, or that have no vertex at all.
Cpiece crowded_piece(unsigned seed, int count, bool outline) {
    std::mt19937 rng(seed);
    auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
    Cpiece pc;
    if (outline) {
        pc.plines.push_back(std::make_unique<Cpline>(square_at(-10, -10, 40)));
        pc.outer_first = 1;
    }
    for (int i = 0; i < count; ++i) {
        auto pl = std::make_unique<Cpline>();
        const int kind = pick(30);
        const bool across = pick(2);
        for (int k = kind == 0 ? 0 : 1 + pick(3); k > 0; --k) {
            const double grid = pick(3) * 5, nudged = pick(3) * 5 + (pick(31) - 15) * 0.01;
            pl->points.emplace_back(across ? grid : nudged, across ? nudged : grid);
        }
        if (kind == 1) pl->points[0].y = std::numeric_limits<double>::quiet_NaN();
        if (kind == 2) pl->points[0].x = 3e6 + pick(2) * 0.01;
        if (kind == 3) pl->points.assign(2, Cpt(-1e307, -1e307));
        if (kind == 4) pl->points.back() = Cpt(1e307, 1e307);
        pl->sp = 3;
        pl->sort_key = kind == 5 ? 300000000 : pick(6);
        pl->tag = i;
        pl->selected = 1;
        pl->calc_box(1);
        pc.plines.push_back(std::move(pl));
    }
    return pc;
}

// Every bit of the drawing: vertices, order (by tag), flags and the outline flag.
std::string drawing_bits() {
    std::string s;
    for (const auto& p : theEngine.m_pieces) {
        s += "piece " + std::to_string(p->outer_first) + ":";
        for (const auto& pl : p->plines)
            s += " " + std::to_string(pl->tag) + "/" + std::to_string(pl->selected) + "/" +
                 std::to_string(pl->sort_key) + "/" + std::to_string(pl->box_dirty);
        s += "\n";
    }
    return s + document_json(theEngine, true);
}

struct Outcome {
    std::string after;
    int pending;
    std::string undone;  // after the edit closed and was undone: the snapshot it took
};

Outcome sorted_with(const std::vector<Cpiece>& pieces, const std::function<void()>& sort) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    for (const Cpiece& p : pieces) e.m_pieces.push_back(std::make_unique<Cpiece>(p));
    e.m_pending_edit = 0;
    e.reset_undo();
    sort();
    Outcome o{drawing_bits(), e.m_pending_edit, ""};
    e.end_edit(1);
    e.undo();
    o.undone = drawing_bits();
    return o;
}

}  // namespace

// The chains answer each step's scan from a tree of keys and put the order in place once; the
// plain scan moves every winner at once. Both must leave the same drawing, bit for bit, and the
// same undo: the edit opened before the first change.
TEST_F(InnerSortTest, ChainsMatchPlainLoops) {
    struct Case {
        unsigned seed;
        int count;
        bool outline, partly_selected, only_selected;
    };
    const Case cases[] = {{11, 250, false, false, false}, {12, 250, true, false, false}, {13, 200, false, true, true},
                          {14, 40, true, true, false},    {15, 3, false, false, false},  {16, 400, false, false, true}};
    for (const Case& c : cases) {
        std::vector<Cpiece> pieces = {crowded_piece(c.seed, c.count, c.outline),
                                      crowded_piece(c.seed + 100, c.count / 2, !c.outline)};
        if (c.partly_selected) pieces[0].at(c.count / 2).selected = 0;
        for (int criterion : {1, 2, 3, 4, 5, 6, 8, 9, 13, 14, 15}) {
            for (int reverse_ok : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << c.seed << " criterion " << criterion << " reverse " << reverse_ok);
                const Outcome fast =
                    sorted_with(pieces, [&] { theEngine.sort_key_ops(criterion, 6, reverse_ok, c.only_selected); });
                const Outcome plain = sorted_with(pieces, [&] {
                    for (auto& p : theEngine.m_pieces)
                        if (!c.only_selected || p->all_plines_selected()) plain_chain(*p, criterion, 6, reverse_ok);
                });
                EXPECT_EQ(fast.pending, plain.pending);
                EXPECT_TRUE(fast.after == plain.after) << "the sorted drawings differ";
                EXPECT_TRUE(fast.undone == plain.undone) << "the undone drawings differ";
            }
        }
    }
}

// A scan may be entered part way only at a candidate that wins whatever was scanned before it.
// Lowest-x-first keys (here the start y of strokes at x = 0) in scan order 0.16, 0.13, 0.11, 0.08,
// 0.12, 0.05, 0.18: 0.13 lies below the least key + 0.1, yet does not beat 0.16 by more than the
// margin; entered there, the scan ends at 0.08 instead of 0.05.
TEST_F(InnerSortTest, ScanEnteredOnlyWhereItsWinnerCannotChange) {
    std::vector<Cpline> strokes;
    for (double y : {0.18, 0.05, 0.12, 0.08, 0.11, 0.13, 0.16}) strokes.push_back(stroke(0, y, 0, y + 5));
    strokes.push_back(stroke(-10, 0, -10, 5));  // the least key of all: cut first
    Cpiece fast = piece_of(strokes);
    Cpiece plain = fast;
    fast.sort_inner(1, 6, 0);
    plain_chain(plain, 1, 6, 0);
    EXPECT_EQ(fast.at(6).points[0].y, 0.05);
    for (int i = 0; i < fast.count(); ++i) EXPECT_EQ(fast.at(i).points[0].y, plain.at(i).points[0].y) << i;
}
