// Breaking the drawing: at page lines and the work-area edge, at registration marks, at half
// width, where polylines cross or touch; separating pieces; and the same operations on input
// they cannot work with (an empty drawing, coordinates that are no numbers, a pitch of nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "non_finite.h"
#include "platform/text.h"
#include "tagged_groups.h"

namespace {

using tagged::Pts;

class BreakOps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_page_len_setting = 0;
        e.m_origin_x = 0;
        e.m_beams = 0;
        e.m_inner_number_mode = 0;
        e.m_mark_mode = 0;
        e.m_head_distance = 400;
        e.m_break_long_len = 450;
    }
};

using tagged::put;
using tagged::put_piece;

Pts square_pts(double x, double y, double w) { return {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}, {x, y}}; }

// The x spans of the polylines of pen sp, left to right (each piece holds one after a break).
std::vector<std::pair<double, double>> spans(int sp) {
    std::vector<std::pair<double, double>> v;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines)
            if (pl->sp == sp) {
                pl->calc_box(1);
                v.emplace_back(pl->min_x, pl->max_x);
            }
    std::sort(v.begin(), v.end());
    return v;
}

// Where the polylines of pen sp were cut: the middles of the gaps between their spans.
std::vector<double> cuts(int sp) {
    auto s = spans(sp);
    std::vector<double> v;
    for (size_t i = 1; i < s.size(); ++i) v.push_back((s[i - 1].second + s[i].first) / 2);
    return v;
}

void expect_cuts(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

int polylines() {
    int n = 0;
    for (const auto& p : theEngine.m_pieces) n += p->count();
    return n;
}

}  // namespace

// The page-line pitch and where lines break under "break long" (type 0) and "break at
// workrect" (type 1): single beam 2390 (page lines) or 2389 (one millimetre before each),
// dual beam 1195 unless the page window is shorter.
TEST_F(BreakOps, PitchTable) {
    struct Case {
        const char* name;
        int beams, number_mode, type;
        double page_len, origin, x0, x1;
        std::vector<double> want;
    } cases[] = {
        {"single, break long", 0, 0, 0, 0, 0, 0, 5000, {2390, 4780}},
        {"single, work edge", 0, 0, 1, 0, 0, 0, 5000, {2389, 4779}},
        // Dual beam: break long leaves lines narrower than 0.6 of the work length minus 1.
        {"dual beam", 2, 0, 0, 0, 0, 0, 5000, {1195, 2390, 3585}},
        {"dual beam 3", 3, 0, 1, 0, 0, 0, 5000, {1194, 2389, 3584, 4779}},
        {"dual beam, number mode 5 keeps the page pitch", 2, 5, 0, 0, 0, 0, 5000, {2390, 4780}},
        {"dual beam, shorter page window", 2, 0, 0, 1000, 0, 0, 5000, {990, 1980, 2970, 3960}},
        {"origin shortens the window", 0, 0, 1, 0, -1400, 0, 3000, {989, 1979, 2969}},
        // Under break long a line narrower than the page window minus 1 stays whole; under
        // break at workrect every line across a page line breaks.
        {"short line, break long", 0, 0, 0, 0, 0, 2300, 2500, {}},
        {"short line, work edge", 0, 0, 1, 0, 0, 2300, 2500, {2389}},
        // A line from 0 does not reach past the page line at 0.
        {"from the left end", 0, 0, 1, 0, 0, 0, 2000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_beams = c.beams;
        theEngine.m_inner_number_mode = c.number_mode;
        theEngine.m_page_len_setting = c.page_len;
        theEngine.m_origin_x = c.origin;
        put({{c.x0, 10}, {c.x1, 10}}, 1);
        theEngine.m_page_count = 4;
        EXPECT_EQ(theEngine.break_long(c.type), 0);
        expect_cuts(cuts(1), c.want, 0.01);
        EXPECT_EQ(theEngine.piece_count(), static_cast<int>(c.want.size()) + 1);
        EXPECT_EQ(theEngine.m_page_count, 0);  // the page state is reset
        EXPECT_EQ(theEngine.m_now_page, -1);
    }
}

// A pitch below one millimetre has no page lines to break at: 1, nothing broken, no edit.
TEST_F(BreakOps, PitchBelowOneBreaksNothing) {
    struct Case {
        const char* name;
        int beams;
        double origin;
        int work;
    } cases[] = {
        {"origin leaves a window of 5", 0, -2395, 2400},
        {"origin leaves a window of 10.5", 0, -2389.5, 2400},
        {"no work length", 0, 0, 0},
        {"dual beam with a work length of 11", 2, 0, 11},
    };
    for (const Case& c : cases)
        for (int type : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << " type " << type);
            theEngine.new_document(nullptr);
            theEngine.m_beams = c.beams;
            theEngine.m_origin_x = c.origin;
            theEngine.m_work_x = c.work;
            put({{-5000, 10}, {5000, 10}}, 1);
            put(square_pts(700, 0, 5), 7);
            std::string before = document_json(theEngine);
            theEngine.m_page_count = 4;
            EXPECT_EQ(theEngine.break_long(type), 1);
            EXPECT_EQ(document_json(theEngine), before);
            EXPECT_EQ(theEngine.m_pending_edit, 0);
            EXPECT_EQ(theEngine.m_page_count, 4);
        }
}

