// Overcut removal over the drawing: the distance's sign, the four types on a square alone and
// beside a shape its overshoot reaches, splitting at marks, polylines never marked, short
// strokes split out, toward sharp, registration marks and only closed; straightening that
// looks at the other lines as reading every line would.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"

namespace {

using Pts = std::vector<Cpt>;

class OvercutOps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_overcut_dist = -3.5;
        theEngine.m_up_angle = 60;
        theEngine.m_near_dist = 0.01;
    }
};

Pts square_overcut(double x0, double y0, double w, double h) {
    return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}, {x0, y0}};
}

double length(const Cpline& pl) {
    double s = 0;
    for (size_t k = 1; k < pl.points.size(); ++k)
        s += std::hypot(pl.points[k].x - pl.points[k - 1].x, pl.points[k].y - pl.points[k - 1].y);
    return s;
}

int count_pen(const Cpiece& pc, int sp) {
    int n = 0;
    for (const auto& p : pc.plines) n += p->sp == sp;
    return n;
}

std::string xy(const Cpline& pl) {
    std::string s;
    for (const Cpt& p : pl.points) s += "(" + std::to_string(std::lround(p.x * 10)) + "," + std::to_string(std::lround(p.y * 10)) + ")";
    return s;
}

TEST_F(OvercutOps, DistanceSignIsFixedAndATooShortDistanceRefused) {
    struct Case {
        double dist;
        int language;
        int result;
        double stored;
        const char* text;
    };
    const Case cases[] = {
        {3.5, 2, 0, -3.5, nullptr},
        {-3.5, 2, 0, -3.5, nullptr},
        {0.05, 2, -1, 0.05, "overcut dist must < -0.1"},
        {-0.05, 0, -1, -0.05, "过切长度要小于 -0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        put_raw_piece({square_overcut(0, 0, 20, 20)}, 3);
        theEngine.m_language = c.language;
        theEngine.m_overcut_dist = c.dist;
        const std::string before = document_json(theEngine);
        EXPECT_EQ(theEngine.overcut(1, 0, 0), c.result);
        EXPECT_EQ(theEngine.m_overcut_dist, c.stored);
        if (c.text) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.text);
            EXPECT_EQ(document_json(theEngine), before);
        } else {
            EXPECT_TRUE(sink.shown.empty());
            EXPECT_GT(theEngine.m_pieces[0]->count(), 1);
        }
    }
}

// The square (0,0)-(20,20) starts at a corner. A shape to its right takes the pen-up
// overshoot at (20,0) and the pen-down overshoot at (20,20); one below takes the pen-up
// overshoot at the closing corner.
TEST_F(OvercutOps, TypesOnASquareAloneAndBesideAShapeItsOvershootReaches) {
    enum { alone, right, below };
    struct Case {
        int type;
        int neighbour;
        int plines;      // of the square's piece afterwards
        int pen2;        // split-off pieces, each 3.5 long
        bool reverse_first;  // the end's reverse piece cut first
    };
    const Case cases[] = {
        {0, alone, 8, 4, true},   {1, alone, 12, 8, true},   {10, alone, 1, 0, false},
        {11, alone, 1, 0, false}, {0, right, 8, 4, true},    {1, right, 12, 8, true},
        {10, right, 3, 1, false}, {11, right, 5, 2, false},  {10, below, 2, 1, true},
        {11, below, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " neighbour " << c.neighbour);
        theEngine.new_document(nullptr);
        put_raw_piece({square_overcut(0, 0, 20, 20)}, 3).outer_first = 1;
        if (c.neighbour == right) put_raw_piece({square_overcut(21, -5, 9, 30)}, 1);
        if (c.neighbour == below) put_raw_piece({square_overcut(-5, -10, 15, 9)}, 1);
        ASSERT_EQ(theEngine.overcut(c.type, 0, 0), 0);
        const Cpiece& sq = *theEngine.m_pieces[0];
        EXPECT_EQ(sq.count(), c.plines);
        EXPECT_EQ(count_pen(sq, 2), c.pen2);
        for (const auto& p : sq.plines)
            if (p->sp == 2) {
                EXPECT_NEAR(length(*p), 3.5, 1e-9) << xy(*p);
            }
        EXPECT_EQ(sq.at(0).sp == 2, c.reverse_first);
        EXPECT_EQ(sq.outer_first, c.plines > 1 ? 0 : 1);
        if (c.neighbour != alone) {
            EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
        }
    }
}

