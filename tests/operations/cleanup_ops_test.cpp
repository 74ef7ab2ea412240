// Clean-ups that compare polylines or remove whole shapes: repeats, covered segments, same
// span, Z kinks, spikes, the selection and the sheet frame; and the same operations on input
// they cannot work with (an empty drawing, coordinates that are no numbers, coincident points).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/remark.h"
#include "tagged_groups.h"

namespace {

using tagged::Pts;
using TagGroups = std::vector<std::vector<int>>;

class CleanupOps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_overlap_min_len = 3.0;
        theEngine.m_outer_frame_min = 900.0;
    }
};

using tagged::put;
using tagged::put_piece;

TagGroups tags() {
    TagGroups t;
    for (const auto& p : theEngine.m_pieces) {
        t.emplace_back();
        for (const auto& pl : p->plines) t.back().push_back(pl->tag);
    }
    return t;
}

Pts points_of(int piece, int pline = 0) { return theEngine.m_pieces[piece]->at(pline).points; }

std::vector<std::pair<double, double>> xy_pairs(const Pts& pts) {
    std::vector<std::pair<double, double>> v;
    for (const Cpt& p : pts) v.emplace_back(p.x, p.y);
    return v;
}

Pts square_cleanup(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

const double kNanCleanup = std::numeric_limits<double>::quiet_NaN();
const double kInfCleanup = std::numeric_limits<double>::infinity();

}  // namespace

// Which copy of a repeated polyline survives, and which look-alikes are no repeats.
TEST_F(CleanupOps, RepeatedPolylines) {
    struct Plines {
        Pts pts;
        int sp;
    };
    struct Row {
        const char* what;
        std::vector<Plines> in;
        TagGroups after;
    } rows[] = {
        {"same line twice: the first stays", {{{{0, 0}, {10, 0}}, 2}, {{{0, 0}, {10, 0}}, 2}}, {{0}}},
        {"opposite directions", {{{{0, 0}, {10, 0}}, 2}, {{{10, 0.1}, {0, 0}}, 2}}, {{0}}},
        // The third moves into the place of the second and is not compared in that pass; as the
        // next p it then removes the first.
        {"three copies: the last stays", {{{{0, 0}, {10, 0}}, 2}, {{{10, 0}, {0, 0}}, 2}, {{{0, 0}, {10, 0}}, 2}},
         {{2}}},
        {"shorter than the minimum length", {{{{0, 0}, {2, 0}}, 2}, {{{0, 0}, {2, 0}}, 2}}, {{0}, {1}}},
        {"pen 0 is never compared", {{{{0, 0}, {10, 0}}, 0}, {{{0, 0}, {10, 0}}, 0}}, {{0}, {1}}},
        {"another pen", {{{{0, 0}, {10, 0}}, 2}, {{{0, 0}, {10, 0}}, 3}}, {{0}, {1}}},
        {"a later copy of a pen-0 line is compared", {{{{0, 0}, {10, 0}}, 0}, {{{0, 0}, {10, 0}}, 2},
         {{{0, 0}, {10, 0}}, 2}}, {{0}, {1}}},
        {"three points, middles 0.3 apart", {{{{0, 0}, {5, 0}, {10, 0}}, 2}, {{{0, 0}, {5.3, 0}, {10, 0}}, 2}},
         {{0}}},
        {"three points, middles 0.5 apart", {{{{0, 0}, {5, 0}, {10, 0}}, 2}, {{{0, 0}, {5.5, 0}, {10, 0}}, 2}},
         {{0}, {1}}},
        {"short ones need the same point count", {{{{0, 0}, {10, 0}}, 2}, {{{0, 0}, {5, 0}, {10, 0}}, 2}},
         {{0}, {1}}},
        {"ends apart", {{{{0, 0}, {10, 0}}, 2}, {{{0, 0.5}, {10, 0.5}}, 2}}, {{0}, {1}}},
        {"closed squares", {{square_cleanup(0, 0, 10, 10), 2}, {square_cleanup(0.1, 0, 10.1, 10), 2}}, {{0}}},
        // Same box and perimeter, a quarter less area.
        {"closed, areas differ", {{square_cleanup(0, 0, 10, 10), 2},
                                  {{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}, {0, 0}}, 2}},
         {{0}, {1}}},
        {"open and closed", {{square_cleanup(0, 0, 10, 10), 2}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5}}, 2}},
         {{0}, {1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        int tag = 0;
        for (const Plines& p : r.in) put(p.pts, p.sp, tag++);
        theEngine.m_paging_mode = 1;
        EXPECT_EQ(theEngine.del_repeat_plines(0.2, 0, 0, 0), 0);
        EXPECT_EQ(tags(), r.after);
        EXPECT_EQ(theEngine.m_paging_mode, 0);
        EXPECT_EQ(theEngine.m_now_page, -1);
    }
}