// Marks: two pen-7 marks whose left edges are 3 apart give one position, 499; a mark within
// 100 of the drawing's left end and one within 60 of its right end are ignored; the marks
// themselves are never broken.
TEST_F(BreakOps, BreakAtMarks) {
    put({{0, 10}, {3000, 10}}, 1);
    put(square_pts(503, 50, 5), 7);
    put(square_pts(500, 30, 5), 7);
    put(square_pts(1500, 30, 5), 7);
    put(square_pts(50, 30, 5), 7);    // position 49: too near the left end
    put(square_pts(2945, 30, 5), 7);  // position 2944: too near the right end
    EXPECT_EQ(theEngine.break_long(2), 0);
    expect_cuts(cuts(1), {499, 1499}, 0.01);
    EXPECT_EQ(spans(7).size(), 5u);
    for (const auto& p : theEngine.m_pieces)
        if (p->at(0).sp == 7) {
            EXPECT_EQ(p->at(0).count(), 5);
        }
}

// A mark wider than 25 stops the operation with the message in the operator's language;
// nothing is broken and the page state is kept.
TEST_F(BreakOps, MarkTooWide) {
    struct Case {
        int language;
        const char* text;
    } cases[] = {{2, "mark error"}, {0, "mark标记点太大,"}, {1, "mark标记点太大,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        theEngine.m_language = c.language;
        put({{0, 10}, {3000, 10}}, 1);
        put(square_pts(500, 30, 5), 7);
        put({{1500, 30}, {1526, 30}}, 7);  // 26 wide
        std::string before = document_json(theEngine);
        theEngine.m_page_count = 4;
        EXPECT_EQ(theEngine.break_long(2), 1);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.text);
        EXPECT_EQ(document_json(theEngine), before);
        EXPECT_EQ(theEngine.m_page_count, 4);
    }
    // 25 wide is still a mark.
    theEngine.new_document(nullptr);
    put({{0, 10}, {3000, 10}}, 1);
    put({{1500, 30}, {1525, 30}}, 7);
    EXPECT_EQ(theEngine.break_long(2), 0);
    expect_cuts(cuts(1), {1499}, 0.01);
}

// More than a thousand distinct mark positions are all kept and all break.
TEST_F(BreakOps, ThousandAndOneMarks) {
    put({{0, 10}, {9000, 10}}, 1);
    std::vector<double> want;
    for (int i = 0; i < 1001; ++i) {
        put(square_pts(200 + 8 * i, 30, 2), 7);
        want.push_back(199 + 8 * i);
    }
    EXPECT_EQ(theEngine.break_long(2), 0);
    expect_cuts(cuts(1), want, 0.01);
}

