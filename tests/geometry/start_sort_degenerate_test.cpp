// Start points, inner sorts and compensation on input they cannot work with: no polylines, no
// vertices, coincident points, coordinates that are no numbers, zero-length segments and a
// self-crossing outline. Every step finishes, writes no non-finite coordinate, and where it
// refuses leaves the document exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "document_json.h"
#include "engine_fixture.h"
#include "non_finite.h"

namespace {

// Sets the overcut distance and angle for the tests below. The base set-up runs first, so these
// two values are the ones in force when a test body starts.
class DegenerateInputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_overcut_dist = -3.5;
        theEngine.m_overcut_angle = 110;
    }
};

// The name only labels a failure trace. `run` works on the piece in place and returns nothing, so
// a test judges a step by the state it leaves behind.
struct SortStep {
    const char* name;
    std::function<void(Cpiece&)> run;
};

// Builds 39 steps: 16 start types, the nearest start, 16 sort criteria and six single calls. The
// loops capture their variable by value because a step runs long after its loop has ended.
std::vector<SortStep> all_steps() {
    std::vector<SortStep> steps;
    for (int type : {1, 2, 3, 4, 11, 12, 13, 14, 20, 21, 22, 23, 29, 30, 31, 32})
        steps.push_back({"change_start", [type](Cpiece& pc) { pc.change_start(type, 0); }});
    steps.push_back({"start_nearest_to", [](Cpiece& pc) { pc.start_nearest_to(3, 3); }});
    for (int criterion = 0; criterion <= 15; ++criterion)
        steps.push_back({"sort_inner", [criterion](Cpiece& pc) { pc.sort_inner(criterion, 6, 1); }});
    steps.push_back({"order_by_line", [](Cpiece& pc) { pc.order_by_line(-100, 5, 100, 5, 1); }});
    steps.push_back({"backward_cut", [](Cpiece& pc) { pc.backward_cut(0); }});
    steps.push_back({"forward_cut", [](Cpiece& pc) { pc.forward_cut(0); }});
    steps.push_back({"corner_overcut", [](Cpiece& pc) { pc.corner_overcut(0); }});
    steps.push_back({"corner_overcut_split", [](Cpiece& pc) { pc.corner_overcut(1); }});
    // This call belongs to a polyline, not to the piece, so the step loops itself and does nothing
    // on a piece without polylines.
    steps.push_back({"curve_points", [](Cpiece& pc) {
                         for (auto& pl : pc.plines) pl->insert_curve_points(11, 1, 3.5);
                     }});
    return steps;
}

// Makes the given polylines the document's only piece, at index 0. Each call puts a new object
// there, so fetch the piece again through `m_pieces` afterwards. Every polyline is selected, so a
// step limited to selected ones still reaches it.
void put_piece(std::vector<std::vector<Cpt>> plines) {
    auto pc = std::make_unique<Cpiece>();
    for (auto& pts : plines) {
        auto pl = std::make_unique<Cpline>();
        pl->points = pts;
        pl->sp = 3;
        pl->selected = 1;
        pc->plines.push_back(std::move(pl));
    }
    theEngine.m_pieces.clear();
    theEngine.m_pieces.push_back(std::move(pc));
}

// True for a piece without polylines.
bool all_points_finite(const Cpiece& pc) {
    for (const auto& pl : pc.plines)
        if (!pl->all_finite()) return false;
    return true;
}

}  // namespace

TEST_F(DegenerateInputTest, RefusedInputStaysAsItWas) {
    struct Case {
        const char* name;
        std::vector<std::vector<Cpt>> plines;
    };
    const Case cases[] = {
        {"no_polylines", {}},
        {"no_vertices", {{}}},
        {"nan", {{{0, 0}, {10, 0}, {10, kNaN}, {0, 10}, {0, 0}}}},
        {"infinite", {{{0, 0}, {kInf, 0}, {10, 10}, {0, 10}, {0, 0}}}},
    };
    for (const Case& c : cases) {
        for (const SortStep& s : all_steps()) {
            SCOPED_TRACE(testing::Message() << c.name << " " << s.name);
            // Rebuilt for every step, so no step sees what an earlier one did.
            put_piece(c.plines);
            std::string before = document_json(theEngine);
            s.run(*theEngine.m_pieces[0]);
            EXPECT_EQ(document_json(theEngine), before);
        }
    }
    // With no polylines the search answers -1, while the steps that would change something answer
    // 0.
    Cpiece empty;
    EXPECT_EQ(empty.find_start_pline(1), -1);
    EXPECT_EQ(empty.change_start(11, 0), 0);
    EXPECT_EQ(empty.sort_inner(0, 6, 1), 0);
    EXPECT_EQ(empty.order_by_line(0, 0, 10, 10, 1), 0);
}