// Type 11 beside the shape on the right: the pen-up piece at (20,0) runs back from the corner,
// the square is split at (20,20) without shortening, and the pen-down piece follows the corner.
TEST_F(OvercutOps, ConsiderOtherSplitsExactlyAtTheMarkedCorners) {
    put_raw_piece({square_overcut(0, 0, 20, 20)}, 3);
    put_raw_piece({square_overcut(21, -5, 9, 30)}, 3);  // its own overshoots reach nothing
    ASSERT_EQ(theEngine.overcut(11, 0, 1), 0);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
    const Cpiece& sq = *theEngine.m_pieces[0];
    std::vector<std::string> got;
    for (const auto& p : sq.plines) got.push_back(std::to_string(p->sp) + " " + xy(*p));
    const std::vector<std::string> want = {
        "3 (165,200)(0,200)(0,0)", "0 (200,200)(165,200)", "3 (200,0)(200,200)", "0 (200,0)(165,0)",
        "3 (0,0)(165,0)"};
    EXPECT_EQ(got, want);
    for (const auto& p : sq.plines)
        for (const Cpt& v : p->points) EXPECT_EQ(v.flag, 0);
}

// Nine segments of 0.3 at a marked start or end: the walk moves seven of them (the
// single-piece step four), or stops at a vertex that carries a mark.
TEST_F(OvercutOps, SplittingAtMarksWalksSevenSegmentsAndStopsAtMarks) {
    struct Case {
        bool at_start;  // else at the end
        int extra_mark;  // vertex index, -1 none
        int reverse_points;
    };
    for (const Case& c : {Case{true, -1, 8}, Case{true, 3, 4}, Case{false, -1, 8}}) {
        SCOPED_TRACE(testing::Message() << c.at_start << " " << c.extra_mark);
        theEngine.new_document(nullptr);
        Pts pts;
        if (!c.at_start) pts.push_back({-10, 10});
        for (int k = 0; k <= 9; ++k) pts.push_back({0.3 * k, 0});
        if (c.at_start) pts.push_back({2.7, 10});
        Cpiece& pc = put_raw_piece({pts}, 3);
        Cpline& s = pc.at(0);
        (c.at_start ? s.points.front() : s.points.back()).flag = c.at_start ? 10 : 1;
        if (c.extra_mark >= 0) s.points[c.extra_mark].flag = 1;
        pc.split_at_overcut_marks(0);
        ASSERT_EQ(count_pen(pc, 2), 1);
        for (const auto& p : pc.plines)
            if (p->sp == 2) {
                EXPECT_EQ(p->count(), c.reverse_points) << xy(*p);
                EXPECT_EQ(xy(*p).substr(0, 5), c.at_start ? "(0,0)" : "(27,0");
            }
    }
    // The single-piece step moves four segments at most.
    theEngine.new_document(nullptr);
    Pts pts;
    for (int k = 0; k <= 9; ++k) pts.push_back({0.3 * k, 0});
    pts.push_back({2.7, 10});
    Cpiece& pc = put_raw_piece({pts}, 3);
    pc.no_overcut(1, 0, 0);
    int from_start = 0;
    for (const auto& p : pc.plines)
        if (p->sp == 2 && xy(*p).substr(0, 5) == "(0,0)") {
            ++from_start;
            EXPECT_EQ(p->count(), 5) << xy(*p);
        }
    EXPECT_EQ(from_start, 1);
}