// The half break cuts at 54 % of the width and repeats on each part until no part is as
// wide as the page window minus 1; a dual-beam machine cuts each polyline at its own 54 %.
TEST_F(BreakOps, HalfBreakRepeatsOnTheParts) {
    struct Case {
        const char* name;
        int beams, number_mode;
        double length;
        std::vector<double> want;
        int pieces;
    } cases[] = {
        {"single beam, 3000", 0, 0, 3000, {1620}, 2},
        // 6000 breaks at 3240; both parts are still 2399 or wider and break again.
        {"single beam, 6000", 0, 0, 6000, {1749.6, 3240, 4730.4}, 4},
        {"single beam, narrower than the window", 0, 0, 2390, {}, 1},
        // Dual beam: parts wider than 1.6 head distances (640) break again.
        {"dual beam, 2000", 2, 0, 2000, {583.2, 1080, 1576.8}, 4},
        {"dual beam, 1000", 2, 0, 1000, {540}, 2},
        // Number mode 5 on a dual-beam machine keeps the parts in one piece.
        {"dual beam, number mode 5", 2, 5, 2000, {583.2, 1080, 1576.8}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_beams = c.beams;
        theEngine.m_inner_number_mode = c.number_mode;
        put({{0, 10}, {c.length, 10}}, 1);
        EXPECT_EQ(theEngine.break_long(3), 0);
        expect_cuts(cuts(1), c.want, 0.2);
        EXPECT_EQ(theEngine.piece_count(), c.pieces);
    }
}

// Separating one piece: the polylines 2, 1, 0 stand as pieces in that order, so they are cut
// as before; a piece of one polyline and an index outside the list are refused.
TEST_F(BreakOps, SplitPiece) {
    put({{0, 0}, {1, 0}}, 1, 100);
    put_piece({{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, {{0, 2}, {1, 2}}}, {1}, 0);
    theEngine.m_pieces[1]->outer_first = 1;
    EXPECT_EQ(theEngine.split_piece(1), 0);
    std::vector<int> order;
    for (const auto& p : theEngine.m_pieces) {
        ASSERT_EQ(p->count(), 1);
        order.push_back(p->at(0).tag);
        EXPECT_EQ(p->outer_first, 0);
    }
    EXPECT_EQ(order, (std::vector<int>{100, 2, 1, 0}));
    std::string before = document_json(theEngine);
    for (int index : {0, -1, 4, 99}) EXPECT_EQ(theEngine.split_piece(index), 1) << index;
    EXPECT_EQ(document_json(theEngine), before);
}

// Crossings: two lines in different pieces break into four, each ending at the crossing; with
// insert point the selected pieces are whole again with the crossing as a new vertex.
TEST_F(BreakOps, Crossings) {
    for (int insert_point : {0, 1}) {
        SCOPED_TRACE(insert_point);
        theEngine.new_document(nullptr);
        put({{0, 0}, {10, 10}}, 1, 0, 1);
        put({{0, 10}, {10, 0}}, 1, 1, 1);
        EXPECT_EQ(theEngine.break_at_cross(insert_point, 0), 0);
        ASSERT_EQ(theEngine.piece_count(), 2);
        if (insert_point == 0) {
            EXPECT_EQ(polylines(), 4);
            for (const auto& p : theEngine.m_pieces) {
                ASSERT_EQ(p->count(), 2);
                // The earlier part is cut first: it stands after the later one.
                EXPECT_NEAR(p->at(1).points.back().x, 5, 1e-9);
                EXPECT_NEAR(p->at(0).points.front().x, 5, 1e-9);
                EXPECT_NEAR(p->at(0).points.front().y, 5, 1e-9);
            }
        } else {
            for (const auto& p : theEngine.m_pieces) {
                ASSERT_EQ(p->count(), 1);
                ASSERT_EQ(p->at(0).count(), 3);
                EXPECT_NEAR(p->at(0).points[1].x, 5, 1e-9);
                EXPECT_NEAR(p->at(0).points[1].y, 5, 1e-9);
            }
            EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[0].y, 0);
        }
    }
    // Insert point joins only fully selected pieces; only_selected breaks only against them.
    theEngine.new_document(nullptr);
    put({{0, 0}, {10, 10}}, 1, 0, 1);
    put({{0, 10}, {10, 0}}, 1, 1, 0);
    put({{0, 5}, {10, 5}}, 1, 2, 1);
    theEngine.break_at_cross(1, 1);
    // Piece 0 broke at both lines but is whole again; the unselected line was never broken,
    // nor was the third against it.
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 3);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count(), 2);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[2]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[2]->at(0).count(), 3);
}

