// Offsets of the drawing: selected lines moved left or right with a pen-0 reference copy,
// pieces offset in and out as polygons with concentric copies, and the same operations on
// input they cannot work with (an empty drawing, coordinates that are no numbers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"

namespace {

using Pts = std::vector<Cpt>;

Pts square(double x0, double y0, double side) {  // anticlockwise, closed
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
}

Pts circle(double cx, double cy, double r, int n = 360) {  // anticlockwise, closed
    Pts pts;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * kPi * (i % n) / n;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

// Smallest and largest distance of a polyline's vertices from a point.
void radius_range(const Cpline& pl, double cx, double cy, double* lo, double* hi) {
    *lo = 1e300, *hi = 0;
    for (const Cpt& p : pl.points) {
        double r = std::hypot(p.x - cx, p.y - cy);
        *lo = std::min(*lo, r), *hi = std::max(*hi, r);
    }
}

bool same(const Pts& a, const Pts& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].bulge != b[i].bulge) return false;
    return true;
}

bool closed(const Cpline& pl) {
    return pl.count() > 2 && pl.points.front().x == pl.points.back().x && pl.points.front().y == pl.points.back().y;
}

class OffsetOps : public EngineTest {};

}  // namespace

// Offset left of an anticlockwise square goes inward; right goes outward. The unmoved line
// stays as a pen-0, unselected reference in a piece of its own just before.
TEST_F(OffsetOps, LeftAndRightLeaveAReferenceCopyBefore) {
    struct Case {
        const char* name;
        bool left;
        double lo, hi;  // the moved square's box
    };
    const Case cases[] = {{"left inward", true, 2, 8}, {"right outward", false, -2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        put_raw_piece({{{50, 50}, {60, 50}}}, 3, 0);  // an unselected line before stays alone
        put_raw_piece({square(0, 0, 10)}, 4);
        EXPECT_EQ(c.left ? theEngine.offset_left(2) : theEngine.offset_right(2), 1);
        ASSERT_EQ(theEngine.piece_count(), 3);
        const Cpline& ref = theEngine.m_pieces[1]->at(0);
        EXPECT_EQ(ref.sp, 0);
        EXPECT_EQ(ref.selected, 0);
        EXPECT_TRUE(same(ref.points, square(0, 0, 10)));
        Cpline& moved = theEngine.m_pieces[2]->at(0);
        moved.calc_box(1);
        EXPECT_EQ(moved.sp, 4);
        EXPECT_EQ(moved.selected, 1);
        EXPECT_NEAR(moved.min_x, c.lo, 1e-9);
        EXPECT_NEAR(moved.max_y, c.hi, 1e-9);
        EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 2);
    }
}

// Two selected lines of one piece each get their copy, both before the piece, in order.
TEST_F(OffsetOps, EverySelectedLineOfAPieceGetsItsCopy) {
    put_raw_piece({{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}}, 3);
    EXPECT_EQ(theEngine.offset_left(1), 1);
    ASSERT_EQ(theEngine.piece_count(), 3);
    EXPECT_DOUBLE_EQ(theEngine.m_pieces[0]->at(0).points[0].y, 0);
    EXPECT_DOUBLE_EQ(theEngine.m_pieces[1]->at(0).points[0].y, 5);
    EXPECT_DOUBLE_EQ(theEngine.m_pieces[2]->at(0).points[0].y, 1);
    EXPECT_DOUBLE_EQ(theEngine.m_pieces[2]->at(1).points[0].y, 6);
}