// Flags on vertices that this run did not examine (notch tips mark them so) split nothing.
TEST_F(OvercutOps, PolylinesNotExaminedAreNeverMarkedNorSplit) {
    struct Case {
        const char* what;
        bool open;
        int sp;
        int selected;
        int only_selected;
    };
    const Case cases[] = {
        {"open", true, 3, 1, 0},        {"pen 2", false, 2, 1, 0},
        {"pen 0", false, 0, 1, 0},      {"unselected", false, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int type : {10, 11}) {
            theEngine.new_document(nullptr);
            Pts sq = square_overcut(0, 0, 20, 20);
            if (c.open) sq.pop_back();
            Cpiece& pc = put_raw_piece({sq}, c.sp, c.selected);
            pc.at(0).points[1].flag = 1;  // as the joined-V test leaves it on a notch tip
            pc.at(0).points[2].flag = 11;
            put_raw_piece({square_overcut(21, -5, 9, 30)}, 1);
            const std::string before = document_json(theEngine);
            ASSERT_EQ(theEngine.overcut(type, c.only_selected, 0), 0);
            EXPECT_EQ(document_json(theEngine), before);
            ASSERT_EQ(theEngine.m_pieces[0]->count(), 1);
            EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[1].flag, 1);
            EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[2].flag, 11);
        }
    }
}

TEST_F(OvercutOps, ShortStrokesBetweenCornersBecomeTheirOwnPolylines) {
    put_raw_piece({{{0, 0}, {10, 0}, {10, 2}, {20, 2}, {20, 4}, {30, 4}}}, 3);
    put_raw_piece({{{0, 50}, {10, 50}, {10, 52}, {20, 52}}}, 1);  // pen 1 is left alone
    ASSERT_EQ(theEngine.find_overcut_lines(3), 0);
    std::vector<std::string> got;
    for (const auto& p : theEngine.m_pieces[0]->plines) got.push_back(std::to_string(p->sp) + " " + xy(*p));
    const std::vector<std::string> want = {"3 (200,40)(300,40)", "2 (200,20)(200,40)", "3 (100,20)(200,20)",
                                           "2 (100,0)(100,20)", "3 (0,0)(100,0)"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
}

TEST_F(OvercutOps, SplitOutPartRefusesBadIndicesAndMakesPieces) {
    struct Case {
        int piece, pline, a, b;
    };
    const Case refused[] = {{-1, 0, 0, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1},
                            {1, 0, 0, 0},  {0, 0, -1, 2}, {0, 0, 0, 4}, {0, 0, 2, 2}, {0, 0, 3, 1}};
    put_raw_piece({{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 3);
    put_raw_piece({{{5, 5}}}, 3);
    const std::string before = document_json(theEngine);
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.piece << " " << c.pline << " " << c.a << " " << c.b);
        EXPECT_EQ(theEngine.split_out_part(c.piece, c.pline, c.a, c.b, 2, 0), 1);
        EXPECT_EQ(document_json(theEngine), before);
    }
    // As pieces from the first vertex: the piece, left empty, goes; the middle comes first.
    ASSERT_EQ(theEngine.split_out_part(0, 0, 0, 2, 5, 1), 0);
    ASSERT_EQ(theEngine.piece_count(), 3);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).sp, 5);
    EXPECT_EQ(xy(theEngine.m_pieces[0]->at(0)), "(0,0)(10,0)(20,0)");
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).sp, 3);
    EXPECT_EQ(xy(theEngine.m_pieces[1]->at(0)), "(20,0)(30,0)");
    // Within the piece from an inner vertex: end, middle, start; pen 0 keeps the pen.
    ASSERT_EQ(theEngine.split_out_part(1, 0, 0, 1, 0, 0), 0);
    ASSERT_EQ(theEngine.m_pieces[1]->count(), 1);  // the one-vertex start went, the end had one
}

TEST_F(OvercutOps, TowardSharpReversesTheNextPolylineAtSharpMeetings) {
    struct Case {
        double turn_deg;
        bool reversed;
    };
    for (const Case& c : {Case{120, true}, Case{60, false}, Case{-120, true}}) {
        SCOPED_TRACE(c.turn_deg);
        theEngine.new_document(nullptr);
        theEngine.m_paging_mode = 1;
        const double a = c.turn_deg * kPi / 180;
        // h (polyline 0) starts where s (polyline 1) ends.
        Cpiece& pc = put_raw_piece({{{10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}}, {{0, 0}, {10, 0}}}, 3);
        ASSERT_EQ(theEngine.cut_toward_sharp(90), 0);
        EXPECT_EQ(pc.at(0).points.back().x == 10, c.reversed);
        EXPECT_EQ(xy(pc.at(1)), "(0,0)(100,0)");
        EXPECT_EQ(theEngine.m_paging_mode, 0);
    }
}

