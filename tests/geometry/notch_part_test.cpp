// Notch steps over a piece: joined T and U notches parted out of the outline, the I notch
// conversions and slides applied to every polyline, and degenerate pieces left as they were.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/notch_settings.h"
#include "non_finite.h"

namespace {

class NotchPartTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        reset_notch_settings();
    }
};

void expect_part_points(const Cpline& pl, std::vector<std::pair<double, double>> want) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (int i = 0; i < pl.count(); ++i) {
        EXPECT_NEAR(pl.points[i].x, want[i].first, 1e-9) << "point " << i;
        EXPECT_NEAR(pl.points[i].y, want[i].second, 1e-9) << "point " << i;
    }
}

// An outline along x with a joined T at x = 10: stem down 5, bar 4 wide, back up the stem.
Cpline t_outline() {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, -5}, {8, -5}, {12, -5}, {10, -5}, {10, 0}, {20, 0}}, 3);
    pl.selected = 1;
    return pl;
}

Cpline u_outline() {
    Cpline pl = make_pline({{0, 0}, {18, 0}, {18, -4}, {22, -4}, {22, 0}, {40, 0}}, 3);
    pl.selected = 1;
    return pl;
}

}  // namespace

TEST_F(NotchPartTest, PartTNotch) {
    // Type 0: bar and stem with the outline's pen and selection; the stem runs outward and
    // stops the separation gap (0.3 x 0.2) short of the outline.
    Cpiece p0(t_outline());
    EXPECT_EQ(p0.part_t_notch(0.2, 12, 0.5, 0), 0);
    ASSERT_EQ(p0.count(), 3);
    expect_part_points(p0.at(0), {{0, 0}, {10, 0}, {20, 0}});
    expect_part_points(p0.at(1), {{8, -5}, {12, -5}});
    expect_part_points(p0.at(2), {{10, -5}, {10, -0.06}});
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(p0.at(k).sp, 3);
        EXPECT_EQ(p0.at(k).selected, 1);
    }

    // Type 5: the stem alone, as an I notch of the I pen, not selected.
    theEngine.m_i_notch_sp = 2;
    Cpiece p5(t_outline());
    EXPECT_EQ(p5.part_t_notch(0.2, 12, 0.5, 5), 0);
    ASSERT_EQ(p5.count(), 2);
    expect_part_points(p5.at(1), {{10, -5}, {10, -0.06}});
    EXPECT_EQ(p5.at(1).sp, 2);
    EXPECT_EQ(p5.at(1).selected, 0);

    // Type 6 leaves outlines alone and parts a six-point T of pen 1 (pen 1 counts by the
    // include setting); the emptied T polyline goes.
    theEngine.m_notch_include_sp1 = 1;
    Cpiece p6(t_outline());
    Cpline t = make_pline({{10, 0}, {10, -5}, {8, -5}, {12, -5}, {10, -5}, {10, 0}}, 1);
    p6.add_pline(t, 0);
    EXPECT_EQ(p6.part_t_notch(0.2, 12, 0.5, 6), 0);
    ASSERT_EQ(p6.count(), 3);
    EXPECT_EQ(p6.at(0).count(), 8);
    expect_part_points(p6.at(1), {{8, -5}, {12, -5}});
    expect_part_points(p6.at(2), {{10, -5}, {10, -0.06}});
    EXPECT_EQ(p6.at(2).sp, 1);

    theEngine.m_notch_include_sp1 = 0;
    Cpiece off(t);
    EXPECT_EQ(off.part_t_notch(0.2, 12, 0.5, 6), 0);
    ASSERT_EQ(off.count(), 1);
    EXPECT_EQ(off.at(0).count(), 6);

    // A stem longer than 1.1 x max is no T.
    Cpiece longer(t_outline());
    EXPECT_EQ(longer.part_t_notch(0.2, 4, 0.5, 0), 0);
    EXPECT_EQ(longer.count(), 1);
}

TEST_F(NotchPartTest, PartUNotch) {
    Cpiece p0(u_outline());
    EXPECT_EQ(p0.part_u_notch(0.2, 0), 0);
    ASSERT_EQ(p0.count(), 2);
    expect_part_points(p0.at(0), {{0, 0}, {18, 0}, {22, 0}, {40, 0}});
    expect_part_points(p0.at(1), {{18, -0.06}, {18, -4}, {22, -4}, {22, -0.06}});
    EXPECT_EQ(p0.at(1).sp, 3);
    EXPECT_EQ(p0.at(1).selected, 1);

    theEngine.m_i_notch_sp = 2;
    Cpiece p5(u_outline());
    EXPECT_EQ(p5.part_u_notch(0.2, 5), 0);
    ASSERT_EQ(p5.count(), 2);
    expect_part_points(p5.at(1), {{20, -4}, {20, -0.06}});
    EXPECT_EQ(p5.at(1).sp, 2);
    EXPECT_EQ(p5.at(1).selected, 1);

    theEngine.m_i_notch_extend = 1;
    Cpiece ext(u_outline());
    EXPECT_EQ(ext.part_u_notch(0.2, 5), 0);
    expect_part_points(ext.at(1), {{20, -15.06}, {20, -0.06}});

    // A U that is the whole polyline is not parted.
    Cpiece whole(make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}}, 3));
    EXPECT_EQ(whole.part_u_notch(0.2, 0), 0);
    ASSERT_EQ(whole.count(), 1);
    EXPECT_EQ(whole.at(0).count(), 4);
}