// Offset in (3005) of a circle of radius 10 by 1.5: radius 8.5 in a new piece after it with
// the outline's pen; the outline itself turns pen 0 and is deselected.
TEST_F(OffsetOps, OffsetInOfACircle) {
    put_raw_piece({circle(0, 0, 10)}, 3);
    EXPECT_EQ(theEngine.offset_pieces(-theEngine.m_offset_in_out, 0, 2, 1, 1, 0, 0, 0, 0), 1);
    ASSERT_EQ(theEngine.piece_count(), 2);
    const Cpline& src = theEngine.m_pieces[0]->at(0);
    EXPECT_EQ(src.sp, 0);
    EXPECT_EQ(src.selected, 0);
    ASSERT_EQ(theEngine.m_pieces[1]->count(), 1);
    const Cpline& in = theEngine.m_pieces[1]->at(0);
    EXPECT_EQ(in.sp, 3);
    EXPECT_TRUE(closed(in));
    double lo, hi;
    radius_range(in, 0, 0, &lo, &hi);
    EXPECT_NEAR(lo, 8.5, 0.01);
    EXPECT_NEAR(hi, 8.5, 0.01);
    // Out (3006) the other way, deleting the source with keep 2.
    theEngine.new_document(nullptr);
    put_raw_piece({circle(0, 0, 10)}, 3);
    EXPECT_EQ(theEngine.offset_pieces(theEngine.m_offset_in_out, 0, 2, 2, 1, 0, 0, 0, 0), 1);
    ASSERT_EQ(theEngine.piece_count(), 1);
    radius_range(theEngine.m_pieces[0]->at(0), 0, 0, &lo, &hi);
    EXPECT_NEAR(lo, 11.5, 0.01);
}

// Three concentric copies at 1.5, 3.0 and 4.5 with keep 0: the copy of the outline joins
// them in one piece, the source piece goes, and the four are sorted short lines first: the
// array's end is cut first, so the innermost sits last.
TEST_F(OffsetOps, ConcentricCopiesWithTheSource) {
    theEngine.m_penup_link_gap = 0;  // kept apart here; joined below
    put_raw_piece({circle(0, 0, 10)}, 5);
    EXPECT_EQ(theEngine.offset_pieces(-1.5, 0, 2, 0, 1, 0, 0, 0, 3), 1);
    ASSERT_EQ(theEngine.piece_count(), 1);
    const Cpiece& r = *theEngine.m_pieces[0];
    ASSERT_EQ(r.count(), 4);
    std::vector<double> radii;
    for (const auto& pl : r.plines) {
        double lo, hi;
        radius_range(*pl, 0, 0, &lo, &hi);
        EXPECT_NEAR(lo, hi, 0.02);
        EXPECT_EQ(pl->sp, 5);
        EXPECT_TRUE(closed(*pl));
        radii.push_back(lo);
    }
    std::vector<double> sorted = radii;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (size_t k = 0; k < radii.size(); ++k) EXPECT_NEAR(radii[k], sorted[k], 1e-9);
    EXPECT_NEAR(sorted[0], 10, 1e-6);
    EXPECT_NEAR(sorted[1], 8.5, 0.01);
    EXPECT_NEAR(sorted[2], 7.0, 0.01);
    EXPECT_NEAR(sorted[3], 5.5, 0.01);

    // With the default link gap the rings, each starting nearest the source's start, are
    // joined pen-up to pen-down into one path from the outside in.
    theEngine.new_document(nullptr);
    theEngine.m_penup_link_gap = 20;
    put_raw_piece({circle(0, 0, 10)}, 5);
    EXPECT_EQ(theEngine.offset_pieces(-1.5, 0, 2, 0, 1, 0, 0, 0, 3), 1);
    ASSERT_EQ(theEngine.piece_count(), 1);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 1);
    const Cpline& path = theEngine.m_pieces[0]->at(0);
    EXPECT_NEAR(path.length(), 2 * kPi * (10 + 8.5 + 7 + 5.5) + 4.5, 0.3);
}

// Copies stop at the first that gives nothing; the earlier ones stay.
TEST_F(OffsetOps, ConcentricCopiesStopWhereTheShapeRunsOut) {
    theEngine.m_penup_link_gap = 0;
    put_raw_piece({square(0, 0, 10)}, 3);
    EXPECT_EQ(theEngine.offset_pieces(-2, 0, 2, 1, 1, 0, 0, 0, 5), 1);
    ASSERT_EQ(theEngine.piece_count(), 2);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 2);  // 6 x 6 and 2 x 2; a third would be empty
}