// A T is broken on its bar at the foot of the stem; the stem, which merely ends there, is
// not. Three lines through one point each break once and the walk finishes.
TEST_F(BreakOps, TAndThreeLinesThroughAPoint) {
    struct Case {
        const char* name;
        std::vector<Pts> lines;
        std::vector<int> parts;  // polylines per piece afterwards
    } cases[] = {
        {"T", {{{0, 0}, {20, 0}}, {{10, 0}, {10, 10}}}, {2, 1}},
        {"T on a vertex", {{{0, 0}, {10, 0}, {20, 0}}, {{10, 0}, {10, 10}}}, {2, 1}},
        {"three through one point", {{{0, 5}, {10, 5}}, {{5, 0}, {5, 10}}, {{0, 0}, {10, 10}}}, {2, 2, 2}},
        {"L corners touching", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, {1, 1}},
        // A V whose corner lies on the bar's vertex: each breaks at the other's vertex, without
        // a segment of no length at any new end.
        {"corner on a vertex", {{{0, 0}, {10, 0}, {20, 0}}, {{0, 10}, {10, 0}, {20, 10}}}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        for (const Pts& l : c.lines) put(l, 1);
        EXPECT_EQ(theEngine.break_at_cross(0, 0), 0);
        std::vector<int> parts;
        for (const auto& p : theEngine.m_pieces) {
            parts.push_back(p->count());
            for (const auto& pl : p->plines) {
                EXPECT_GE(pl->length(), 4.99);
                for (int k = 1; k < pl->count(); ++k)
                    EXPECT_GT(pl->points[k].dist(pl->points[k - 1].x, pl->points[k - 1].y), 1e-6) << k;
            }
        }
        EXPECT_EQ(parts, c.parts);
    }
    // The walk over one piece answers 1 while it breaks and 0 when nothing more can break.
    theEngine.new_document(nullptr);
    put({{0, 0}, {20, 0}}, 1);
    put({{10, -5}, {10, 5}}, 1);
    EXPECT_EQ(theEngine.break_piece_at_cross(0, 0), 1);
    EXPECT_EQ(theEngine.break_piece_at_cross(0, 0), 0);
    EXPECT_EQ(theEngine.break_piece_at_cross(5, 0), 1);  // no such piece
}

// The whole-drawing walks of the per-piece breaks, from the last piece to the first; empty
// pieces are passed over.
TEST_F(BreakOps, PerPieceBreaks) {
    put({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 0, 1);
    put({{20, 0}, {30, 0}, {30, 10}}, 1, 1, 0);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>());
    EXPECT_EQ(theEngine.break_at_vertex(1), 0);
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 3);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
    EXPECT_EQ(theEngine.break_at_vertex(0), 0);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 2);
    EXPECT_EQ(theEngine.break_outward(), 0);
    EXPECT_EQ(theEngine.break_at_up(0, 0, 0), 0);
    EXPECT_EQ(polylines(), 5);
}

