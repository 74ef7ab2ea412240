// Booleans of pieces (difference, intersection), the slide-until-touch test and the same
// calls on pieces they cannot work with: missing, empty, open-only, or holding no number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"

namespace {

using BooleanPts = std::vector<Cpt>;

BooleanPts rect_pts(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

Cpiece piece(std::vector<BooleanPts> plines, int sp = 3) {
    Cpiece p;
    for (BooleanPts& pts : plines) {
        auto pl = std::make_unique<Cpline>();
        pl->points = pts;
        pl->sp = sp;
        pl->calc_box(1);
        p.plines.push_back(std::move(pl));
    }
    return p;
}

BooleanPts circle_pts(double cx, double cy, double r, int n = 72) {
    BooleanPts pts;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * kPi * (i % n) / n;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

bool is_closed(const Cpline& pl) {
    return pl.count() > 2 && pl.points.front().x == pl.points.back().x && pl.points.front().y == pl.points.back().y;
}

// A polyline's vertices back on a grid of `units` per mm with origin (ox, oy).
std::vector<std::pair<long, long>> on_grid(const Cpline& pl, double units, double ox, double oy, bool drop_last) {
    std::vector<std::pair<long, long>> out;
    for (int i = 0; i < pl.count() - (drop_last ? 1 : 0); ++i)
        out.emplace_back(std::lround((pl.points[i].x - ox) * units), std::lround((pl.points[i].y - oy) * units));
    return out;
}

class Booleans : public EngineTest {};

}  // namespace

// A 100 x 100 square minus a circle inside it: the square and the hole, closed, pen 6.
TEST_F(Booleans, SquareMinusInnerCircle) {
    Cpiece square = piece({rect_pts(0, 0, 100, 100)});
    Cpiece hole = piece({circle_pts(50, 50, 20)}, 4);
    Cpiece out;
    EXPECT_EQ(theEngine.clip_difference(&square, &hole, &out, 1), 2);
    ASSERT_EQ(out.count(), 2);
    double areas[2];
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(out.at(k).sp, 6);
        EXPECT_TRUE(is_closed(out.at(k)));
        areas[k] = std::fabs(out.at(k).area());
    }
    EXPECT_NEAR(std::max(areas[0], areas[1]), 10000, 1);
    EXPECT_NEAR(std::min(areas[0], areas[1]), kPi * 400, 10);
    // Union and intersection of the same pair fill non-zero: the square, resp. the circle.
    for (int op : {0, 1}) {
        Cpiece res;
        EXPECT_EQ(theEngine.clip_pieces(&square, &hole, &res, 1, op), 1);
        EXPECT_NEAR(std::fabs(res.at(0).area()), op ? 10000 : kPi * 400, 10);
    }
}

// An open line through a square, closed_only 0: the part inside comes back open with the
// pen asked for. With closed_only 1, or as a difference, the line is no path at all.
TEST_F(Booleans, OpenLineCutToASquare) {
    Cpiece line = piece({{{-50, 50}, {150, 50}}});
    Cpiece square = piece({rect_pts(0, 0, 100, 100)});
    Cpiece out;
    EXPECT_EQ(theEngine.clip_intersection(&line, &square, &out, 0, 4), 1);
    ASSERT_EQ(out.count(), 1);
    const Cpline& cut = out.at(0);
    EXPECT_EQ(cut.sp, 4);
    ASSERT_EQ(cut.count(), 2);
    EXPECT_NEAR(std::min(cut.points[0].x, cut.points[1].x), 0, 0.011);
    EXPECT_NEAR(std::max(cut.points[0].x, cut.points[1].x), 100, 0.011);
    EXPECT_NEAR(cut.points[0].y, 50, 0.011);
    EXPECT_EQ(theEngine.clip_intersection(&line, &square, nullptr, 0, 0), 1);  // a pure test
    EXPECT_EQ(theEngine.clip_intersection(&line, &square, &out, 1, 4), -1);
    EXPECT_EQ(theEngine.clip_difference(&line, &square, &out, 0), -1);
    Cpiece pen0;
    EXPECT_EQ(theEngine.clip_intersection(&line, &square, &pen0, 0, 0), 1);
    EXPECT_EQ(pen0.at(0).sp, 1);  // the pen is at least 1
}

// A side without a usable path answers -1 and nothing changes, the pieces included.
TEST_F(Booleans, MissingEmptyOrNonNumberSides) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Cpiece square = piece({rect_pts(0, 0, 10, 10)});
    Cpiece empty;
    Cpiece open = piece({{{0, 0}, {5, 5}}});
    Cpiece with_nan = piece({{{0, 0}, {nan, 1}, {5, 5, 0.5}, {0, 0}}});
    Cpiece with_inf = piece({{{0, 0}, {4, 1, 0.5}, {5, inf}, {0, 0}}});
    Cpiece off_grid = piece({rect_pts(0, 0, 1e18, 10)});  // past the library's range once scaled
    struct Case {
        const char* name;
        Cpiece* subject;
        Cpiece* clip;
    };
    const Case cases[] = {
        {"no subject", nullptr, &square}, {"no clip", &square, nullptr},   {"empty subject", &empty, &square},
        {"empty clip", &square, &empty},  {"open clip", &square, &open},   {"nan subject", &with_nan, &square},
        {"inf clip", &square, &with_inf}, {"nan clip", &square, &with_nan}, {"inf subject", &with_inf, &square},
        {"off the grid", &square, &off_grid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpiece out;
        const Cpiece nan_before = with_nan, inf_before = with_inf;
        EXPECT_EQ(theEngine.clip_difference(c.subject, c.clip, &out, 1), -1);
        EXPECT_EQ(theEngine.clip_intersection(c.subject, c.clip, &out, 0, 6), -1);
        EXPECT_EQ(theEngine.clip_pieces(c.subject, c.clip, &out, 0, 1), -1);
        EXPECT_EQ(out.count(), 0);
        EXPECT_EQ(with_nan.at(0).points[2].bulge, 0.5);  // arcs not replaced: nothing changed
        EXPECT_EQ(with_inf.at(0).points[1].bulge, 0.5);
    }
    EXPECT_EQ(theEngine.clip_pieces(&square, &square, nullptr, 1, 3), -1);  // no such operation
    double free = -7;
    EXPECT_EQ(theEngine.slide_until_touch(square, with_nan, 1, 0, &free), 1);
    EXPECT_EQ(free, -7);
}

// A figure eight: the difference (even-odd) and the piece offset give exactly the library's
// paths on the grid (the integer vertices below are what the library returned for them).
TEST_F(Booleans, FigureEightMatchesTheLibrary) {
    const BooleanPts eight = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}};
    Cpiece subject = piece({eight});
    Cpiece band = piece({rect_pts(4, -1, 6, 11)});
    Cpiece out;
    ASSERT_EQ(theEngine.clip_difference(&subject, &band, &out, 1), 2);
    using G = std::vector<std::pair<long, long>>;
    // Scale 100 at the default chord tolerance, origin one below the subject's box.
    EXPECT_EQ(on_grid(out.at(0), 100, -1, -1, true), (G{{1100, 1100}, {700, 700}, {700, 500}, {1100, 100}}));
    EXPECT_EQ(on_grid(out.at(1), 100, -1, -1, true), (G{{500, 500}, {500, 700}, {100, 1100}, {100, 100}}));

    // The offsets' grid is 200 per mm. The right-hand loop winds the other way: inward the
    // library keeps only the left one, outward it leaves three paths. The eight counts as
    // clockwise, so each result comes back reversed from the same first vertex.
    struct Case {
        double d;
        std::vector<G> want;
    };
    const Case cases[] = {
        {-1, {{{918, 1200}, {400, 1718}, {400, 682}}}},
        {1,
         {{{1482, 1200}, {0, 2683}, {0, -283}},
          {{2341, 2059}, {2200, 2200}, {2000, 2200}, {2000, 1718}},
          {{2341, 341}, {2000, 682}, {2000, 200}, {2200, 200}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Cpiece in = piece({eight}), res;
        ASSERT_EQ(res.offset_closed(in, c.d, 0, 2, 0, 0), static_cast<int>(c.want.size()));
        for (size_t k = 0; k < c.want.size(); ++k) {
            G want = c.want[k];
            std::reverse(want.begin() + 1, want.end());
            EXPECT_EQ(on_grid(res.at(k), 200, -1, -1, true), want);
        }
    }
}

// b slides along +x toward a (both 10 x 10, 10 apart, edges parallel): edge contact at 10
// is free, 10.02 overlaps, so the free distance is 9.98. From an overlap it backs off.
TEST_F(Booleans, SlideUntilTouch) {
    struct Case {
        const char* name;
        double bx, by, dx, dy;
        int result;
        double free;
    };
    const Case cases[] = {
        {"toward +x", -20, 0, 1, 0, 0, 9.98},
        {"toward -y, direction not unit", 0, 30, 0, -3, 0, 19.98},
        {"overlapping at the start", 5, 0, 1, 0, 0, -15.02},
        {"wholly beyond, moving away", 20, 0, 1, 0, 1, 0},
        {"passes beside without meeting", -20, 30, 1, 0, 1, 0},
        {"far away: no call per 5 mm of the way", -1e9, 0, 1, 0, 0, 1e9 - 10 - 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpiece a = piece({rect_pts(0, 0, 10, 10)});
        Cpiece b = piece({rect_pts(c.bx, c.by, c.bx + 10, c.by + 10)});
        double free = -1;
        EXPECT_EQ(theEngine.slide_until_touch(a, b, c.dx, c.dy, &free), c.result);
        if (c.result == 0) {
            EXPECT_NEAR(free, c.free, 1.0 / 100);
        }
        EXPECT_DOUBLE_EQ(b.at(0).points[0].x, c.bx);  // b itself never moves
    }
}

// A direction of no length, or not a number, would slide forever: refused before anything moves.
TEST_F(Booleans, SlideRefusesADirectionThatIsNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double dirs[][2] = {{0, 0}, {nan, 1}, {1, nan}, {inf, 0}, {inf, inf}, {-0.0, 0}, {5e-324, 0}};
    for (const auto& d : dirs) {
        SCOPED_TRACE(testing::Message() << d[0] << ", " << d[1]);
        Cpiece a = piece({rect_pts(0, 0, 10, 10)});
        Cpiece b = piece({rect_pts(-20, 0, -10, 10)});
        double free = -1;
        const int r = theEngine.slide_until_touch(a, b, d[0], d[1], &free);
        if (d[0] == 5e-324) {
            EXPECT_EQ(r, 0);  // a tiny but real direction is still a direction
            EXPECT_NEAR(free, 9.98, 0.01);
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(free, -1);
        }
    }
}