TEST_F(NotchPartTest, ConversionsOnEveryPolyline) {
    theEngine.m_notch_include_sp1 = 1;
    Cpiece p(u_outline());
    Cpline v = make_pline({{0, 10}, {2, 6}, {4, 10}}, 3);
    Cpline u = make_pline({{10, 10}, {10, 6}, {14, 6}, {14, 10}}, 3);
    p.add_pline(v, 0);
    p.add_pline(u, 0);
    EXPECT_EQ(p.notch_v_to_i(12, 0.5, 155, 10, 0, 2), 0);
    EXPECT_EQ(p.notch_u_to_i(12, 0.5, 0, 2), 0);
    expect_part_points(p.at(1), {{2, 6}, {2, 10}});
    expect_part_points(p.at(2), {{12, 6}, {12, 10}});
    EXPECT_EQ(p.at(0).count(), 6);  // the outline is neither

    // Sliding: only the selected polylines when asked.
    Cpline spike = make_pline({{0, 0}, {3, 0}, {3, -4}, {3, 0}, {20, 0}}, 3);
    Cpiece s(spike);
    Cpline other = make_pline({{0, 10}, {3, 10}, {3, 6}, {3, 10}, {20, 10}}, 3);
    other.selected = 1;
    s.add_pline(other, 0);
    EXPECT_EQ(s.move_i_notch(-1, 1), 0);
    EXPECT_EQ(s.at(0).points[1].x, 3);
    EXPECT_NEAR(s.at(1).points[1].x, 2, 1e-9);
    EXPECT_EQ(s.move_i_notch(-1, 0), 0);
    EXPECT_NEAR(s.at(0).points[1].x, 2, 1e-9);
    EXPECT_NEAR(s.at(1).points[1].x, 1, 1e-9);
}

// Degenerate pieces: no polylines, polylines of 0 and 1 vertex, and outlines holding a
// coordinate that is no number (files can carry them): every step leaves the drawing as it was.
TEST_F(NotchPartTest, DegenerateInputChangesNothing) {
    using Step = std::function<int(Cpiece&)>;
    const std::pair<const char*, Step> steps[] = {
        {"part T 0", [](Cpiece& p) { return p.part_t_notch(0.2, 12, 0.5, 0); }},
        {"part T 6", [](Cpiece& p) { return p.part_t_notch(0.2, 12, 0.5, 6); }},
        {"part U 0", [](Cpiece& p) { return p.part_u_notch(0.2, 0); }},
        {"part U 5", [](Cpiece& p) { return p.part_u_notch(0.2, 5); }},
        {"U to I", [](Cpiece& p) { return p.notch_u_to_i(12, 0.5, 1, 2); }},
        {"V to I", [](Cpiece& p) { return p.notch_v_to_i(12, 0.5, 155, 10, 1, 2); }},
        {"slide I", [](Cpiece& p) { return p.move_i_notch(-1, 0); }},
        {"U to V", [](Cpiece& p) {
             for (auto& pl : p.plines) pl->notch_u_to_v();
             return 0;
         }},
    };
    auto piece_with = [](std::vector<Cpline> plines) {
        auto p = std::make_unique<Cpiece>();
        for (Cpline& pl : plines) p->plines.push_back(std::make_unique<Cpline>(pl));
        return p;
    };
    auto notched = [](double bad, int at) {
        Cpline pl = make_pline({{0, 0}, {10, 0}, {10, -5}, {8, -5}, {12, -5}, {10, -5}, {10, 0}, {18, 0},
                                {18, -4}, {22, -4}, {22, 0}, {23, 0}, {23, -4}, {23, 0}, {40, 0}},
                               3);
        pl.points[at].y = bad;
        return pl;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Cpiece>()> make;
    };
    const Case cases[] = {
        {"no polylines", [&] { return piece_with({}); }},
        {"0 and 1 vertex", [&] { return piece_with({Cpline(), make_pline({{1, 1}}, 3)}); }},
        {"NaN at the end", [&] { return piece_with({notched(kNaN, 14)}); }},
        {"NaN in the U", [&] { return piece_with({notched(kNaN, 9)}); }},
        {"infinity in the T", [&] { return piece_with({notched(kInf, 3)}); }},
        {"separate notches with infinity",
         [&] {
             return piece_with({make_pline({{0, 0}, {2, -4}, {4, kInf}}, 3),
                                make_pline({{0, 0}, {0, -4}, {4, -4}, {kInf, 0}}, 3)});
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            theEngine.new_document(nullptr);
            theEngine.m_pieces.push_back(c.make());
            std::string before = document_json(theEngine);
            int r = step(*theEngine.m_pieces[0]);
            EXPECT_EQ(document_json(theEngine), before);
            bool empty = theEngine.m_pieces[0]->plines.empty();
            if (std::string(name).rfind("part T", 0) == 0) {
                EXPECT_EQ(r, empty ? -100 : 0);
            }
        }
    }
}
