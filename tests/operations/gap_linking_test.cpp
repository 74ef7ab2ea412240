// Gap linking between pieces and its catalogue runs, closing, the collinear merge, make piece,
// pen-up moves turned into cuts and gaps cut into a segment; and the same operations on input
// they cannot work with (an empty drawing, numbers that are no numbers, coincident points).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "non_finite.h"

namespace {

using Pts = std::vector<Cpt>;
constexpr double kPiRadLinking = 3.1415926535898;

// Polylines are stored raw (no edit) so a test sees only what the operation opens.
void put_piece_linking(std::vector<Pts> plines, int sp = 1) {
    auto pc = std::make_unique<Cpiece>();
    int tag = 0;
    for (Pts& pts : plines) {
        auto pl = std::make_unique<Cpline>();
        pl->points = pts;
        pl->sp = sp;
        pl->tag = tag++;
        pl->calc_box(1);
        pc->plines.push_back(std::move(pl));
    }
    theEngine.m_pieces.push_back(std::move(pc));
}

void put_linking(Pts pts, int sp = 1) { put_piece_linking({pts}, sp); }

// The drawing as text: pieces split by " / ", polylines by " | ", points to 0.001.
std::string shape() {
    std::string s;
    char buf[64];
    for (const auto& p : theEngine.m_pieces) {
        if (!s.empty()) s += " / ";
        for (size_t k = 0; k < p->plines.size(); ++k) {
            if (k) s += " | ";
            const Pts& pts = p->plines[k]->points;
            for (size_t i = 0; i < pts.size(); ++i) {
                std::snprintf(buf, sizeof buf, "%s%g,%g", i ? " " : "", std::round(pts[i].x * 1000) / 1000 + 0.0,
                              std::round(pts[i].y * 1000) / 1000 + 0.0);
                s += buf;
            }
        }
    }
    return s;
}

Pts square_linking(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

// A stroke from p leaving at `deg` degrees, 5 long.
Pts stroke(double x, double y, double deg) {
    double r = deg * kPiRadLinking / 180;
    return {{x, y}, {x + 5 * std::cos(r), y + 5 * std::sin(r)}};
}

class GapLinking : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_link_gap = 2.0;
        theEngine.m_link_angle = 20;
        theEngine.m_merge_angle = 180;
        theEngine.m_penup_link_gap = 20;
        theEngine.m_cut_gap_pos = 8;
        theEngine.m_hit_near_end = 0;
        theEngine.m_pick_piece = theEngine.m_pick_pline = theEngine.m_pick_point = -1;
    }
};

}  // namespace