// Among usable polylines a polyline holding a NaN is passed over: its vertices stay as they were
// and nothing turns its coordinates into integers.
TEST_F(DegenerateInputTest, NonFinitePolylineAmongOthers) {
    // Both keep their non-finite value in the first vertex's y and have only finite x values; the
    // checks below rely on this.
    const std::vector<Cpt> bad = {{5, kNaN}, {15, 0}, {25, 10}};
    const std::vector<Cpt> far = {{12, -kInf}, {12, 10}, {14, 12}};
    for (const SortStep& s : all_steps()) {
        SCOPED_TRACE(s.name);
        put_piece({{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}, bad, {{10, 10}, {20, 10}, {20, 20}}, far,
                   {{2, 2}, {4, 2}}});
        s.run(*theEngine.m_pieces[0]);
        int found = 0;
        for (const auto& pl : theEngine.m_pieces[0]->plines) {
            if (pl->all_finite()) continue;
            ++found;
            // A sort may move polylines, so each is recognised by its first y, NaN or infinite,
            // not by its index.
            const std::vector<Cpt>& want = std::isnan(pl->points[0].y) ? bad : far;
            ASSERT_EQ(pl->points.size(), want.size());
            // Only x is compared: NaN is unequal even to itself, so a check on y would fail on
            // untouched vertices.
            for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(pl->points[i].x, want[i].x);
        }
        // Fails if a step drops one of the two, makes its coordinates finite or spoils a usable
        // polyline.
        EXPECT_EQ(found, 2);
    }
}

TEST_F(DegenerateInputTest, DegenerateGeometryFinishes) {
    struct Case {
        const char* name;
        std::vector<std::vector<Cpt>> plines;
    };
    // Coincident points give zero lengths, where a division would yield NaN. The figure eight
    // crosses itself at (20, 20) and its signed area is 0, as its two loops cancel (-1600 + 1600),
    // so it has no direction of travel to go by.
    const Case cases[] = {
        {"coincident", {{{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}}}},
        {"zero_length_segments",
         {{{0, 0}, {50, 0}, {50, 0}, {50, 0}, {50, 50}, {50, 50}, {0, 50}, {0, 0}},
          {{60, 0}, {60, 0}, {100, 0}, {100, 40}, {100, 40}, {140, 40}}}},
        {"figure_eight", {{{0, 0}, {40, 40}, {40, 0}, {0, 40}, {0, 0}}, {{10, 30}, {30, 30}}, {{5, 5}, {6, 5}}}},
        // A rounded corner at the very end: the run reaches the last vertex.
        {"run_to_end", {{{0, 0}, {50, 0}, {51.7, 0.15}, {53.4, 0.6}, {55.0, 1.3}, {56.5, 2.3}, {57.8, 3.5}}}},
    };
    for (const Case& c : cases) {
        for (const SortStep& s : all_steps()) {
            SCOPED_TRACE(testing::Message() << c.name << " " << s.name);
            put_piece(c.plines);
            s.run(*theEngine.m_pieces[0]);
            // Results may differ from the input here; only finite coordinates are required.
            EXPECT_TRUE(all_points_finite(*theEngine.m_pieces[0]));
        }
    }
    // The run that reaches the last vertex gets no transition points and keeps its end.
    put_piece({{{0, 0}, {50, 0}, {51.7, 0.15}, {53.4, 0.6}, {55.0, 1.3}, {56.5, 2.3}, {57.8, 3.5}}});
    theEngine.m_pieces[0]->corner_overcut(0);
    const Cpline& pl = theEngine.m_pieces[0]->at(0);
    // Seven vertices went in. The end is compared exactly because it must be kept, not computed
    // anew.
    EXPECT_EQ(pl.count(), 7);
    EXPECT_EQ(pl.points.back().x, 57.8);
    EXPECT_EQ(pl.points.back().y, 3.5);
}
