// Every per-piece step of breaking, linking, overcut removal and corner shaping on degenerate
// input: it finishes, leaves no coordinate that is not a number, and where it refuses (a piece
// without polylines, a coordinate that is no number) the document is unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "document_json.h"
#include "engine_fixture.h"
#include "step_fixture.h"

using DegenerateSteps = StepTest;

namespace {

struct Step {
    const char* name;
    std::function<void(Cpiece&)> run;
};

const Step kSteps[] = {
    {"delete_near", [](Cpiece& p) { p.delete_near(0.03); }},
    {"no_overcut_0", [](Cpiece& p) { p.no_overcut(0, 0, 0); }},
    {"no_overcut_1", [](Cpiece& p) { p.no_overcut(1, 0, 1); }},
    {"straighten", [](Cpiece& p) { p.straighten_plines(3.85); }},
    {"cut_outward", [](Cpiece& p) { p.cut_outward(60); }},
    {"round_corner", [](Cpiece& p) { p.round_corner(2, 140, 10, 0, 0); }},
    {"sharp_groove", [](Cpiece& p) { for (auto& q : p.plines) q->sharp_groove(3); }},
    {"cut_right_corner", [](Cpiece& p) { for (auto& q : p.plines) q->cut_right_corner(1, 2, 2, 0); }},
    {"break_at_up", [](Cpiece& p) { p.break_at_up(0, 0, 1); }},
    {"break_outward", [](Cpiece& p) { p.break_outward(); }},
    {"break_at_vertex", [](Cpiece& p) { p.break_at_vertex(0); }},
    {"break_at_x", [](Cpiece& p) { p.break_at_x(5, 1, 0); }},
    {"link_gaps_0", [](Cpiece& p) { p.link_gaps(0, 2, 0, 3.2, 0); }},
    {"link_gaps_2", [](Cpiece& p) { p.link_gaps(2, 2, 0, 0.5, 0); }},
};

Cpiece& outlined_piece(std::initializer_list<Cpline> pls) {
    Cpiece piece;
    for (const Cpline& pl : pls) piece.plines.push_back(std::make_unique<Cpline>(pl));
    piece.outer_first = 1;
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(piece));
    return *theEngine.m_pieces.back();
}

}  // namespace

// A coordinate that is no number: the polyline is left exactly as it was, never a candidate.
TEST_F(DegenerateSteps, NonFiniteLeftAsItWas) {
    const Cpline bad[] = {
        make_pline({{0, 0}, {10, 0}, {10, NAN}, {0, 10}, {0, 0}}, 3),
        make_pline({{0, 0}, {INFINITY, 0}, {10, 10}, {0, 10}, {0, 0}}, 3),
    };
    for (const Step& s : kSteps)
        for (const Cpline& b : bad) {
            SCOPED_TRACE(s.name);
            theEngine.new_document(nullptr);
            // Beside it a path ending where the bad one starts: linking must not reach across.
            Cpiece& pc = outlined_piece({b, make_pline({{-10, 0}, {0, 0}}, 3)});
            const std::vector<Cpt> before = pc.at(0).points;
            s.run(pc);
            ASSERT_GE(pc.count(), 1);
            const Cpline& after = pc.at(0);
            ASSERT_EQ(after.count(), static_cast<int>(before.size()));
            auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_TRUE(same(after.points[i].x, before[i].x)) << i;
                EXPECT_TRUE(same(after.points[i].y, before[i].y)) << i;
                EXPECT_TRUE(same(after.points[i].bulge, before[i].bulge)) << i;
            }
        }
}

TEST_F(DegenerateSteps, EmptyPieceUnchanged) {
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        theEngine.new_document(nullptr);
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>());
        std::string before = document_json(theEngine);
        s.run(*theEngine.m_pieces[0]);
        EXPECT_EQ(document_json(theEngine), before);
    }
    Cpiece empty;
    EXPECT_EQ(empty.break_at_x(5, 1, 0), 0);  // no breaks
    EXPECT_EQ(empty.no_overcut(1, 0, 0), 0);
    EXPECT_EQ(empty.link_gaps(0, 2, 0, 3.2, 0), 0);
}

// Empty polylines, coincident points, repeated vertices and a figure eight: every step ends
// with finite coordinates.
TEST_F(DegenerateSteps, FinishWithFiniteCoordinates) {
    const Cpline shapes[] = {
        Cpline(),
        make_pline({{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 3),
        make_pline({{0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}, 3),
        make_pline({{0, 5}, {0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 5}}, 3),
        make_pline({{0, 0}, {0.01, 0}, {0.02, 0}, {0.02, 0.01}, {0, 0}}, 3),
    };
    for (const Step& s : kSteps)
        for (const Cpline& pl : shapes) {
            SCOPED_TRACE(s.name);
            theEngine.new_document(nullptr);
            Cpiece& pc = outlined_piece({pl, make_pline({{0, 0}, {4, 0}, {4, 4}}, 3)});
            s.run(pc);
            for (const auto& p : pc.plines) EXPECT_TRUE(p->all_finite()) << shape(pc);
        }
}
