// The overcut, compensation and corner operations on input they cannot work with (an empty
// drawing, coordinates that are no numbers, zero-length segments), and the consider-other
// marking of a large drawing checked against the plain overshoot test of every polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"

namespace {

using Pts = std::vector<Cpt>;

class OvercutOpsInput : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        set_blade(3.5, 45);
    }
};

Cpiece& put_input(const Pts& pts, int sp) { return put_raw_piece({pts}, sp); }

Pts square_input(double x0, double y0, double w, double h) {
    return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}, {x0, y0}};
}

struct InputOp {
    const char* name;
    std::function<int()> run;
    int nothing_done;  // its result on an empty drawing
    bool by_index = false;  // works on the vertex indices it is given, never on coordinates
};

const std::vector<InputOp>& ops_input() {
    static const std::vector<InputOp> v = {
        {"overcut 0", [] { return theEngine.overcut(0, 0, 0); }, 0},
        {"overcut 1", [] { return theEngine.overcut(1, 0, 1); }, 0},
        {"overcut 10", [] { return theEngine.overcut(10, 0, 0); }, 0},
        {"overcut 11", [] { return theEngine.overcut(11, 1, 0); }, 0},
        {"straighten", [] { return theEngine.straighten(3.85); }, 0},
        {"find overcut lines", [] { return theEngine.find_overcut_lines(30); }, 0},
        {"split out part", [] { return theEngine.split_out_part(0, 0, 0, 1, 2, 1); }, 1, true},
        {"toward sharp", [] { return theEngine.cut_toward_sharp(10); }, 0},
        {"mark points", [] { return theEngine.cut_mark_points(4, 8, 0); }, 0},
        {"only closed", [] { return theEngine.only_closed(); }, 0},
        {"backward cut", [] { return theEngine.backward_cut(1); }, 0},
        {"forward cut", [] { return theEngine.forward_cut(1); }, 0},
        {"corner overcut", [] { return theEngine.corner_overcut(1); }, 0},
        {"round corners", [] { return theEngine.round_corners_all(0.5, 140, 15, 0, 0); }, 0},
        {"cut outward", [] { return theEngine.cut_outward(60); }, 0},
        {"sharp grooves", [] { return theEngine.sharpen_grooves(1.5); }, 0},
    };
    return v;
}

TEST_F(OvercutOpsInput, AnEmptyDrawingStaysEmpty) {
    for (const InputOp& op : ops_input()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        theEngine.m_overcut_dist = 3.5;
        const std::string before = document_json(theEngine);
        EXPECT_EQ(op.run(), op.nothing_done);
        EXPECT_EQ(document_json(theEngine), before);
        EXPECT_EQ(theEngine.piece_count(), 0);
        EXPECT_TRUE(sink.shown.empty());
    }
    // The overcut's sign fix is the one change it makes.
    theEngine.m_overcut_dist = 3.5;
    theEngine.overcut(11, 0, 0);
    EXPECT_EQ(theEngine.m_overcut_dist, -3.5);
}

// A path holding a coordinate that is no number is passed over by every operation, and a
// shape holding one never makes the overshoot test true.
TEST_F(OvercutOpsInput, CoordinatesThatAreNoNumbersArePassedOver) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        for (const InputOp& op : ops_input()) {
            if (op.by_index) continue;
            SCOPED_TRACE(op.name);
            theEngine.new_document(nullptr);
            Pts sq = square_input(0, 0, 20, 20);
            sq[2].x = bad;
            put_input(sq, 3);
            Pts open = {{0, 30}, {10, 30}, {10, 30.5}, {20, 30.5}, {20, 40}};
            open[3].y = bad;
            put_input(open, 7);
            const std::string before = document_json(theEngine);
            op.run();
            EXPECT_EQ(document_json(theEngine), before);
        }
        // The neighbour the overshoot would end in holds the bad coordinate.
        for (int type : {10, 11}) {
            theEngine.new_document(nullptr);
            put_input(square_input(0, 0, 20, 20), 3);
            Pts box = square_input(21, -5, 9, 30);
            box.insert(box.begin() + 2, Cpt(bad, 0));
            put_input(box, 1);
            ASSERT_EQ(theEngine.overcut(type, 0, 0), 0);
            EXPECT_EQ(theEngine.m_pieces[0]->count(), 1);
        }
    }
}