// A piece whose first inward offset gives nothing is left as it was, before and after a
// piece that was offset; the loop goes on past it.
TEST_F(OffsetOps, APieceTooSmallForTheOffsetStays) {
    for (bool small_first : {true, false}) {
        SCOPED_TRACE(small_first ? "small first" : "small last");
        theEngine.new_document(nullptr);
        if (small_first) put_raw_piece({square(50, 50, 2)}, 3);
        put_raw_piece({square(0, 0, 20)}, 3);
        if (!small_first) put_raw_piece({square(50, 50, 2)}, 3);
        EXPECT_EQ(theEngine.offset_pieces(-1.5, 0, 2, 1, 1, 0, 0, 0, 0), 1);
        ASSERT_EQ(theEngine.piece_count(), 3);
        const int small = small_first ? 0 : 2;
        const Cpline& s = theEngine.m_pieces[small]->at(0);
        EXPECT_TRUE(same(s.points, square(50, 50, 2)));
        EXPECT_EQ(s.sp, 3);
        EXPECT_EQ(s.selected, 1);
        EXPECT_EQ(theEngine.m_pieces[small_first ? 1 : 0]->at(0).sp, 0);
    }
}

// Only pens above 1 and (with only_selected) selected lines are offset; all as one input
// gives one new piece at the end.
TEST_F(OffsetOps, TreatedLinesAndAllAsOne) {
    put_raw_piece({square(0, 0, 10)}, 1);   // pen 1 is never treated
    put_raw_piece({square(20, 0, 10)}, 3, 0);  // not selected
    put_raw_piece({square(40, 0, 10)}, 3);
    put_raw_piece({square(60, 0, 10)}, 4);
    EXPECT_EQ(theEngine.offset_pieces(1, 0, 2, 1, 1, 0, 0, 1, 0), 1);
    ASSERT_EQ(theEngine.piece_count(), 5);
    const Cpiece& all = *theEngine.m_pieces[4];
    ASSERT_EQ(all.count(), 2);
    EXPECT_EQ(all.at(0).sp, 3);  // the input's first pen
    EXPECT_EQ(all.at(1).sp, 3);
    // keep 1 turns every selected line to pen 0, also the pen-1 one that was not offset.
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).sp, 0);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).sp, 3);
    EXPECT_EQ(theEngine.m_pieces[2]->at(0).sp, 0);
    EXPECT_EQ(theEngine.m_pieces[3]->at(0).sp, 0);
    EXPECT_EQ(theEngine.count_selected_plines(0), 0);
    // Other as_one values do nothing.
    EXPECT_EQ(theEngine.offset_pieces(1, 0, 2, 1, 0, 0, 0, 2, 0), 0);
    EXPECT_EQ(theEngine.piece_count(), 5);
}