namespace {

struct Op {
    const char* name;
    std::function<int()> run;
    int nothing;     // the answer when nothing is done
    bool page_lines;  // measures the drawing's extents: 1 when they are no numbers
};

std::vector<Op> all_break_ops() {
    Cengine& e = theEngine;
    return {
        {"break long", [&e] { return e.break_long(0); }, 0, true},
        {"break at workrect", [&e] { return e.break_long(1); }, 0, true},
        {"break at marks", [&e] { return e.break_long(2); }, 0, true},
        {"half break", [&e] { return e.break_long(3); }, 0, true},
        {"break at cross", [&e] { return e.break_at_cross(0, 0); }, 0, false},
        {"break at cross, insert point", [&e] { return e.break_at_cross(1, 0); }, 0, false},
        {"break at up", [&e] { return e.break_at_up(0, 0, 0); }, 0, false},
        {"break outward", [&e] { return e.break_outward(); }, 0, false},
        {"break at vertex", [&e] { return e.break_at_vertex(0); }, 0, false},
        {"separate", [&e] { return e.break_at_pen_up(0); }, 0, false},
    };
}

}  // namespace

// An empty drawing: every operation does nothing and opens no edit.
TEST_F(BreakOps, EmptyDrawing) {
    for (const Op& op : all_break_ops()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        std::string before = document_json(theEngine);
        int undo_count = theEngine.m_undo_count;
        EXPECT_EQ(op.run(), op.nothing);
        EXPECT_EQ(document_json(theEngine), before);
        EXPECT_EQ(theEngine.m_pending_edit, 0);
        EXPECT_EQ(theEngine.m_undo_count, undo_count);
    }
    EXPECT_EQ(theEngine.split_piece(0), 1);
    EXPECT_EQ(theEngine.break_piece_at_cross(0, 0), 1);
}

// A polyline holding a coordinate that is no number is passed over by every operation: never
// broken, never a mark, never a line that breaks another. An infinite one makes the extents
// infinite: the page-line breaks answer 1 and change nothing.
TEST_F(BreakOps, NonFiniteCoordinates) {
    struct Case {
        const char* name;
        Pts bad;
        int extents_finite;
    } cases[] = {
        {"nan", {{0, 5}, {5000, 5}, {kNaN, 6}}, 1},
        {"nan mark", {{1000, 30}, {1003, 30}, {kNaN, 30}}, 1},
        {"infinite", {{0, 5}, {5000, 5}, {kInf, 6}}, 0},
        {"minus infinite", {{-kInf, 5}, {5000, 5}}, 0},
    };
    for (const Case& c : cases)
        for (const Op& op : all_break_ops()) {
            SCOPED_TRACE(testing::Message() << c.name << " " << op.name);
            theEngine.new_document(nullptr);
            put(c.bad, c.name == std::string("nan mark") ? 7 : 1, 1);
            put({{2000, 0}, {2000, 10}, {2600, 10}}, 2, 2);  // crosses the bad line
            Cpline copy = theEngine.m_pieces[0]->at(0);
            int got = op.run();
            EXPECT_EQ(got, !c.extents_finite && op.page_lines ? 1 : op.nothing);
            int found = 0;
            for (const auto& p : theEngine.m_pieces)
                for (const auto& pl : p->plines)
                    if (pl->tag == 1) {
                        ++found;
                        ASSERT_EQ(pl->count(), copy.count());
                        for (int i = 0; i < copy.count(); ++i) {
                            const Cpt &a = pl->points[i], &b = copy.points[i];
                            EXPECT_TRUE((a.x == b.x || (std::isnan(a.x) && std::isnan(b.x))) && a.y == b.y) << i;
                        }
                    }
            EXPECT_EQ(found, 1);
        }
}