// Every vertex doubled: the operations finish, and the overcut, which deletes near points
// first, gives the plain square's pieces.
TEST_F(OvercutOpsInput, ZeroLengthSegmentsEndWithoutHang) {
    Pts doubled;
    for (const Cpt& p : square_input(0, 0, 20, 20)) doubled.insert(doubled.end(), {p, p});
    for (const InputOp& op : ops_input()) {
        SCOPED_TRACE(op.name);
        theEngine.new_document(nullptr);
        theEngine.m_overcut_dist = -3.5;
        put_input(doubled, 3);
        put_input(square_input(21, -5, 9, 30), 1);
        op.run();
        for (const auto& pc : theEngine.m_pieces)
            for (const auto& pl : pc->plines) EXPECT_TRUE(pl->all_finite());
    }
    for (int type : {0, 1, 10, 11}) {
        SCOPED_TRACE(type);
        theEngine.new_document(nullptr);
        put_input(doubled, 3);
        put_input(square_input(21, -5, 9, 30), 1);
        ASSERT_EQ(theEngine.overcut(type, 0, 0), 0);
        for (const auto& pl : theEngine.m_pieces[0]->plines)
            if (pl->sp == 2) {
                Cpline flat(*pl);
                EXPECT_LE(flat.length(), 3.5 + 1e-9);
            }
    }
}

// A few thousand shapes, close enough that many overshoots reach a neighbour: the operation's
// marking, which asks only polylines near each overshoot, splits exactly as marking every
// corner with the plain test of the whole drawing.
TEST_F(OvercutOpsInput, ConsiderOtherMatchesThePlainOvershootTest) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Cpiece> src;
    for (int i = 0; i < 3000; ++i) {
        const double cx = (i % 60) * 9.0 + 3 * u(rng), cy = (i / 60) * 9.0 + 3 * u(rng);
        const double r = 2 + 3 * u(rng), a0 = u(rng) * 6.28;
        const int sides = 3 + i % 4;
        Cpline pl;
        for (int k = 0; k <= sides; ++k) {
            const double a = a0 + k * 6.2831853071796 / sides;
            pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        pl.points.back() = pl.points.front();
        if (i % 17 == 0) pl.points.pop_back();  // some open
        pl.sp = i % 11 == 0 ? 1 : 3;
        pl.selected = i % 2;
        pl.calc_box(1);
        src.emplace_back(pl);
    }
    auto load = [&] {
        theEngine.new_document(nullptr);
        for (const Cpiece& pc : src) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pc));
    };
    for (int only_selected : {0, 1})
        for (int type : {10, 11}) {
            SCOPED_TRACE(testing::Message() << type << " " << only_selected);
            theEngine.m_overcut_dist = -3.5;
            load();
            ASSERT_EQ(theEngine.overcut(type, only_selected, 0), 0);
            const std::string got = document_json(theEngine);

            load();
            Cengine& e = theEngine;
            e.del_near_points(e.m_near_dist);
            std::vector<int> examined;
            int marks = 0;
            auto hit = [&](const Cpline& s, int at, int from) {
                const Cpt& p = s.points[from];
                const Cpt& q = s.points[at];
                const double l = std::hypot(q.x - p.x, q.y - p.y);
                return l >= kNoDirection && e.overshoot_hits(q.x, q.y, (q.x - p.x) / l, (q.y - p.y) / l, 3.5) != 0;
            };
            for (int i = e.piece_count() - 1; i >= 0; --i) {
                Cpline& s = e.m_pieces[i]->at(0);
                if ((only_selected && !s.selected) || s.sp < 3 || !s.is_closed(1)) continue;
                examined.push_back(i);
                const int n = s.count();
                for (int k = 0; k <= n - 2; ++k) {
                    if (std::fabs(s.vertex_angle(k)) < (k == 0 ? 0.17453292519943334 : e.m_up_angle * kPi / 180)) continue;
                    const int up_at = k == 0 ? n - 1 : k, up_from = k == 0 ? n - 2 : k - 1;
                    if (hit(s, up_at, up_from)) s.points[up_at].flag = 1;
                    if (type == 11 && hit(s, k, k + 1)) s.points[k].flag += 10;
                }
                for (const Cpt& p : s.points) marks += p.flag != 0;
            }
            for (int i : examined) e.m_pieces[i]->split_at_overcut_marks(0);
            EXPECT_GT(marks, 300);
            EXPECT_EQ(got, document_json(theEngine));
        }
}

}  // namespace