// The drawing offset at once is the pieces offset one at a time, put one after another: each
// result right after its piece, the piece kept (keep 1 turns it to pen 0), left out when keep
// 2 or the copies leave it empty, or kept with what was not treated. The results went in one
// at a time before; now the list is made again once at the end.
TEST_F(OffsetOps, ResultsFollowTheirPiecesInEveryKeepMode) {
    theEngine.m_penup_link_gap = 0;
    auto drawing = [] {
        put_raw_piece({circle(0, 0, 10, 99)}, 3);
        put_raw_piece({square(30, 0, 10)}, 3, 0);                       // not selected
        put_raw_piece({circle(60, 0, 10, 99), circle(60, 0, 4, 40)}, 4);  // an outline and its hole
        put_raw_piece({square(90, 0, 10)}, 1);                          // pen 1 is never treated
        put_raw_piece({square(120, 0, 2)}, 3);                          // the offset gives nothing
        Cpiece& mixed = put_raw_piece({square(150, 0, 10), square(165, 0, 10)}, 5);
        mixed.plines[1]->selected = 0;                              // one line left behind
    };
    // Pieces, pens, vertices and every selection flag.
    auto state = [] {
        std::string s = document_json(theEngine, true);
        for (const auto& pc : theEngine.m_pieces)
            for (const auto& pl : pc->plines) s += std::to_string(pl->selected);
        return s;
    };
    for (int keep : {0, 1, 2})
        for (int copies : {0, 3}) {
            SCOPED_TRACE("keep " + std::to_string(keep) + ", copies " + std::to_string(copies));
            theEngine.new_document(nullptr);
            drawing();
            const size_t n = theEngine.m_pieces.size();
            ASSERT_EQ(theEngine.offset_pieces(-1.5, 0, 2, keep, 1, 0, 0, 0, copies), 1);
            const std::string whole = state();
            if (keep == 1 && copies == 0) {
                // The originals, their treated lines turned to pen 0, each with its result (of
                // the original pen, unselected) right after it.
                const int pens[] = {0, 3, 3, 0, 4, 1, 3, 0, 5};
                ASSERT_EQ(theEngine.piece_count(), 9);
                for (int i = 0; i < 9; ++i) EXPECT_EQ(theEngine.m_pieces[i]->at(0).sp, pens[i]) << "piece " << i;
                for (int i : {1, 4, 8}) EXPECT_EQ(theEngine.m_pieces[i]->at(0).selected, 0) << "piece " << i;
            }

            theEngine.new_document(nullptr);
            drawing();
            std::vector<std::unique_ptr<Cpiece>> src = std::move(theEngine.m_pieces), one_by_one;
            ASSERT_EQ(src.size(), n);
            for (auto& pc : src) {
                theEngine.new_document(nullptr);
                theEngine.m_pieces.push_back(std::move(pc));
                theEngine.offset_pieces(-1.5, 0, 2, keep, 1, 0, 0, 0, copies);
                for (auto& r : theEngine.m_pieces) one_by_one.push_back(std::move(r));
                theEngine.m_pieces.clear();
            }
            theEngine.new_document(nullptr);
            theEngine.m_pieces = std::move(one_by_one);
            EXPECT_EQ(state(), whole);
        }
}

TEST_F(OffsetOps, InsertPiece) {
    put_raw_piece({square(0, 0, 1)}, 3);
    Cpiece empty;
    EXPECT_EQ(theEngine.insert_piece(0, empty), 1);
    Cpiece pointless;
    pointless.plines.push_back(std::make_unique<Cpline>());
    EXPECT_EQ(theEngine.insert_piece(0, pointless), 1);
    EXPECT_EQ(theEngine.piece_count(), 1);
    Cpiece p(make_pline({{5, 5}, {6, 6}}, 4));
    EXPECT_EQ(theEngine.insert_piece(2, p), 1);  // past the end: a caller's error
    EXPECT_EQ(theEngine.insert_piece(0, p), 0);
    EXPECT_EQ(p.count(), 0);
    ASSERT_EQ(theEngine.piece_count(), 2);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).sp, 4);
    EXPECT_EQ(theEngine.m_pending_edit, 1);
}