TEST_F(OvercutOps, RegistrationMarksGetCirclesOfTheCutPen) {
    struct Case {
        int pen;
        double size;
        int same_size;
        int result;
        double radius;  // of the one new circle; 0 none
    };
    const Case cases[] = {{4, 8.0, 0, 0, 4.0}, {5, 3.0, 0, 0, 1.5}, {4, 8.0, 1, 0, 2.5}, {7, 8.0, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pen << " " << c.size << " " << c.same_size);
        theEngine.new_document(nullptr);
        put_raw_piece({square_overcut(100, 100, 5, 5)}, 7);     // the mark
        put_raw_piece({square_overcut(0, 0, 40, 40)}, 7);       // too large
        put_raw_piece({square_overcut(200, 0, 0.5, 0.5)}, 7);   // too small
        put_raw_piece({square_overcut(300, 0, 5, 5)}, 3);       // another pen
        put_raw_piece({{{400, 0}, {405, 0}, {405, 5}}}, 7);  // open
        const std::string before = document_json(theEngine);
        ASSERT_EQ(theEngine.cut_mark_points(c.pen, c.size, c.same_size), c.result);
        if (c.result) {
            EXPECT_EQ(document_json(theEngine), before);
            continue;
        }
        ASSERT_EQ(theEngine.piece_count(), 6);
        const int want_pens[] = {7, 0, 0, 0, 0};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(theEngine.m_pieces[i]->at(0).sp, want_pens[i]) << i;
        Cpline& circle = theEngine.m_pieces[5]->at(0);
        EXPECT_EQ(circle.sp, c.pen);
        circle.calc_box(1);
        EXPECT_NEAR((circle.max_x - circle.min_x) / 2, c.radius, 1e-6);
        EXPECT_NEAR((circle.max_x + circle.min_x) / 2, 102.5, 1e-6);
        EXPECT_NEAR((circle.max_y + circle.min_y) / 2, 102.5, 1e-6);
    }
}

// A drawing 1000 long: open pieces wholly beyond 900 are kept uncut, and so is every piece
// starting beyond the leftmost of them; other open pieces go.
TEST_F(OvercutOps, OnlyClosedKeepsOpenLinesAtTheFarEndUncut) {
    put_raw_piece({square_overcut(0, 0, 100, 10)}, 3);                  // 0 kept
    put_raw_piece({{{920, 5}, {960, 5}}}, 3);                   // 1 uncut, c = 920
    put_raw_piece({square_overcut(930, 0, 70, 10), {{940, 1}, {950, 1}}}, 3);  // 2 starts beyond c: polyline 0 uncut
    put_raw_piece({{{100, 20}, {200, 20}}}, 3);                 // 3 deleted
    put_raw_piece({{{850, 20}, {990, 20}}}, 3);                 // 4 deleted: starts before 900
    put_raw_piece({square_overcut(800, 0, 50, 10)}, 3);                 // 5 kept
    theEngine.update_extents(1);
    ASSERT_EQ(theEngine.only_closed(), 0);
    ASSERT_EQ(theEngine.piece_count(), 4);
    std::vector<std::string> got;
    for (auto& pc : theEngine.m_pieces)
        got.push_back(std::to_string(static_cast<int>(pc->get_min_x())) + ":" + std::to_string(pc->at(0).sp) +
                      (pc->count() > 1 ? "," + std::to_string(pc->at(1).sp) : ""));
    const std::vector<std::string> want = {"0:3", "920:0", "930:0,3", "800:3"};
    EXPECT_EQ(got, want);
}

}  // namespace

