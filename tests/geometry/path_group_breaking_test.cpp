// Breaking the polylines of a piece at pen-up corners, outward turns, every vertex and a
// vertical line; the earlier part of a path always ends at the higher index. Breaking at many
// page lines in one walk leaves what break_at_x at each line in turn leaves, to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/line_breaking.h"
#include "step_fixture.h"

using PieceBreaking = StepTest;

namespace {

const Cpline kL = make_pline({{0, 0}, {10, 0}, {10, 10}}, 2);  // one left turn of 90 degrees

Cpline with_pen(Cpline pl, int pen, int selected = 0) {
    pl.sp = pen;
    pl.selected = selected;
    return pl;
}

}  // namespace

TEST_F(PieceBreaking, BreakAtUp) {
    struct Case {
        const char* name;
        Cpline pl;
        int only_selected, type, extend, beams;
        const char* want;
    };
    const Case cases[] = {
        {"l", kL, 0, 0, 0, 0, "2:10,0 10,10|2:0,0 10,0"},
        // The leg drawn first ends 8 past the corner, the second starts 8 before it.
        {"l_extended", kL, 0, 0, 1, 0, "2:10,-8 10,10|2:0,0 18,0"},
        {"left_only", kL, 0, 1, 0, 0, "2:10,0 10,10|2:0,0 10,0"},
        {"right_only", kL, 0, 2, 0, 0, "2:0,0 10,0 10,10"},
        // A closed square opens at its start corner, both ends 8 long, then breaks at the
        // three inner corners.
        {"square_extended", make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 3), 0, 0, 1, 0,
         "3:0,18 0,-8|3:18,10 -8,10|3:10,-8 10,18|3:-8,0 18,0"},
        // Type 2 with extension mirrors type 1: a start at a right turn opens; here it turns left.
        {"square_type2_extended", make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 3), 0, 2, 1, 0,
         "3:0,0 10,0 10,10 0,10 0,0"},
        {"square_cw_type2_extended", make_pline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 3), 0, 2, 1, 0,
         "3:18,0 -8,0|3:10,18 10,-8|3:-8,10 18,10|3:0,-8 0,18"},
        // Pen 1 breaks only with only_selected or layout code 1 or 3; pen 0 never.
        {"pen1", with_pen(kL, 1), 0, 0, 0, 0, "1:0,0 10,0 10,10"},
        {"pen1_code1", with_pen(kL, 1), 0, 0, 0, 1, "1:10,0 10,10|1:0,0 10,0"},
        {"pen1_code2", with_pen(kL, 1), 0, 0, 0, 2, "1:0,0 10,0 10,10"},
        {"pen1_code3", with_pen(kL, 1), 0, 0, 0, 3, "1:10,0 10,10|1:0,0 10,0"},
        {"pen1_selected", with_pen(kL, 1, 1), 1, 0, 0, 0, "1:10,0 10,10|1:0,0 10,0"},
        {"pen0", with_pen(kL, 0, 1), 1, 0, 0, 3, "0:0,0 10,0 10,10"},
        {"unselected", kL, 1, 0, 0, 0, "2:0,0 10,0 10,10"},
        {"nan", make_pline({{0, 0}, {10, 0}, {10, 10}, {NAN, 20}}, 2), 0, 0, 0, 0, "2:0,0 10,0 10,10 nan,20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_beams = c.beams;
        Cpiece pc(c.pl);
        EXPECT_EQ(pc.break_at_up(c.only_selected, c.type, c.extend), 0);
        EXPECT_EQ(shape(pc), c.want);
    }
}