// Nothing to do leaves the document as it was: an empty drawing, a distance too small or no
// number, a coordinate that is no number (which must never reach the library's grid).
TEST_F(OffsetOps, DegenerateInputChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool bad_piece;
        double d;
    };
    const Case cases[] = {
        {"empty drawing", false, 2}, {"nan piece", true, 2}, {"nan distance", false, nan}, {"inf distance", false, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        if (c.bad_piece) {
            put_raw_piece({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, 3);
            put_raw_piece({{{0, 0}, {nan, 0}, {10, 10}, {0, 0}}}, 3);
            put_raw_piece({{{0, 0}, {inf, 5}, {10, 10}, {0, 0}}}, 3);
            theEngine.m_pieces[0]->at(0).points[2].y = -inf;
        } else if (c.d != 2) {
            put_raw_piece({square(0, 0, 10)}, 3);
        }
        const std::string before = document_json(theEngine);
        EXPECT_EQ(theEngine.offset_left(c.d), 0);
        EXPECT_EQ(theEngine.offset_right(c.d), 0);
        for (int as_one : {0, 1})
            for (int copies : {1, 3}) EXPECT_EQ(theEngine.offset_pieces(-c.d, 0, 2, 2, 1, 0, 0, as_one, copies), 0);
        EXPECT_EQ(theEngine.offset_pieces(c.d, 0, 2, 2, 0, 0, 0, 0, 1), 0);
        EXPECT_EQ(document_json(theEngine), before);
    }
    EXPECT_EQ(theEngine.offset_left(2e-4), 0);
}

namespace {

Pts clockwise(Pts p) {
    std::reverse(p.begin(), p.end());
    return p;
}

class PenOffset : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_pen_offset_done = 0;
        theEngine.m_pen_offset_clean = 1;
    }
};

}  // namespace

// A pen entered twice counts once; each pen is offset by its own distance and the flag makes
// the operation one-shot, with its message the second time.
TEST_F(PenOffset, PenPairsAndTheOnceFlag) {
    put_raw_piece({square(0, 0, 10)}, 5, 0);
    put_raw_piece({square(20, 0, 10)}, 6, 0);
    put_raw_piece({square(40, 0, 10)}, 7, 0);
    theEngine.m_pen_offset_sp[0] = 5, theEngine.m_pen_offset_sp[1] = 5, theEngine.m_pen_offset_sp[2] = 6;
    theEngine.m_pen_offset_dist[0] = 1, theEngine.m_pen_offset_dist[1] = 2, theEngine.m_pen_offset_dist[2] = 0.5;
    EXPECT_EQ(theEngine.offset_eccentric(1), 0);
    EXPECT_EQ(theEngine.m_pen_offset_done, 1);
    ASSERT_EQ(theEngine.piece_count(), 5);  // one reference copy per offset pen
    auto box = [](int i) {
        Cpline& pl = theEngine.m_pieces[i]->at(0);
        pl.calc_box(1);
        return std::make_pair(pl.min_x, pl.sp);
    };
    EXPECT_EQ(box(0), std::make_pair(0.0, 0));
    EXPECT_NEAR(box(1).first, 1, 1e-9);  // pen 5 by 1, not again by 2
    EXPECT_EQ(box(2), std::make_pair(20.0, 0));
    EXPECT_NEAR(box(3).first, 20.5, 1e-9);
    EXPECT_EQ(box(4), std::make_pair(40.0, 7));

    const std::string before = document_json(theEngine);
    EXPECT_EQ(theEngine.offset_eccentric(1), 0);
    EXPECT_TRUE(sink.saw("already done,please reopen graph"));
    EXPECT_EQ(document_json(theEngine), before);
}