// Page lines that would cut the drawing into far more polylines than it holds: one segment
// across two million pages, or a thousand across three hundred each. The break says so and
// leaves the drawing as it was; a segment across a thousand pages is still cut at each line.
TEST_F(BreakOps, TooManyPageLineCuts) {
    const double page = 2390;  // the page of 2400 less the 10 the break keeps back
    // teeth: short steps along y before the long segment, so the path's box spans the pages
    // once for each of them while the path travels across them once.
    struct Case {
        const char* name;
        int segments;
        double pages;
        int teeth;
        bool refused;
    } cases[] = {
        {"one across two million pages", 1, 2e6, 0, true},
        {"a thousand across three hundred pages", 1000, 300, 0, true},
        {"one across a thousand pages", 1, 1000, 0, false},
        {"one across a thousand pages after forty steps along y", 1, 1000, 40, false},
        {"one across forty thousand pages after forty steps along y", 1, 40000, 40, true},
    };
    for (const Case& c : cases)
        for (int type : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << " type " << type);
            theEngine.new_document(nullptr);
            sink.shown.clear();
            for (int k = 0; k < c.segments; ++k) {
                std::vector<Cpt> path;
                for (int t = 0; t <= c.teeth; ++t) path.push_back(Cpt(5, 10.0 + k + t * 0.5));
                path.push_back(Cpt(c.pages * page + 5, path.back().y));
                put(path, 1);
            }
            const std::string before = document_json(theEngine);
            EXPECT_EQ(theEngine.break_long(type), c.refused ? 1 : 0);
            EXPECT_EQ(sink.saw("too many page lines cross the drawing: it is not broken at them"), c.refused);
            if (c.refused) EXPECT_EQ(document_json(theEngine), before);
            else EXPECT_GE(theEngine.count_plines(0), c.pages);
        }
}

// What lies wholly where nothing is ever sent (beyond the work area across the pages, or before
// the origin) is dropped before the page lines cut it, and the side is named as the send names
// it when nothing left passes it; a path keeps its runs of segments within reach, a closed one
// its run across its start as one path; an arc whose ends lie beyond but whose bulge reaches
// back stays. Paths within reach stay to the bit.
TEST_F(BreakOps, WhatLiesBeyondThePagesIsDropped) {
    const Pts inside = square_pts(100, 100, 500);
    struct Case {
        const char* name;
        int along_y;
        std::vector<Pts> put;
        std::vector<Pts> left;
        const char* named;
    } cases[] = {
        {"within reach", 0, {inside}, {inside}, nullptr},
        {"above the work area", 0, {inside, square_pts(100, 2000, 500)}, {inside}, "Y+"},
        {"below the origin", 0, {inside, square_pts(100, -800, 500)}, {inside}, "Y-"},
        {"left of the origin", 0, {inside, square_pts(-900, 100, 500)}, {inside}, "X-"},
        {"a ring running out", 0, {{{100, 100}, {200, 100}, {200, 5000}, {100, 5000}, {100, 100}}},
         {{{100, 5000}, {100, 100}, {200, 100}, {200, 5000}}}, nullptr},
        {"a path out and back", 0, {{{100, 100}, {100, 3000}, {300, 3000}, {300, 100}}},
         {{{100, 100}, {100, 3000}}, {{300, 3000}, {300, 100}}}, nullptr},
        {"pages along y", 1, {{{100, 100}, {100, 9000}}, square_pts(3000, 100, 500)}, {{{100, 100}, {100, 9000}}},
         "X+"},
        {"arcs beyond the work area", 0,
         {inside, {{100, 1600}, {500, 1600, 1.0}}, {{100, 1600}, {500, 1600, -1.0}}},
         {inside, {{100, 1600}, {500, 1600, 1.0}}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_page_along_y = c.along_y;
        sink.shown.clear();
        for (size_t i = 0; i < c.put.size(); ++i) put(c.put[i], 1, static_cast<int>(i));
        EXPECT_EQ(theEngine.break_long(0), 0);
        auto text = [](const Pts& pts) {
            std::string t;
            for (const Cpt& v : pts) t += vorn::c_format("%g,%g,%g ", v.x, v.y, v.bulge);
            return t;
        };
        std::vector<std::string> left, want;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) left.push_back(text(pl->points));
        for (const Pts& pts : c.left) want.push_back(text(pts));
        std::sort(left.begin(), left.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
        for (const char* side : {"Y+", "Y-", "X+", "X-"})
            EXPECT_EQ(sink.saw(std::string(" out of range ") + side + ": the part outside will not be sent"),
                      c.named && side == std::string(c.named))
                << side;
    }
}