// The corner window: a 90 degree turn breaks inside 89.99..90.01, not in 60..89.99 or
// 90.01..181 (degrees convert with the 13-digit pi, so 90 itself sits a hair above the turn).
TEST_F(PieceBreaking, BreakAtUpWindowBounds) {
    struct Window {
        double lo, hi;
        int pieces;
    };
    for (const Window& w : {Window{89.99, 90.01, 2}, Window{60, 89.99, 1}, Window{90.01, 181, 1}}) {
        SCOPED_TRACE(w.lo);
        theEngine.m_up_angle = w.lo;
        theEngine.m_up_angle_max = w.hi;
        Cpiece pc(make_pline({{0, 0}, {10, 0}, {10, 10}}, 3));
        pc.break_at_up(0, 0, 0);
        EXPECT_EQ(pc.count(), w.pieces);
    }
}

// Notch-safe breaking leaves the corners of a joined V whole and still breaks a plain corner.
TEST_F(PieceBreaking, BreakAtUpNotchSafe) {
    const Cpline path = make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}, {28, 20}}, 3);
    struct Mode {
        int special, tool1, tool2;
        int pieces;
    };
    for (const Mode& m : {Mode{0, 0, 0, 5}, Mode{17, 0, 0, 2}, Mode{0, 25, 0, 2}, Mode{0, 0, 26, 2}}) {
        SCOPED_TRACE(m.special * 100 + m.tool1 + m.tool2);
        theEngine.m_special_mode = m.special;
        theEngine.m_tool_type1 = m.tool1;
        theEngine.m_tool_type2 = m.tool2;
        Cpiece pc(path);
        pc.break_at_up(0, 0, 0);
        EXPECT_EQ(pc.count(), m.pieces);
    }
}

TEST_F(PieceBreaking, BreakOutward) {
    // Counter-clockwise L: its one right turn is the concave corner (10, 10).
    const Cpline l = make_pline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}, 3);
    Cpiece pc(l);
    EXPECT_EQ(pc.break_outward(), 0);
    EXPECT_EQ(shape(pc), "3:10,10 10,20 0,20 0,0|3:0,0 20,0 20,10 10,10");
    Cpiece pen1(with_pen(l, 1));
    pen1.break_outward();
    EXPECT_EQ(pen1.count(), 1);
    // Clockwise, every turn is to the right: the outline breaks at each inner corner.
    Cpiece cw(make_pline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 3));
    cw.break_outward();
    EXPECT_EQ(shape(cw), "3:10,0 0,0|3:10,10 10,0|3:0,10 10,10|3:0,0 0,10");
    Cpiece empty;
    EXPECT_EQ(empty.break_outward(), 0);
}

TEST_F(PieceBreaking, BreakAtVertex) {
    Cpiece pc(make_pline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 3));
    Cpline two = make_pline({{0, 5}, {1, 5}}, 3);
    pc.add_pline(two, 0);
    EXPECT_EQ(pc.break_at_vertex(0), 0);
    EXPECT_EQ(shape(pc), "3:3,0 4,0|3:2,0 3,0|3:1,0 2,0|3:0,0 1,0|3:0,5 1,5");
    Cpiece sel(make_pline({{0, 0}, {1, 0}, {2, 0}}, 3));
    sel.break_at_vertex(1);
    EXPECT_EQ(sel.count(), 1);
}