namespace {

// A crowded field for straightening: zigzags with short legs and sharp turns (pens 1 to 4, so
// some are passed over), closed outlines around them, some 0.02 short of closing (the closed
// test snaps them) or with an arc, strokes across, and now and then a polyline with a NaN, one
// of one point or none. A third of the boxes are left not current.
std::vector<std::unique_ptr<Cpiece>> crowded_corners(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 100) / 100;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::unique_ptr<Cpiece>> pieces;
    for (int k = 0; k < count; ++k) {
        Cpline pl;
        pl.sp = 1 + pick(4);
        const double x = real(0, 60), y = real(0, 60);
        switch (pick(6)) {
        case 0: case 1: {  // a zigzag
            double px = x, py = y;
            for (int s = 0; s < 4 + pick(8); ++s) {
                pl.points.emplace_back(px, py);
                px += real(0.3, 4), py += (s % 2 ? 1 : -1) * real(0.3, 4);
            }
            break;
        }
        case 2: case 3: {  // an outline
            const double r = real(2, 9);
            const int n = 4 + pick(6);
            for (int s = 0; s < n; ++s)
                pl.points.emplace_back(x + r * std::cos(6.283 * s / n) * real(0.5, 1),
                                       y + r * std::sin(6.283 * s / n) * real(0.5, 1));
            pl.points.push_back(pl.points.front());
            if (pick(3) == 0) pl.points.back().x += 0.02;
            if (pick(4) == 0) pl.points[1 + pick(n - 1)].bulge = real(-0.5, 0.5);
            break;
        }
        case 4:
            pl.points = {{x, y}, {x + real(-8, 8), y + real(-8, 8)}};
            break;
        default:
            if (pick(3) == 0) pl.points = {{x, y}, {x + 1, std::nan("")}, {x + 2, y}};
            else if (pick(2) == 0) pl.points = {{x, y}};
        }
        if (pick(3) != 0) pl.calc_box(1);
        auto pc = std::make_unique<Cpiece>();
        pc->plines.push_back(std::make_unique<Cpline>(pl));
        if (pick(4) == 0 && !pieces.empty()) pieces.back()->plines.push_back(std::make_unique<Cpline>(pl));
        else pieces.push_back(std::move(pc));
    }
    return pieces;
}

// Every field a step may write, the bulges' and boxes' bits included.
std::vector<double> drawing_bits() {
    std::vector<double> v;
    for (const auto& pc : theEngine.m_pieces)
        for (const auto& p : pc->plines) {
            v.insert(v.end(), {double(p->sp), double(p->box_dirty), p->min_x, p->min_y, p->max_x, p->max_y});
            for (const Cpt& q : p->points) v.insert(v.end(), {q.x, q.y, q.bulge, double(q.flag)});
        }
    return v;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
               return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
           });
}

}  // namespace

// Each overshoot test of the pass reads only the lines filed near it and those whose boxes are
// not current, in the drawing's order: the result, down to the bits of every box and bulge the
// tests closed and boxed on the way, is that of every test reading every line of the drawing,
// at two lengths, and the other lines did change what was straightened.
TEST_F(OvercutOps, StraighteningLooksAtTheOtherLinesAsReadingEveryLine) {
    int mattered = 0;
    for (const unsigned seed : {3u, 17u, 29u, 41u})
        for (const double len : {1.65, 3.85}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " length " << len);
            const auto drawing = crowded_corners(seed, 400);
            auto load = [&] {
                theEngine.new_document(nullptr);
                for (const auto& pc : drawing) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(*pc));
            };
            load();
            theEngine.m_consider_other = 1;
            for (int i = theEngine.piece_count() - 1; i >= 0; --i) theEngine.m_pieces[i]->straighten_plines(len);
            const std::vector<double> every_line = drawing_bits();
            load();
            theEngine.straighten(len);
            EXPECT_TRUE(same_bits(drawing_bits(), every_line));
            load();
            theEngine.m_consider_other = 0;
            theEngine.straighten(len);
            mattered += !same_bits(drawing_bits(), every_line);
        }
    EXPECT_GT(mattered, 4);
}