// A piece of several polylines is broken up first; the kept line may be lengthened.
TEST_F(CleanupOps, RepeatsInsideAPieceAndTheExtension) {
    put_piece({square_cleanup(0, 0, 50, 50), {{10, 10}, {20, 10}}, {{20, 10}, {10, 10}}}, {2}, 0);
    put({{10, 10.1}, {20, 10}}, 2, 3, 1);
    theEngine.del_repeat_plines(0.2, 0, 0, 0);
    EXPECT_EQ(tags(), (TagGroups{{2}, {0}}));

    // Selection only: an unselected copy is no repeat; extension by 8 at both ends.
    theEngine.new_document(nullptr);
    put({{0, 0}, {10, 0}}, 2, 0, 1);
    put({{0, 0}, {10, 0}}, 2, 1, 0);
    put({{0, 0}, {10, 0}}, 2, 2, 1);
    theEngine.del_repeat_plines(0.2, 1, 1, 8);
    EXPECT_EQ(tags(), (TagGroups{{0}, {1}}));
    EXPECT_EQ(xy_pairs(points_of(0)), (std::vector<std::pair<double, double>>{{-8, 0}, {18, 0}}));
}

// A covered segment is cut out of the polyline it belongs to; the pass over one polyline
// compares with 0.03 instead of the overlap distance.
TEST_F(CleanupOps, CoveredSegments) {
    struct Row {
        const char* what;
        std::vector<Pts> in;
        std::vector<int> pens;
        std::vector<Pts> after;
    } rows[] = {
        {"short line on a longer one: the longer one is cut in two",
         {{{3, 0}, {7, 0}}, {{0, 0.1}, {3, 0.1}, {7, 0.1}, {10, 0.1}}},
         {2, 2},
         {{{3, 0}, {7, 0}}, {{0, 0.1}, {3, 0.1}}, {{7, 0.1}, {10, 0.1}}}},
        {"the longer one first: the short line goes",
         {{{0, 0.1}, {3, 0.1}, {7, 0.1}, {10, 0.1}}, {{3, 0}, {7, 0}}},
         {2, 2},
         {{{0, 0.1}, {3, 0.1}, {7, 0.1}, {10, 0.1}}}},
        {"segments below the minimum length do not cover",
         {{{0, 0}, {3, 0}, {5, 0}, {10, 0}}, {{3, 0}, {5, 0}}},
         {2, 2},
         {{{0, 0}, {3, 0}, {5, 0}, {10, 0}}, {{3, 0}, {5, 0}}}},
        {"other pen", {{{3, 0}, {7, 0}}, {{0, 0}, {10, 0}}}, {2, 3}, {{{3, 0}, {7, 0}}, {{0, 0}, {10, 0}}}},
        {"pen 0", {{{3, 0}, {7, 0}}, {{0, 0}, {10, 0}}}, {0, 0}, {{{3, 0}, {7, 0}}, {{0, 0}, {10, 0}}}},
        {"0.3 apart", {{{3, 0}, {7, 0}}, {{0, 0.3}, {10, 0.3}}}, {2, 2}, {{{3, 0}, {7, 0}}, {{0, 0.3}, {10, 0.3}}}},
        {"a polyline running back over itself", {{{0, 5}, {10, 5}, {5, 5.02}}}, {2}, {{{0, 5}, {10, 5}}}},
        {"running back 0.1 off itself", {{{0, 5}, {10, 5}, {5, 5.1}}}, {2}, {{{0, 5}, {10, 5}, {5, 5.1}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        for (size_t k = 0; k < r.in.size(); ++k) put(r.in[k], r.pens[k], int(k));
        EXPECT_EQ(theEngine.del_overlap(0.2, 0), 0);
        std::vector<Pts> after;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) after.push_back(pl->points);
        ASSERT_EQ(after.size(), r.after.size());
        for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(xy_pairs(after[k]), xy_pairs(r.after[k])) << k;
    }
}

// Selection only: an unselected line neither covers nor is cut.
TEST_F(CleanupOps, CoveredSegmentsOfTheSelection) {
    for (int sel : {0, 1}) {
        SCOPED_TRACE(sel);
        theEngine.new_document(nullptr);
        put({{0, 0}, {10, 0}}, 2, 0, 1);
        put({{3, 0}, {7, 0}}, 2, 1, sel);
        theEngine.del_overlap(0.2, 1);
        EXPECT_EQ(tags(), (sel ? TagGroups{{0}} : TagGroups{{0}, {1}}));
    }
}

// The same line drawn three times and a crossing line: one copy of each span stays.
TEST_F(CleanupOps, CoveredSegmentsOfManyCopiesEnd) {
    for (int k = 0; k < 3; ++k) put({{0, 0}, {5, 0}, {10, 0}, {20, 0}}, 2, k);
    put({{5, -5}, {5, 5}}, 2, 3);
    theEngine.del_overlap(0.2, 0);
    double covered = 0;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines)
            if (pl->tag < 3) covered += pl->length();
    EXPECT_DOUBLE_EQ(covered, 20);
}

TEST_F(CleanupOps, SameSpan) {
    struct Row {
        const char* what;
        Pts second;
        int sp;
        TagGroups after;
    } rows[] = {
        {"inside within the tolerance", square_cleanup(0.1, 0.1, 99.9, 99.9), 2, {{0}}},
        {"a side 1 mm inside", square_cleanup(1, 0.1, 99.9, 99.9), 2, {{0}, {1}}},
        {"another pen", square_cleanup(0.1, 0.1, 99.9, 99.9), 3, {{0}, {1}}},
        {"open", {{0.1, 0.1}, {99.9, 0.1}, {99.9, 99.9}, {0.1, 99.9}}, 2, {{0}, {1}}},
        {"slightly larger: the larger one stays", square_cleanup(-0.1, 0, 100, 100), 2, {{1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put(square_cleanup(0, 0, 100, 100), 2, 0);
        put(r.second, r.sp, 1);
        EXPECT_EQ(theEngine.del_same_span(0.2), 0);
        EXPECT_EQ(tags(), r.after);
    }
}

// A shape drawn as two loose strokes is joined before the spans are compared, so it counts as
// the closed shape it outlines; strokes whose ends lie too far apart stay open and stay.
TEST_F(CleanupOps, SameSpanJoinsStrokesFirst) {
    struct Row {
        const char* what;
        double gap;
        TagGroups after;
    } rows[] = {
        {"ends meeting", 0, {{0}}},
        {"ends 0.02 apart", 0.02, {{0}}},
        {"ends 0.5 apart: joined at the other end only", 0.5, {{0}, {2}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put(square_cleanup(0, 0, 100, 100), 2, 0);
        put({{0.1, 0.1}, {99.9, 0.1}, {99.9, 99.9}}, 2, 1);
        put({{99.9, 99.9 - r.gap}, {0.1, 99.9}, {0.1, 0.1}}, 2, 2);
        EXPECT_EQ(theEngine.del_same_span(0.2), 0);
        EXPECT_EQ(tags(), r.after);
    }
}

TEST_F(CleanupOps, ZNodes) {
    using XY = std::vector<std::pair<double, double>>;
    struct Row {
        const char* what;
        Pts in;
        int sp, del_two;
        XY after;
    } rows[] = {
        {"step: the first corner goes", {{0, 0}, {10, 0}, {10, 2}, {20, 2}}, 2, 0, {{0, 0}, {10, 2}, {20, 2}}},
        {"step, del 2 points: turns cancel", {{0, 0}, {10, 0}, {10, 2}, {20, 2}}, 2, 1, {{0, 0}, {20, 2}}},
        // Turns of 90 and -78.7: they do not cancel, the sharper corner goes alone.
        {"del 2 points, turns do not cancel", {{0, 0}, {10, 0}, {10, 2}, {20, 4}}, 2, 1, {{0, 0}, {10, 2}, {20, 4}}},
        {"the second corner sharper", {{0, 0}, {10, 0}, {10, 2}, {20, 0}}, 2, 0, {{0, 0}, {10, 0}, {20, 0}}},
        {"pen 1", {{0, 0}, {10, 0}, {10, 2}, {20, 2}}, 1, 1, {{0, 0}, {10, 0}, {10, 2}, {20, 2}}},
        {"three points", {{0, 0}, {10, 0}, {10, 2}}, 2, 1, {{0, 0}, {10, 0}, {10, 2}}},
        {"offset above the error", {{0, 0}, {10, 0}, {10, 4}, {20, 4}}, 2, 1, {{0, 0}, {10, 0}, {10, 4}, {20, 4}}},
        {"both turns the same way", {{0, 0}, {10, 0}, {10, 2}, {0, 2}}, 2, 1, {{0, 0}, {10, 0}, {10, 2}, {0, 2}}},
        {"turns below the minimum angle", {{0, 0}, {10, 0}, {12, 2}, {22, 2}}, 2, 1,
         {{0, 0}, {10, 0}, {12, 2}, {22, 2}}},
        // The first step goes whole; the second then turns 84 and -90 and loses its sharper corner.
        {"two steps in a row", {{0, 0}, {10, 0}, {10, 2}, {20, 2}, {20, 4}, {30, 4}}, 2, 1,
         {{0, 0}, {20, 2}, {30, 4}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put(r.in, r.sp, 0);
        theEngine.m_paging_mode = 1;
        EXPECT_EQ(theEngine.del_z_nodes(40, 70, 180, 3, r.del_two), 0);
        EXPECT_EQ(theEngine.m_paging_mode, 0);
        EXPECT_EQ(xy_pairs(points_of(0)), r.after);
    }
}

TEST_F(CleanupOps, ZNodeTest) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, 2}, {20, 2}}, 2);
    int drop = -1;
    EXPECT_EQ(pl.is_z_node(1, &drop, 40, 70, 180, 3), 1);
    EXPECT_EQ(drop, 1);
    EXPECT_EQ(pl.is_z_node(1, &drop, 1.5, 70, 180, 3), 0);  // middle segment longer than max_len
    EXPECT_EQ(pl.is_z_node(0, &drop, 40, 70, 180, 3), 0);
    EXPECT_EQ(pl.is_z_node(2, &drop, 40, 70, 180, 3), 0);
}

TEST_F(CleanupOps, SmallSpikes) {
    using XY = std::vector<std::pair<double, double>>;
    struct Row {
        const char* what;
        Pts in;
        int sp;
        XY after;
    } rows[] = {
        {"spike in a straight run", {{0, 0}, {10, 0}, {11, 2}, {12, 0}, {22, 0}}, 2,
         {{0, 0}, {10, 0}, {12, 0}, {22, 0}}},
        {"pen 1", {{0, 0}, {10, 0}, {11, 2}, {12, 0}, {22, 0}}, 1, {{0, 0}, {10, 0}, {11, 2}, {12, 0}, {22, 0}}},
        {"four points", {{0, 0}, {10, 0}, {11, 2}, {12, 0}}, 2, {{0, 0}, {10, 0}, {11, 2}, {12, 0}}},
        {"spike on the first segment", {{0, 0}, {1, 2}, {2, 0}, {12, 0}, {22, 0}}, 2,
         {{0, 0}, {1, 2}, {2, 0}, {12, 0}, {22, 0}}},
        {"spike on the last segment", {{0, 0}, {10, 0}, {20, 0}, {21, 2}, {22, 0}}, 2,
         {{0, 0}, {10, 0}, {20, 0}, {21, 2}, {22, 0}}},
        {"higher than the error", {{0, 0}, {10, 0}, {11, 5}, {12, 0}, {22, 0}}, 2,
         {{0, 0}, {10, 0}, {11, 5}, {12, 0}, {22, 0}}},
        {"apex too wide", {{0, 0}, {10, 0}, {15, 1}, {20, 0}, {30, 0}}, 2, {{0, 0}, {10, 0}, {15, 1}, {20, 0}, {30, 0}}},
        // The chord would meet the next segment at 37 degrees, above the 30 allowed.
        {"foot kinks too much", {{0, 0}, {10, 0}, {11, 2}, {12, 1}, {22, 21}}, 2,
         {{0, 0}, {10, 0}, {11, 2}, {12, 1}, {22, 21}}},
        {"two spikes", {{0, 0}, {10, 0}, {11, 2}, {12, 0}, {20, 0}, {21, -2}, {22, 0}, {30, 0}}, 2,
         {{0, 0}, {10, 0}, {12, 0}, {20, 0}, {22, 0}, {30, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put(r.in, r.sp, 0);
        EXPECT_EQ(theEngine.del_sharp_corner(3, 120, 30), 0);
        EXPECT_EQ(xy_pairs(points_of(0)), r.after);
    }
}

TEST_F(CleanupOps, DeleteSelected) {
    put_piece({square_cleanup(0, 0, 10, 10), {{2, 2}, {3, 3}}, {{4, 4}, {5, 5}}}, {2}, 0);
    put({{20, 0}, {30, 0}}, 2, 3, 1);
    theEngine.m_pieces[0]->outer_first = 1;
    theEngine.m_pieces[0]->at(1).selected = 1;
    theEngine.m_remarks.resize(3);
    theEngine.m_remarks[1].selected = 1;
    theEngine.m_remarks[1].text = "gone";
    theEngine.m_compensated = theEngine.m_pen_offset_done = 1;
    EXPECT_EQ(theEngine.delete_selected(), 0);
    EXPECT_EQ(tags(), (TagGroups{{0, 2}}));
    EXPECT_EQ(theEngine.m_pieces[0]->outer_first, 1);
    ASSERT_EQ(theEngine.m_remarks.size(), 2u);
    EXPECT_EQ(theEngine.m_remarks[0].text + theEngine.m_remarks[1].text, "");
    EXPECT_EQ(theEngine.m_compensated, 1);
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(tags(), (TagGroups{{0, 1, 2}, {3}}));
    EXPECT_EQ(theEngine.m_remarks.size(), 3u);

    // Nothing left: the once-per-drawing flags and the auxiliary pieces go too.
    theEngine.m_aux_pieces.push_back(std::make_unique<Cpiece>());
    theEngine.select_all();
    theEngine.delete_selected();
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_EQ(theEngine.m_compensated + theEngine.m_pen_offset_done, 0);
    EXPECT_TRUE(theEngine.m_aux_pieces.empty());
}

TEST_F(CleanupOps, OuterFrame) {
    struct Row {
        const char* what;
        Pts frame;
        bool removed;
    } rows[] = {
        {"frame round the sheet", square_cleanup(0, 0, 1200, 1000), true},
        {"frame with a point in the middle of a side",
         {{0, 0}, {600, 0}, {1200, 0}, {1200, 1000}, {0, 1000}, {0, 0}}, true},
        {"lower than 900", square_cleanup(0, 0, 1200, 850), false},
        {"100 narrower than the drawing", square_cleanup(0, 0, 1099, 1000), false},
        {"open", {{0, 0}, {1200, 0}, {1200, 1000}, {0, 1000}, {0, 10}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put({{10, 10}, {1200, 20}}, 2, 0);
        put(r.frame, 2, 1);
        theEngine.m_compensated = 1;
        EXPECT_EQ(theEngine.del_outer_frame(), 0);
        EXPECT_EQ(tags(), (r.removed ? TagGroups{{0}} : TagGroups{{0}, {1}}));
    }
    // The frame alone: the drawing ends empty and the compensation flag is cleared.
    theEngine.new_document(nullptr);
    put(square_cleanup(0, 0, 1200, 1000), 2, 0);
    theEngine.m_compensated = 1;
    theEngine.del_outer_frame();
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_EQ(theEngine.m_compensated, 0);
}

TEST_F(CleanupOps, SameShapeShifted) {
    Cpline a = make_pline({{0, 0}, {10, 0}, {10, 5}});
    struct Row {
        const char* what;
        Cpline b;
        int refuse, result;
    } rows[] = {
        {"moved copy", make_pline({{100, 50}, {110, 50}, {110, 55}}), 0, 1},
        {"within the near distance", make_pline({{100, 50}, {110.15, 50}, {110, 54.85}}), 0, 1},
        {"one vertex off", make_pline({{100, 50}, {110.3, 50}, {110, 55}}), 0, 0},
        {"refused", make_pline({{100, 50}, {110, 50}, {110, 55}}), 1, 0},
        {"another point count", make_pline({{100, 50}, {110, 50}}), 0, 0},
        {"no number", make_pline({{100, 50}, {110, kNanCleanup}, {110, 55}}), 0, 0},
        {"infinite", make_pline({{kInfCleanup, 50}, {110, 50}, {110, 55}}), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(theEngine.same_shape_shifted(a, r.b, r.refuse), r.result);
    }
    EXPECT_EQ(theEngine.same_shape_shifted(Cpline(), Cpline(), 0), 0);
}

namespace {

struct CleanupOp {
    const char* name;
    std::function<int()> run;
};

std::vector<CleanupOp> all_ops_cleanup() {
    Cengine& e = theEngine;
    return {
        {"del_repeat_plines", [&e] { return e.del_repeat_plines(0.2, 0, 1, 8); }},
        {"del_overlap", [&e] { return e.del_overlap(0.2, 0); }},
        {"del_same_span", [&e] { return e.del_same_span(0.2); }},
        {"del_z_nodes", [&e] { return e.del_z_nodes(40, 70, 180, 3, 1); }},
        {"del_sharp_corner", [&e] { return e.del_sharp_corner(3, 120, 30); }},
        {"delete_selected", [&e] { return e.delete_selected(); }},
        {"del_outer_frame", [&e] { return e.del_outer_frame(); }},
    };
}

}  // namespace

// An empty drawing, and a drawing whose only polylines hold a coordinate that is no number:
// every operation does nothing, opens no edit and leaves the undo ring as it was.
TEST_F(CleanupOps, NothingToDoLeavesTheDocumentAndTheRing) {
    struct Case {
        const char* name;
        std::vector<Pts> plines;
    } cases[] = {
        {"empty", {}},
        // Each would be a Z step, a spike, a repeat, an overlap and a frame but for the bad number.
        {"nan", {{{0, 0}, {10, 0}, {10, 2}, {11, 4}, {12, 2}, {20, 2}, {30, kNanCleanup}},
                 {{0, 0}, {10, 0}, {10, 2}, {11, 4}, {12, 2}, {20, 2}, {30, kNanCleanup}},
                 {{0, 0}, {1200, 0}, {1200, 1000}, {kNanCleanup, 1000}, {0, 0}}}},
        {"infinite", {{{0, 0}, {10, 0}, {10, 2}, {11, 4}, {12, 2}, {20, 2}, {kInfCleanup, 2}},
                      {{0, 0}, {10, 0}, {10, 2}, {11, 4}, {12, 2}, {20, 2}, {kInfCleanup, 2}},
                      {{0, 0}, {1200, 0}, {1200, 1000}, {0, -kInfCleanup}, {0, 0}}}},
    };
    for (const Case& c : cases) {
        for (const CleanupOp& op : all_ops_cleanup()) {
            SCOPED_TRACE(testing::Message() << c.name << " " << op.name);
            theEngine.new_document(nullptr);
            for (const Pts& pts : c.plines) put(pts, 2, 0);
            theEngine.update_extents(1);  // the operations measure the drawing first
            std::string before = document_json(theEngine);
            int undo_count = theEngine.m_undo_count;
            EXPECT_EQ(op.run(), 0);
            EXPECT_EQ(document_json(theEngine), before);
            EXPECT_EQ(theEngine.m_pending_edit, 0);
            EXPECT_EQ(theEngine.m_undo_count, undo_count);
        }
    }
}

// Among usable polylines a non-finite one is never a candidate: it is neither removed as a
// repeat of its twin nor cut where it lies on another line.
TEST_F(CleanupOps, NonFinitePolylineIsPassedOver) {
    for (const CleanupOp& op : all_ops_cleanup()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        put({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 2, 0);
        put({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {kNanCleanup, 0}}, 2, 1);
        put({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, kInfCleanup}}, 2, 2);
        op.run();
        int seen = 0;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines)
                if (pl->tag > 0) {
                    ++seen;
                    EXPECT_EQ(pl->count(), 5);
                }
        EXPECT_EQ(seen, 2);
    }
}

// Zero-length segments and polylines whose points all coincide finish and keep what the loops
// give: coincident copies are shorter than the minimum length, so no repeat.
TEST_F(CleanupOps, CoincidentPointsFinish) {
    for (const CleanupOp& op : all_ops_cleanup()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        put({{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, 2, 0);
        put({{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, 2, 1);
        put({{0, 0}, {10, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 0}}, 2, 2);
        put(square_cleanup(0, 0, 0, 0), 2, 3);
        EXPECT_EQ(op.run(), 0);
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) EXPECT_TRUE(pl->all_finite());
    }
}

// A figure eight: a closed outline crossing itself.
TEST_F(CleanupOps, FigureEightFinishes) {
    for (const CleanupOp& op : all_ops_cleanup()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        put({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 2, 0);
        put({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 2, 1);
        EXPECT_EQ(op.run(), 0);
        EXPECT_GE(theEngine.piece_count(), 1);
    }
}