// Candidates are met in list order; a later one replaces the choice only when it turns less and
// is nearer, or lies within 0.03. M ends at (10, 0) heading along x; each candidate starts `gap`
// further on and leaves at `deg`.
TEST_F(GapLinking, ChoiceRule) {
    struct Cand {
        double gap, deg;
    };
    struct Row {
        const char* what;
        std::vector<Cand> cands;
        int winner;  // index into cands
    } rows[] = {
        {"first 0.5 away turning 10 beats a later 0.02 away turning 20", {{0.5, 10}, {0.02, 20}}, 0},
        {"the same two the other way round: the first again", {{0.02, 20}, {0.5, 10}}, 0},
        {"a later one nearer and turning less wins", {{0.5, 20}, {0.1, 10}}, 1},
        {"a later one within 0.03 wins on the turn alone", {{0.01, 20}, {0.025, 5}}, 1},
        {"a later one farther away loses though it turns less", {{0.1, 20}, {0.5, 5}}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_linking({{0, 0}, {10, 0}});
        for (const Cand& c : r.cands) put_linking(stroke(10 + c.gap, 0, c.deg));
        EXPECT_EQ(theEngine.link_gaps(0, 2.0, 0, kPiRadLinking, 0), 0);
        ASSERT_EQ(theEngine.piece_count(), static_cast<int>(r.cands.size()));
        const Pts& m = theEngine.m_pieces[0]->at(0).points;
        ASSERT_EQ(m.size(), 4u);  // a gap of 2 is no single point: the gap becomes a segment
        EXPECT_NEAR(m[2].x, 10 + r.cands[r.winner].gap, 1e-9);
    }
}

// The three end cases, which polyline is reversed, and the other polylines of the absorbed
// piece following it in reverse order right after M.
TEST_F(GapLinking, EndCasesAndFollowers) {
    struct Row {
        const char* what;
        int type;
        Pts other;
        std::string after;
    } rows[] = {
        {"end to start", 0, {{10, 0}, {20, 0}}, "0,0 10,0 20,0 | 8,8 | 7,7 | 5,5"},
        {"end to end", 1, {{20, 0}, {10, 0}}, "0,0 10,0 20,0 | 8,8 | 7,7 | 5,5"},
        {"start to start", 2, {{0, 0}, {-10, 0}}, "10,0 0,0 -10,0 | 8,8 | 7,7 | 5,5"},
        {"end to start asked as end to end", 1, {{10, 0}, {20, 0}}, "0,0 10,0 | 5,5 / 10,0 20,0 | 7,7 | 8,8"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_piece_linking({{{0, 0}, {10, 0}}, {{5, 5}, {5, 6}}});
        put_piece_linking({r.other, {{7, 7}, {7, 8}}, {{8, 8}, {8, 9}}});
        theEngine.link_gaps(r.type, 0.03, 0, kPiRadLinking, 0);
        // Only the first point of each follower is shown: enough to see the order.
        std::string got;
        for (const auto& p : theEngine.m_pieces) {
            if (!got.empty()) got += " / ";
            for (int k = 0; k < p->count(); ++k) {
                if (k) got += " | ";
                const Pts& pts = p->at(k).points;
                for (size_t i = 0; i < (k == 0 ? pts.size() : 1); ++i) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%s%g,%g", i ? " " : "", pts[i].x + 0.0, pts[i].y + 0.0);
                    got += buf;
                }
            }
        }
        EXPECT_EQ(got, r.after);
    }
}

// 1050 joins the ends into one point; 1087 with the default gap of 2 adds a segment; 1088 joins
// only gaps within a quarter of the near distance of the set gap.
TEST_F(GapLinking, CatalogueRuns) {
    Cengine& e = theEngine;
    auto run_1050 = [&e] { e.link_gaps_all(0.03, kPiRadLinking, 0, 0); e.close_small_gaps(0.03); };
    auto run_1087 = [&e] {
        for (int t : {0, 1, 2, 0}) e.link_gaps(t, e.m_link_gap, 0, e.m_link_angle * kPiRadLinking / 180, 0);
        e.close_small_gaps(e.m_link_gap);
    };
    auto run_1088 = [&e] {
        double g = e.m_link_gap, n = e.m_near_dist;
        for (int t : {0, 1, 2, 0}) e.link_gaps(t, g + n / 4, g - n / 4, kPiRadLinking, 0);
        e.close_small_gaps(g);
    };
    struct Row {
        const char* what;
        std::function<void()> run;
        double gap;
        std::string after;
    } rows[] = {
        {"1050: one point", run_1050, 0.02, "0,0 10,0 30.02,0"},
        {"1050: 0.05 stays open", run_1050, 0.05, "0,0 10,0 / 10.05,0 30.05,0"},
        {"1087: a segment", run_1087, 0.02, "0,0 10,0 10.02,0 30.02,0"},
        {"1087: 1.9 joined", run_1087, 1.9, "0,0 10,0 11.9,0 31.9,0"},
        {"1087: 2.1 too far", run_1087, 2.1, "0,0 10,0 / 12.1,0 32.1,0"},
        {"1088: 2.0 joined", run_1088, 2.0, "0,0 10,0 12,0 32,0"},
        {"1088: 1.9 below the window", run_1088, 1.9, "0,0 10,0 / 11.9,0 31.9,0"},
        {"1088: 2.06 above the window", run_1088, 2.06, "0,0 10,0 / 12.06,0 32.06,0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        e.new_document(nullptr);
        put_linking({{0, 0}, {10, 0}});
        put_linking({{10 + r.gap, 0}, {30 + r.gap, 0}});
        r.run();
        EXPECT_EQ(shape(), r.after);
    }
}

// Closed polylines, one-point polylines and polylines of pen 0 never take part, neither as M
// nor as the joined one; with the turn limit, a turn too sharp is refused.
TEST_F(GapLinking, NonCandidatesAreNeverLinked) {
    struct Row {
        const char* what;
        Pts other;
        int sp;
    } rows[] = {
        {"closed", square_linking(10, 0, 20, 10), 1},
        {"one point", {{10, 0}}, 1},
        {"pen 0", {{10, 0}, {20, 0}}, 0},
        {"another pen", {{10, 0}, {20, 0}}, 2},
        {"turning back", {{10, 0}, {0, 0.5}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_linking(r.other, r.sp);
        put_linking({{0, 0}, {10, 0}});
        put_linking(r.other, r.sp);
        std::string before = document_json(theEngine);
        for (int t : {0, 1, 2}) theEngine.link_gaps(t, 0.5, 0, 20 * kPiRadLinking / 180, 0);
        EXPECT_EQ(document_json(theEngine), before);
    }
}

// Only paths longer than 8 d are closed, whatever their ends.
TEST_F(GapLinking, CloseSmallGaps) {
    struct Row {
        const char* what;
        Pts in;
        double d;
        std::string after;
    } rows[] = {
        {"long, ends 0.1 apart: the end snaps", {{0, 0}, {1, 0}, {1, 1}, {0.1, 0}}, 0.2, "0,0 1,0 1,1 0,0"},
        {"shorter than 8 d stays open", {{0, 0}, {0.5, 0}, {0.5, 0.3}, {0, 0.3}, {0, 0.1}}, 0.2,
         "0,0 0.5,0 0.5,0.3 0,0.3 0,0.1"},
        {"just over 8 d closes", {{0, 0}, {0.5, 0}, {0.5, 0.4}, {0, 0.4}, {0, 0.1}}, 0.2, "0,0 0.5,0 0.5,0.4 0,0.4 0,0"},
        {"gap of d stays open", {{0, 0}, {10, 0}, {10, 10}, {0, 0.2}}, 0.2, "0,0 10,0 10,10 0,0.2"},
        {"gap above the near distance: a point added", {{0, 0}, {10, 0}, {10, 10}, {0, 0.5}}, 1.0,
         "0,0 10,0 10,10 0,0.5 0,0"},
        {"two points stay", {{0, 0}, {0.1, 0}}, 1.0, "0,0 0.1,0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_linking(r.in);
        theEngine.close_small_gaps(r.d);
        EXPECT_EQ(shape(), r.after);
    }
}

// Two overlapping lines of one pen become one; the second is split where its segment went.
// Inner vertices of straight runs are no merge points, corners are.
TEST_F(GapLinking, MergeCollinear) {
    struct Row {
        const char* what;
        Pts h, g;
        int sp_g;
        std::string after;
    } rows[] = {
        {"overlapping lines", {{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, 1, "0,0 15,0"},
        {"overlap in the middle of the second", {{0, 0}, {10, 0}}, {{5, 5}, {5, 0}, {15, 0}, {15, 5}}, 1,
         "0,0 15,0 / 5,5 5,0 / 15,0 15,5"},
        {"running backward", {{0, 0}, {10, 0}}, {{15, 0}, {5, 0}}, 1, "0,0 15,0"},
        {"another pen", {{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, 2, "0,0 10,0 / 5,0 15,0"},
        // The inner vertex of h is passed over; the merge comes when the second line is h.
        {"a straight run is no merge point", {{0, 0}, {5, 0}, {10, 0.01}}, {{3, 0}, {7, 0}}, 1,
         "0,0 5,0 / 3,0 10,0.01"},
        {"a corner is", {{0, 0}, {5, 0}, {5, 10}}, {{3, 0}, {7, 0}}, 1, "0,0 7,0 / 5,0 5,10"},
        {"apart by more than the tolerance", {{0, 0}, {10, 0}}, {{5, 0.5}, {15, 0.5}}, 1, "0,0 10,0 / 5,0.5 15,0.5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_linking(r.h);
        put_linking(r.g, r.sp_g);
        EXPECT_EQ(theEngine.merge_collinear(0.2, 0), 0);
        EXPECT_EQ(shape(), r.after);
    }
}

// A closed outline gathers the polylines inside it; one of pen 0 gathers nothing; a figure
// eight gathers what the containment test says, lobe by lobe.
TEST_F(GapLinking, MakePiece) {
    struct Row {
        const char* what;
        Pts outline;
        int sp;
        std::string after;
    } rows[] = {
        {"outline of pen 1", square_linking(0, 0, 10, 10), 1, "0,0 10,0 10,10 0,10 0,0 | 6,6 8,6 | 2,2 4,2 / 20,20 30,20"},
        {"outline of pen 0", square_linking(0, 0, 10, 10), 0, "0,0 10,0 10,10 0,10 0,0 / 2,2 4,2 / 6,6 8,6 / 20,20 30,20"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_linking(r.outline, r.sp);
        put_linking({{2, 2}, {4, 2}});
        put_linking({{6, 6}, {8, 6}});
        put_linking({{20, 20}, {30, 20}});
        EXPECT_EQ(theEngine.make_piece(), 0);
        EXPECT_EQ(shape(), r.after);
        EXPECT_EQ(theEngine.m_pieces[0]->outer_first, r.sp != 0 ? 1 : 0);
    }

    theEngine.new_document(nullptr);
    Pts eight = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}};
    std::vector<Pts> inner = {{{1, 4}, {1, 6}}, {{9, 4}, {9, 6}}, {{5, 8}, {5, 9}}, {{4, 5}, {6, 5}}};
    put_linking(eight);
    for (const Pts& p : inner) put_linking(p);
    Cpline outline;
    outline.points = eight;
    int expected = 1;
    for (const Pts& p : inner) {
        Cpline q;
        q.points = p;
        expected += outline.contains(q);
    }
    EXPECT_EQ(theEngine.make_piece(), 0);
    EXPECT_EQ(theEngine.m_pieces[0]->count(), expected);
    EXPECT_EQ(theEngine.piece_count(), 1 + static_cast<int>(inner.size()) - (expected - 1));
}

// The end of a later polyline near the start of an earlier one runs on through it; the earlier
// one goes, the later one moves down in its place.
TEST_F(GapLinking, PenUpToPenDown) {
    struct Row {
        const char* what;
        std::vector<Pts> in;
        std::string after;
    } rows[] = {
        {"an earlier polyline removed", {{{0, 0}, {10, 0}}, {{50, 50}, {60, 50}}, {{10, 5}, {0, 5}}},
         "50,50 60,50 | 10,5 0,5 0,0 10,0"},
        {"a chain of three", {{{0, 0}, {10, 0}}, {{10, 10}, {0, 10}}, {{0, 20}, {10, 20}}},
         "0,20 10,20 10,10 0,10 0,0 10,0"},
        {"all too far", {{{0, 0}, {10, 0}}, {{100, 0}, {110, 0}}}, "0,0 10,0 | 100,0 110,0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_piece_linking(r.in);
        theEngine.m_pieces[0]->outer_first = 1;
        EXPECT_EQ(theEngine.penup_to_pendown(0), 0);
        EXPECT_EQ(shape(), r.after);
    }
    // Only fully selected pieces when asked.
    theEngine.new_document(nullptr);
    put_piece_linking({{{0, 0}, {10, 0}}, {{10, 5}, {0, 5}}});
    theEngine.penup_to_pendown(1);
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 2);
    theEngine.m_pieces[0]->select(1);
    theEngine.penup_to_pendown(1);
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 1);
}

// The cut types, and the refusals: the polyline and the vertex are checked whatever the pick
// (an index out of range changes nothing), and a closed path is never restarted at an arc's end.
TEST_F(GapLinking, GapInSegment) {
    const Pts path = {{0, 0}, {100, 0}, {100, 50}};
    const Pts box = square_linking(0, 0, 10, 10);
    Pts arc_box = box;
    arc_box[2].bulge = 0.4;
    struct Row {
        const char* what;
        Pts in;
        int pline, a, type, new_piece, near_end;
        double gap;
        int result;
        std::string after;
    } rows[] = {
        {"0: a gap 8 after the start", path, 0, 1, 0, 1, 0, 2, 0, "0,0 8,0 / 10,0 100,0 100,50"},
        {"0: a gap 8 before the vertex", path, 0, 1, 0, 1, 1, 2, 0, "0,0 90,0 / 92,0 100,0 100,50"},
        {"0: the leading part inside the piece", path, 0, 1, 0, 0, 0, 2, 0, "10,0 100,0 100,50 | 0,0 8,0"},
        {"0: no room", {{0, 0}, {10, 0}}, 0, 1, 0, 1, 0, 2, 0, "0,0 10,0"},
        {"1: split at a", path, 0, 1, 1, 1, 0, 2, 0, "0,0 98,0 / 100,0 100,50"},
        {"1: at the last vertex", path, 0, 2, 1, 1, 0, 2, 0, "0,0 100,0 100,48"},
        {"-1: split at a-1", path, 0, 2, -1, 1, 0, 2, 0, "0,0 100,0 / 100,2 100,50"},
        {"-1: at the first segment", path, 0, 1, -1, 1, 0, 2, 0, "2,0 100,0 100,50"},
        {"2: restart", box, 0, 2, 2, 1, 0, 0, 0, "10,10 0,10 0,0 10,0 10,10"},
        {"3: midpoint", path, 0, 1, 3, 1, 0, 0, 0, "0,0 50,0 100,0 100,50"},
        {"short segment removed", {{0, 0}, {3, 0}, {3, 50}}, 0, 1, 1, 1, 0, 2, 0, "3,0 3,50"},
        {"short segment, gap 0.02: kept", {{0, 0}, {0.03, 0}, {3, 50}}, 0, 1, 1, 1, 0, 0.02, 0,
         "0,0 0.03,0 3,50"},
        {"2: open path refused", path, 0, 1, 2, 1, 0, 0, 1, "0,0 100,0 100,50"},
        {"2: at an arc's end refused", arc_box, 0, 2, 2, 1, 0, 0, 1, "0,0 10,0 10,10 0,10 0,0"},
        {"polyline out of range", path, 1, 1, 1, 1, 0, 2, 1, "0,0 100,0 100,50"},
        {"polyline negative", path, -1, 1, 1, 1, 0, 2, 1, "0,0 100,0 100,50"},
        {"vertex 0", path, 0, 0, 1, 1, 0, 2, 1, "0,0 100,0 100,50"},
        {"vertex past the end", path, 0, 3, 1, 1, 0, 2, 1, "0,0 100,0 100,50"},
        {"zero-length segment", {{0, 0}, {5, 5}, {5, 5}}, 0, 2, 1, 1, 0, 2, 1, "0,0 5,5 5,5"},
        {"a number that is none", {{0, 0}, {100, 0}, {kNaN, 50}}, 0, 1, 1, 1, 0, 2, 1, "0,0 100,0 nan,nan"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        put_linking(r.in);
        theEngine.m_hit_near_end = r.near_end;
        EXPECT_EQ(theEngine.gap_in_segment(0, r.pline, r.a, r.type, r.new_piece, r.gap), r.result);
        if (std::isfinite(r.in.back().x)) {
            EXPECT_EQ(shape(), r.after);
        }
    }
    // A piece out of range, and an active pick on a polyline too short for the vertex.
    theEngine.new_document(nullptr);
    put_piece_linking({path, {{0, 0}, {1, 1}}});
    EXPECT_EQ(theEngine.gap_in_segment(1, 0, 1, 1, 1, 2), 1);
    EXPECT_EQ(theEngine.gap_in_segment(-1, 0, 1, 1, 1, 2), 1);
    theEngine.m_pick_piece = 0, theEngine.m_pick_pline = 1, theEngine.m_pick_point = 0;
    EXPECT_EQ(theEngine.gap_in_segment(0, 0, 2, 1, 1, 2), 1);
    EXPECT_EQ(theEngine.piece_count(), 1);
    // The cut position is kept non-negative.
    theEngine.m_pick_piece = -1;
    theEngine.m_cut_gap_pos = -8;
    EXPECT_EQ(theEngine.gap_in_segment(0, 0, 1, 0, 1, 2), 0);
    EXPECT_EQ(theEngine.m_cut_gap_pos, 8);
}

namespace {

struct LinkingOp {
    const char* name;
    std::function<int()> run;
};

std::vector<LinkingOp> all_ops() {
    Cengine& e = theEngine;
    return {
        {"link_gaps_all 1006", [&e] { e.link_gaps_all(0.2, kPiRadLinking, 0, 0); return e.close_small_gaps(0.2); }},
        {"link_gaps_all 1050", [&e] { e.link_gaps_all(0.03, kPiRadLinking, 0, 0); return e.close_small_gaps(0.03); }},
        {"link short gap", [&e] {
             for (int t : {0, 1, 2, 0}) e.link_gaps(t, 2.0, 0, 0.349, 0);
             return e.close_small_gaps(2.0);
         }},
        {"link_gaps_in_pieces", [&e] { return e.link_gaps_in_pieces(0, 2.0, 0, kPiRadLinking, 0); }},
        {"close_plines", [&e] { return e.close_plines(0, 0); }},
        {"merge_collinear", [&e] { return e.merge_collinear(0.2, 0); }},
        {"make_piece", [&e] { return e.make_piece(); }},
        {"penup_to_pendown", [&e] { return e.penup_to_pendown(0); }},
    };
}

}  // namespace

// An empty drawing, and drawings whose only polylines hold a number that is none: every
// operation does nothing, opens no edit and leaves the undo ring as it was.
TEST_F(GapLinking, NothingToDoLeavesTheDocumentAndTheRing) {
    struct Case {
        const char* name;
        std::vector<Pts> plines;
    } cases[] = {
        {"empty", {}},
        // Each would be linked, closed, merged, gathered or joined but for the bad number.
        {"nan", {{{0, 0}, {10, 0}, {kNaN, 0}}, {{10, 0}, {20, 0}, {kNaN, 0.05}}, {{5, 0}, {15, 0}, {15, kNaN}}}},
        {"infinite", {{{0, 0}, {10, 0}, {kInf, 0}}, {{10, 0}, {20, 0}, {20, -kInf}}, {{-1, -1}, {30, -1}, {30, kInf}, {-1, -1}}}},
    };
    for (const Case& c : cases) {
        for (const LinkingOp& op : all_ops()) {
            SCOPED_TRACE(testing::Message() << c.name << " " << op.name);
            theEngine.new_document(nullptr);
            for (const Pts& pts : c.plines) put_linking(pts);
            theEngine.update_extents(1);
            std::string before = document_json(theEngine);
            int undo_count = theEngine.m_undo_count;
            EXPECT_EQ(op.run(), 0);
            EXPECT_EQ(document_json(theEngine), before);
            EXPECT_EQ(theEngine.m_pending_edit, 0);
            EXPECT_EQ(theEngine.m_undo_count, undo_count);
        }
    }
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.gap_in_segment(0, 0, 1, 1, 1, 2), 1);
}

// Beside a usable twin a polyline with a number that is none is never linked or merged.
TEST_F(GapLinking, NonFinitePolylineIsPassedOver) {
    for (const LinkingOp& op : all_ops()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        put_linking({{0, 0}, {10, 0}});
        put_linking({{10, 0}, {20, 0}, {30, kNaN}});
        put_linking({{5, 0}, {15, 0}, {kInf, 0}});
        put_linking(square_linking(-5, -5, 40, 5));
        op.run();
        int seen = 0;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines)
                if (!pl->all_finite()) {
                    ++seen;
                    EXPECT_EQ(pl->count(), 3);
                }
        EXPECT_EQ(seen, 2);
    }
}

// Zero-length segments, polylines whose points all coincide and a figure eight: every operation
// finishes and keeps every number a number.
TEST_F(GapLinking, DegenerateShapesFinish) {
    for (const LinkingOp& op : all_ops()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        put_linking({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
        put_linking({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
        put_linking({{0, 0}, {10, 0}, {10, 0}, {10, 0}, {20, 0}});
        put_linking({{20, 0}, {20, 0}, {30, 0}});
        put_linking({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
        put_linking({{4, 5}, {6, 5}});
        EXPECT_EQ(op.run(), 0);
        EXPECT_GE(theEngine.piece_count(), 1);
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) EXPECT_TRUE(pl->all_finite());
    }
}