// Types 3 to 6 turn the pen's outlines and inner lines before the offset: anticlockwise
// outlines and clockwise inner lines for 3 and 5, the other way for 4 and 6. 3 and 4 offset
// by +d, 5 and 6 by -d; the library takes the lowest path as the outer one whichever way it
// winds, so the turn shows in the results' direction, not their size.
TEST_F(PenOffset, OrientationsOfTypesThreeToSix) {
    struct Case {
        int type;
        int outline_dir, inner_dir;
        bool outline_grows;
    };
    const Case cases[] = {{3, 1, -1, true}, {4, -1, 1, true}, {5, 1, -1, false}, {6, -1, 1, false}};
    for (const Case& c : cases)
        for (bool start_clockwise : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << (start_clockwise ? " from clockwise" : ""));
            theEngine.new_document(nullptr);
            theEngine.m_pen_offset_done = 0;
            Pts outer = square(0, 0, 40), inner = square(15, 15, 10);
            put_raw_piece({start_clockwise ? clockwise(outer) : outer, start_clockwise ? inner : clockwise(inner)}, 5, 0);
            theEngine.m_pieces[0]->outer_first = 1;
            theEngine.m_pen_offset_sp[0] = 5, theEngine.m_pen_offset_sp[1] = 0, theEngine.m_pen_offset_sp[2] = 0;
            theEngine.m_pen_offset_dist[0] = 1;
            EXPECT_EQ(theEngine.offset_eccentric(c.type), 0);
            ASSERT_EQ(theEngine.piece_count(), 2);
            Cpiece& src = *theEngine.m_pieces[0];
            ASSERT_EQ(src.count(), 2);
            EXPECT_EQ(src.at(0).sp, 0);  // the sources are kept as pen 0
            EXPECT_EQ(src.at(0).direction(), c.outline_dir);
            EXPECT_EQ(src.at(1).direction(), c.inner_dir);
            Cpiece& res = *theEngine.m_pieces[1];
            res.calc_box(1);
            EXPECT_NEAR(res.min_x, c.outline_grows ? -1 : 1, 1e-6);
            ASSERT_EQ(res.count(), 2);
            for (auto& pl : res.plines) {
                pl->calc_box(1);
                EXPECT_EQ(pl->sp, 5);
                EXPECT_EQ(pl->direction(), pl->min_x < 10 ? c.outline_dir : c.inner_dir);
            }
        }
}

// Same-length union: first polylines whose lengths differ by less than the near distance.
TEST_F(OffsetOps, UnionSameLength) {
    struct Case {
        double diff;
        int pieces_left;
    };
    for (const Case c : {Case{0.1, 2}, Case{0.2, 3}}) {
        SCOPED_TRACE(c.diff);
        theEngine.new_document(nullptr);
        theEngine.m_near_dist = 0.2;
        // 0.5 - 0.3 is the double nearest 0.2: the lengths differ by exactly the near distance.
        put_raw_piece({{{0, 0}, {0.5 - c.diff, 0}}}, 3, 0);
        put_raw_piece({{{0, 5}, {30, 5}}}, 3, 0);
        put_raw_piece({{{0, 9}, {0.5, 9}}, {{50, 50}, {51, 51}}}, 3, 0);
        EXPECT_EQ(theEngine.union_same_length(), 0);
        ASSERT_EQ(theEngine.piece_count(), c.pieces_left);
        if (c.pieces_left == 2) {
            const Cpiece& u = *theEngine.m_pieces[1];
            ASSERT_EQ(u.count(), 3);  // its own two first, then the lower piece's
            EXPECT_DOUBLE_EQ(u.at(0).points[0].y, 9);
            EXPECT_DOUBLE_EQ(u.at(2).points[0].y, 0);
        }
    }
}

// Zero-length segments (every vertex twice) give the plain square's result; a piece that is
// one point gives nothing and no hang.
TEST_F(OffsetOps, ZeroLengthSegments) {
    Pts doubled;
    for (const Cpt& p : square(0, 0, 10)) doubled.push_back(p), doubled.push_back(p);
    put_raw_piece({doubled}, 3);
    EXPECT_EQ(theEngine.offset_left(2), 1);
    Cpline& moved = theEngine.m_pieces[1]->at(0);
    moved.calc_box(1);
    EXPECT_NEAR(moved.min_x, 2, 1e-9);
    EXPECT_NEAR(moved.max_x, 8, 1e-9);

    theEngine.new_document(nullptr);
    put_raw_piece({doubled}, 3);
    put_raw_piece({{{5, 5}, {5, 5}}}, 3);
    EXPECT_EQ(theEngine.offset_pieces(-1.5, 0, 2, 1, 1, 0, 0, 0, 3), 1);
    ASSERT_EQ(theEngine.piece_count(), 3);
    Cpiece& in = *theEngine.m_pieces[1];
    in.calc_box(1);
    EXPECT_NEAR(in.min_x, 1.5, 1e-6);
    EXPECT_EQ(theEngine.m_pieces[2]->at(0).sp, 3);  // the point stays as it was
}