TEST_F(PieceBreaking, BreakAtX) {
    struct Case {
        const char* name;
        Cpline pl;
        double near;
        int type, beams;
        int result;
        const char* want;
    };
    const Cpline line = make_pline({{0, 0}, {100, 0}}, 3);
    const Case cases[] = {
        {"line_gap_0.05", line, 0.2, 1, 0, 1, "3:50.05,0 100,0|3:0,0 49.95,0"},
        {"line_gap_at_least_0.03", line, 0.08, 1, 0, 1, "3:50.03,0 100,0|3:0,0 49.97,0"},
        // The first crossing opens the rectangle with a hole of 2 g, the second splits it.
        {"rectangle", make_pline({{0, 0}, {100, 0}, {100, 10}, {0, 10}, {0, 0}}, 3), 0.2, 1, 0, 2,
         "3:49.95,10 0,10 0,0 49.95,0|3:50.05,0 100,0 100,10 50.05,10"},
        {"vertex_on_line", make_pline({{0, 0}, {50, 5}, {100, 0}}, 3), 0.2, 1, 0, 1,
         "3:50.05,4.995 100,0|3:0,0 49.95,4.995"},
        {"reaches_only_2_near_past", make_pline({{0, 0}, {50.4, 0}}, 3), 0.2, 1, 0, 0, "3:0,0 50.4,0"},
        {"reaches_past_2_near", make_pline({{0, 0}, {50.41, 0}}, 3), 0.2, 1, 0, 1, "3:50.05,0 50.41,0|3:0,0 49.95,0"},
        {"mark_pen_type2", with_pen(line, 7), 0.2, 2, 0, 0, "7:0,0 100,0"},
        {"pen7_type1", with_pen(line, 7), 0.2, 1, 0, 1, "7:50.05,0 100,0|7:0,0 49.95,0"},
        // Type 0 without two beams: only lines of at least the page length less 1.
        {"type0_short", line, 0.2, 0, 0, 0, "3:0,0 100,0"},
        {"type0_page_long", make_pline({{0, 0}, {2399, 0}}, 3), 0.2, 0, 0, 1, "3:50.05,0 2399,0|3:0,0 49.95,0"},
        // Two beams (codes 2 and 3): type 0 from 0.6 x work width less 1, type 3 above 1.6 x
        // the head distance.
        {"dual_type0_short", make_pline({{0, 0}, {1438, 0}}, 3), 0.2, 0, 2, 0, "3:0,0 1438,0"},
        {"dual_type0_long", make_pline({{0, 0}, {1439, 0}}, 3), 0.2, 0, 3, 1, "3:50.05,0 1439,0|3:0,0 49.95,0"},
        {"dual_type3_short", make_pline({{0, 0}, {640, 0}}, 3), 0.2, 3, 2, 0, "3:0,0 640,0"},
        {"dual_type3_long", make_pline({{0, 0}, {641, 0}}, 3), 0.2, 3, 2, 1, "3:50.05,0 641,0|3:0,0 49.95,0"},
        {"code1_is_one_beam", make_pline({{0, 0}, {1439, 0}}, 3), 0.2, 0, 1, 0, "3:0,0 1439,0"},
        {"nan", make_pline({{0, 0}, {100, 0}, {NAN, 5}}, 3), 0.2, 1, 0, 0, "3:0,0 100,0 nan,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_near_dist = c.near;
        theEngine.m_beams = c.beams;
        Cpiece pc(c.pl);
        pc.outer_first = 1;
        EXPECT_EQ(pc.break_at_x(50, c.type, 0), c.result);
        EXPECT_EQ(shape(pc), c.want);
        if (std::string(c.name) == "rectangle") {
            EXPECT_EQ(pc.outer_first, 0);
        }
    }
}

TEST_F(PieceBreaking, BreakAtXLongLenRule) {
    // With "break long" above 1.6 x the head distance, type 3 also spares lines up to it.
    theEngine.m_beams = 2;
    theEngine.m_break_long_len = 1000;
    Cpiece mid(make_pline({{0, 0}, {1000, 0}}, 3));
    EXPECT_EQ(mid.break_at_x(50, 3, 0), 0);
    Cpiece longer(make_pline({{0, 0}, {1001, 0}}, 3));
    EXPECT_EQ(longer.break_at_x(50, 3, 0), 1);
}

TEST_F(PieceBreaking, BreakAtXOnlyIndex) {
    Cpiece pc(make_pline({{0, 0}, {100, 0}}, 3));
    Cpline second = make_pline({{0, 5}, {100, 5}}, 3);
    pc.add_pline(second, 0);
    EXPECT_EQ(pc.break_at_x(50, 1, 1), 1);
    EXPECT_EQ(shape(pc), "3:0,0 100,0|3:50.05,5 100,5|3:0,5 49.95,5");
}

// An end on the line whose segment runs along it used to be shortened for ever once it sat on
// the next vertex; it now finishes, leaving nothing on the line.
TEST_F(PieceBreaking, BreakAtXEndAlongLineFinishes) {
    Cpiece pc(make_pline({{50, 0}, {50, 10}, {0, 10}, {100, 20}}, 3));
    EXPECT_GT(pc.break_at_x(50, 1, 0), 0);
    for (const auto& p : pc.plines) {
        EXPECT_TRUE(p->all_finite());
        for (const Cpt& v : p->points) EXPECT_GE(std::fabs(v.x - 50), 0.049) << shape(pc);
    }
}

// Degenerate input: each step finishes, and where it refuses the drawing is unchanged.
TEST_F(PieceBreaking, DegenerateInput) {
    const Cpline cases[] = {
        Cpline(),
        make_pline({{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 3),
        make_pline({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 0}}, 3),
        make_pline({{0, 5}, {0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 5}}, 3),
        make_pline({{0, 0}, {INFINITY, 0}, {10, 10}}, 3),
    };
    for (const Cpline& pl : cases) {
        Cpiece pc;
        pc.plines.push_back(std::make_unique<Cpline>(pl));
        pc.break_at_up(0, 0, 1);
        pc.break_outward();
        pc.break_at_vertex(0);
        pc.break_at_x(5, 1, 0);
        pc.link_gaps(0, 1, 0, 3.2, 0);
        if (!pl.all_finite()) continue;
        for (const auto& p : pc.plines) EXPECT_TRUE(p->all_finite());
    }
    Cpiece empty;
    EXPECT_EQ(empty.break_at_up(0, 0, 1), 0);
    EXPECT_EQ(empty.break_at_vertex(0), 0);
    EXPECT_EQ(empty.break_at_x(5, 1, 0), 0);
    EXPECT_EQ(empty.link_gaps(0, 1, 0, 3.2, 0), 0);
    EXPECT_EQ(empty.count(), 0);
}

TEST(XLinesTest, FirstFromIsTheSortedSearchFromAnyHint) {
    const XLines page(-3, 40, 97.5, 1);
    const XLines listed({-5, -5, 0, 0.25, 3, 3, 3, 1e6});
    const XLines one({50});
    const XLines none(4, 3, 10, 0);
    for (const XLines* lines : {&page, &listed, &one, &none}) {
        std::vector<double> xs;
        for (size_t i = 0; i < lines->size(); ++i) xs.push_back(lines->at(i));
        std::vector<double> probes = {-1e9, 1e9, -5, 3, 0.25};
        for (double x : xs) probes.insert(probes.end(), {x, std::nextafter(x, -1e300), std::nextafter(x, 1e300)});
        for (double x : probes)
            for (bool strict : {false, true})
                for (size_t from = 0; from <= xs.size(); ++from)
                    for (size_t hint = 0; hint <= xs.size() + 2; ++hint) {
                        auto it = strict ? std::upper_bound(xs.begin() + from, xs.end(), x)
                                         : std::lower_bound(xs.begin() + from, xs.end(), x);
                        EXPECT_EQ(lines->first_from(from, hint, x, strict), static_cast<size_t>(it - xs.begin()))
                            << "x " << x << " strict " << strict << " from " << from << " hint " << hint;
                    }
    }
}

namespace {

using Points = std::vector<Cpt>;

Cpline line_path(const Points& v, int pen = 3) {
    Cpline pl;
    pl.points = v;
    pl.sp = pen;
    return pl;
}

bool same_to_the_bit(const Cpiece& a, const Cpiece& b) {
    auto bits = [](double d) { return std::bit_cast<uint64_t>(d); };
    if (a.count() != b.count() || a.outer_first != b.outer_first) return false;
    for (int k = 0; k < a.count(); ++k) {
        const Cpline& p = a.at(k);
        const Cpline& q = b.at(k);
        if (p.sp != q.sp || p.selected != q.selected || p.count() != q.count()) return false;
        for (int i = 0; i < p.count(); ++i) {
            const Cpt& u = p.points[i];
            const Cpt& w = q.points[i];
            if (bits(u.x) != bits(w.x) || bits(u.y) != bits(w.y) || bits(u.bulge) != bits(w.bulge) || u.flag != w.flag)
                return false;
        }
    }
    return true;
}

// Drawings whose paths cross the lines x = l * 100 - 1 (l = 0..9) in the ways that matter: often,
// both ways, along a line, on a line, closed, with arcs, and with vertices so close to a cut
// that the clean-up after each line drops or snaps them.
std::vector<std::pair<std::string, std::vector<Cpline>>> crossing_drawings(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::pair<std::string, std::vector<Cpline>>> out;
    Points wiggle;
    for (double x = 0; x < 950; x += 0.004 + 6 * u(rng) * u(rng)) wiggle.push_back({x, 20 * std::sin(x / 9) + 0.01 * u(rng)});
    out.push_back({"wiggle_with_near_points", {line_path(wiggle)}});
    Points serpentine;
    for (int r = 0; r < 7; ++r)
        for (int i = 0; i <= 80; ++i) serpentine.push_back({(r % 2 ? 80 - i : i) * 11.3, r * 7 + std::sin(i * 0.7)});
    out.push_back({"out_and_back", {line_path(serpentine)}});
    out.push_back({"long_segments", {line_path({{0, 0}, {890, 3}, {12, 9}, {940, 12}, {5, 20}})}});
    out.push_back({"closed_rectangle", {line_path({{10, 0}, {870, 0}, {870, 40}, {10, 40}, {10, 0}})}});
    Points circle;
    for (int i = 0; i <= 400; ++i) circle.push_back({450 + 420 * std::cos(i * kPi / 200), 420 * std::sin(i * kPi / 200)});
    circle.back() = circle.front();
    out.push_back({"closed_polygon", {line_path(circle)}});
    Points arcs;
    for (int i = 0; i < 45; ++i) arcs.push_back({i * 20.0, (i % 2) * 4.0, i ? 0.7 : 0});
    out.push_back({"bulges", {line_path(arcs)}});
    // On a line, within the on-line tolerance of it, and a cut's gap away from it.
    Points on;
    for (int l = 0; l < 9; ++l)
        for (double d : {-0.07, -0.02, 0.0, 0.011, 0.05, 0.06}) on.push_back({l * 100 - 1 + d, (l % 3) * 5 + d * 10});
    out.push_back({"vertices_at_the_lines", {line_path(on)}});
    out.push_back({"along_a_line", {line_path({{99, 0}, {99, 30}, {0, 30}, {299, 40}, {299, 60}, {500, 60}})}});
    // The end comes back to the start after crossing: the clean-up's snap.
    out.push_back({"ends_meet", {line_path({{50, 0}, {350, 0}, {350, 5}, {50.002, 0.001}})}});
    // Cut ends land next to vertices closer than the collapse length.
    Points crowded;
    for (int l = 1; l < 9; ++l)
        for (double d : {-0.06, -0.045, -0.03, 0.03, 0.045, 0.065, 0.09}) crowded.push_back({l * 100 - 1 + d, l + d});
    out.push_back({"crowded_cuts", {line_path(crowded)}});
    // The rest after the first cut starts a gap (at near 0.2) past line 99, within a hundredth
    // of its end: the clean-up snaps the end onto it, and a later line opens it as a closed path
    // or none cuts it again.
    out.push_back({"rest_closes", {line_path({{0, 0}, {500, 0}, {500, 10}, {99.05, 0.005}})}});
    out.push_back({"rest_snaps", {line_path({{0, 0}, {180, 0}, {180, 10}, {99.05, 0.005}})}});
    // Its last vertices all lie within the collapse length of the end but not of each other:
    // each clean-up after a line takes one more of them.
    auto with_end_cluster = [](Points v, Cpt end) {
        for (Cpt d : {Cpt(0, -0.03), Cpt(0, 0.03), Cpt(-0.03, 0), Cpt(0.03, 0), Cpt(0, 0)})
            v.push_back({end.x + d.x, end.y + d.y});
        return v;
    };
    out.push_back({"end_cluster", {line_path(with_end_cluster({{0, 5}, {950, 5}}, {960, 5}))}});
    out.push_back({"several_paths",
                   {line_path(wiggle), line_path({{0, 50}, {40, 50}}), line_path(serpentine, 7),
                    line_path({{0, 60}, {NAN, 60}, {900, 60}}), line_path({{905, 0}, {0, 70}, {905, 71}}),
                    line_path(with_end_cluster({{10, 80}, {40, 80}}, {45, 80}))}});
    return out;
}

}  // namespace

// Many lines at once leave the pieces that one line after the other leaves, and the same count.
TEST_F(PieceBreaking, ManyLinesCutAsOneLineAfterAnother) {
    const unsigned seed = 20261214;
    std::mt19937 rng(seed);
    struct Setting {
        double near;
        int type;
    };
    for (const Setting s : {Setting{0.2, 1}, Setting{0.08, 1}, Setting{1.0, 1}, Setting{0.2, 0}})
        for (const auto& [name, plines] : crossing_drawings(rng)) {
            SCOPED_TRACE(name + " near " + std::to_string(s.near) + " type " + std::to_string(s.type) + " seed " +
                         std::to_string(seed));
            theEngine.m_near_dist = s.near;
            // Type 0 spares paths shorter than the page: a page of 300 leaves the wide ones.
            if (s.type == 0) theEngine.m_work_x = 300;
            const double h = 100;
            Cpiece one_walk, line_by_line;
            for (const Cpline& pl : plines) {
                Cpline a = pl, b = pl;
                one_walk.add_pline(a, 0);
                line_by_line.add_pline(b, 0);
            }
            one_walk.outer_first = line_by_line.outer_first = 1;
            const int walked = break_at_lines(one_walk, XLines(0, 9, h, s.type), s.type, -1);
            int stepped = 0;
            for (long long l = 0; l <= 9; ++l)
                stepped += line_by_line.break_at_x(static_cast<double>(l) * h - s.type, s.type, -1);
            EXPECT_EQ(walked, stepped);
            EXPECT_TRUE(same_to_the_bit(one_walk, line_by_line)) << shape(one_walk) << "\n" << shape(line_by_line);
        }
}

// With more lines than vertices, the lines no path comes near are passed over, and a path
// looks up its crossings a window of lines at a time: paths far apart, an arc that bulges past
// its ends across a line, lone vertices on lines, a path that is no number, and paths across
// hundreds of lines still break as one line after the other breaks them.
TEST_F(PieceBreaking, SparsePathsCutAsOneLineAfterAnother) {
    Points ring, wave;
    for (int i = 0; i <= 100; ++i)
        ring.push_back({40000 + 10000 * std::cos(i * kPi / 50), 10000 * std::sin(i * kPi / 50)});
    ring.back() = ring.front();
    for (int i = 0; i < 300; ++i) wave.push_back({i * 100.3, 30 * std::sin(i * 0.9)});
    const std::vector<std::pair<std::string, std::vector<Cpline>>> drawings = {
        {"far_apart", {line_path({{10, 0}, {250, 5}}), line_path({{95010, 0}, {95390, 9}, {95020, 20}})}},
        {"closed_far", {line_path({{20, 0}, {40, 0}}), line_path({{90050, 0}, {90350, 0}, {90350, 30}, {90050, 0}})}},
        // From 120 to 180 with a bulge of 3: the arc reaches from 100 to 200, across 199.
        {"arc_past_its_ends", {line_path({{120, 0}, {180, 0, 3}}), line_path({{5000, 0}, {5000, 1}})}},
        {"on_lines_alone", {line_path({{99.01, 3}}), line_path({{1099, 0}, {1099, 10}}), line_path({{7000.2, 1}})}},
        {"not_a_number", {line_path({{0, 60}, {NAN, 60}, {900, 60}}), line_path({{30000, 1}, {30450, 2}})}},
        // Across hundreds of lines: a ring, opened and then cut twice at each, and a wave whose
        // walk goes on through windows of lines each twice as wide as the last.
        {"ring", {line_path(ring)}},
        {"wave", {line_path(wave)}},
    };
    struct Setting {
        double near;
        int type;
    };
    for (const Setting s : {Setting{0.2, 1}, Setting{1.0, 1}, Setting{0.2, 0}}) {
        int cuts = 0;
        for (const auto& [name, plines] : drawings) {
            SCOPED_TRACE(name + " near " + std::to_string(s.near) + " type " + std::to_string(s.type));
            theEngine.m_near_dist = s.near;
            if (s.type == 0) theEngine.m_work_x = 300;
            const double h = 100;
            const long long last = 999;
            Cpiece one_walk, line_by_line;
            for (const Cpline& pl : plines) {
                Cpline a = pl, b = pl;
                one_walk.add_pline(a, 0);
                line_by_line.add_pline(b, 0);
            }
            const int walked = break_at_lines(one_walk, XLines(0, last, h, s.type), s.type, -1);
            int stepped = 0;
            for (long long l = 0; l <= last; ++l)
                stepped += line_by_line.break_at_x(static_cast<double>(l) * h - s.type, s.type, -1);
            cuts += walked;
            EXPECT_EQ(walked, stepped);
            EXPECT_TRUE(same_to_the_bit(one_walk, line_by_line)) << shape(one_walk) << "\n" << shape(line_by_line);
        }
        EXPECT_GT(cuts, 3);
    }
}

// Page lines across a drawing a trillion millimetres wide: marks near the origin and far out,
// one beyond the boxes' start value (4e11), whose box then reaches back to it. Half a billion
// page lines lie between them and cross nothing; the walk ends and leaves every path as it was.
TEST_F(PieceBreaking, PageLinesAcrossAHugeGap) {
    const std::vector<Cpline> plines = {
        line_path({{0, 10}, {0, 0}, {10, 0}}, 7),
        line_path({{1.1e12, 0}, {1.1e12 + 10, 0}}, 7),
        line_path({{1388888888975.001, 99.99}, {1388888888985.001, 99.99}, {1388888888985.001, 109.99}}, 7),
    };
    Cpiece piece, before;
    for (const Cpline& pl : plines) {
        Cpline a = pl, b = pl;
        piece.add_pline(a, 0);
        before.add_pline(b, 0);
    }
    const double h = theEngine.page_end_x() - 10;
    const long long last = static_cast<long long>(std::ceil(1388888888985.001 / h));
    ASSERT_GT(last, 500000000);
    EXPECT_EQ(break_at_lines(piece, XLines(0, last, h, 0), 0, -1), 0);
    EXPECT_TRUE(same_to_the_bit(piece, before)) << shape(piece);
}

// One segment across fifty thousand page lines: cut at each, every part between two lines. The
// short rest after each cut starts its walk again, and costs what it crosses near that line.
TEST_F(PieceBreaking, ALongSegmentAcrossManyLines) {
    const long long last = 50000;
    const double h = 100;
    Cpiece piece;
    Cpline pl = line_path({{0, 0}, {last * h + 50, 10}});
    piece.add_pline(pl, 0);
    EXPECT_EQ(break_at_lines(piece, XLines(1, last, h, 1), 1, -1), last);
    ASSERT_EQ(piece.count(), last + 1);
    for (int k = 0; k < piece.count(); ++k) {
        Cpline& part = piece.at(k);
        part.calc_box(1);
        ASSERT_EQ(part.count(), 2) << k;
        const double page = std::floor((part.min_x + 1) / h);
        EXPECT_LT(part.max_x, (page + 1) * h - 1) << k;
    }
}
