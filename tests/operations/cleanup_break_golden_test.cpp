// The clean-up and break operations on drawings other programs wrote: the ezdxf drawing of
// tests/data/operations (repeats, overlaps, near ends, a Z kink, a spike, a sheet frame,
// crossings, marks) and the ezdxf and pstoedit files of tests/data/import. Each operation's
// results are compared with one committed golden text per operation (the document JSON of
// each file, what vorn_dump prints), and their key facts are checked on their own.
// VORN_UPDATE_GOLDEN=1 writes the goldens instead; review the diff before committing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document_golden.h"
#include "document_json.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "ops_golden.h"
#include "platform/files.h"
#include "test_data.h"

namespace {

const std::string kSample = kOpsData + "cleanup_break_sample.dxf";

class CleanupBreakGolden : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Cengine& e = theEngine;
        e.m_overlap_min_len = 3.0;
        e.m_outer_frame_min = 900.0;
        e.m_work_x = 2400;
        e.m_page_len_setting = 0;
        e.m_origin_x = 0;
        e.m_beams = 0;
        e.m_inner_number_mode = 0;
        e.m_up_angle = 60;
    }

    static void read_sample() { read_fresh(kSample); }
};

struct GoldenOp {
    const char* golden;  // file name under tests/data/operations
    std::function<int()> run;
};

std::vector<GoldenOp> cleanup_break_ops() {
    Cengine& e = theEngine;
    return {
        {"cleanup_ops.del_repeat_plines", [&e] { return e.del_repeat_plines(0.2, 0, 0, 0); }},
        {"cleanup_ops.del_overlap", [&e] { return e.del_overlap(0.2, 0); }},
        {"cleanup_ops.del_same_span", [&e] { return e.del_same_span(0.2); }},
        // The sample's Z kink turns by 59 degrees at each end of its jog.
        {"cleanup_ops.del_z_nodes", [&e] { return e.del_z_nodes(40, 50, 180, 3, 1); }},
        // The sample's spike stands 6 mm proud of its run.
        {"cleanup_ops.del_sharp_corner", [&e] { return e.del_sharp_corner(8, 120, 30); }},
        {"cleanup_ops.del_outer_frame", [&e] { return e.del_outer_frame(); }},
        {"break_ops.break_long", [&e] { return e.break_long(0); }},
        {"break_ops.break_at_workrect", [&e] { return e.break_long(1); }},
        {"break_ops.break_at_marks", [&e] { return e.break_long(2); }},
        {"break_ops.half_break", [&e] { return e.break_long(3); }},
        {"break_ops.break_at_cross", [&e] { return e.break_at_cross(0, 0); }},
        {"break_ops.break_at_up", [&e] { return e.break_at_up(0, 0, 0); }},
        {"break_ops.break_outward", [&e] { return e.break_outward(); }},
        {"break_ops.break_at_vertex", [&e] { return e.break_at_vertex(0); }},
    };
}

int polylines_golden() {
    int n = 0;
    for (const auto& p : theEngine.m_pieces) n += p->count();
    return n;
}

int count_pen_lines(int sp) {
    int n = 0;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) n += pl->sp == sp;
    return n;
}

// Where the polylines along y = 900 (the strip) were cut: the middles of the gaps.
std::vector<double> strip_cuts() {
    std::vector<std::pair<double, double>> s;
    for (const Cpline* pl : lines_inside(0, 899, 3000, 901)) s.emplace_back(pl->points.front().x, pl->points.back().x);
    std::sort(s.begin(), s.end());
    std::vector<double> v;
    for (size_t i = 1; i < s.size(); ++i) v.push_back((s[i - 1].second + s[i].first) / 2);
    return v;
}

}  // namespace

TEST_F(CleanupBreakGolden, EachOperationMatchesItsGolden) {
    for (const GoldenOp& op : cleanup_break_ops()) {
        std::string got;
        for (const char* file : kOpsGoldenFiles) {
            SCOPED_TRACE(testing::Message() << op.golden << " " << file);
            std::string dir = std::string(file) == "cleanup_break_sample.dxf" ? kOpsData : kImportData;
            read_fresh(dir + file);
            EXPECT_EQ(op.run(), 0);
            got += std::string("== ") + file + "\n" + document_json(theEngine);
        }
        expect_ops_golden(op.golden, got);
    }
}

// The drawing reads as ezdxf says it holds: one polyline per entity, in file order, with the
// entity's vertices (closed ones closed again at the start) and the pens of the colour table.
TEST_F(CleanupBreakGolden, SampleReadsAsEzdxfWroteIt) {
    theEngine.m_smooth_del_mid = 0;  // the reader would drop the straight runs' middle points
    read_sample();
    std::string facts;
    ASSERT_EQ(vorn::read_file(kOpsData + "cleanup_break_sample.facts", &facts), vorn::ReadResult::ok);
    std::istringstream in(facts);
    std::string line;
    int i = 0;
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        std::istringstream f(line);
        std::string kind, layer;
        int colour = 0, closed = 0;
        f >> kind >> layer >> colour >> closed;
        std::vector<Cpt> pts;
        for (double x, y; f >> x >> y;) pts.emplace_back(x, y);
        if (closed) pts.push_back(pts.front());
        ASSERT_LT(i, theEngine.piece_count());
        const Cpline& pl = theEngine.m_pieces[i]->at(0);
        EXPECT_EQ(pl.sp, layer == "CUT" ? 5 : layer == "FRAME" ? 6 : 7);
        ASSERT_EQ(pl.count(), static_cast<int>(pts.size()));
        for (size_t k = 0; k < pts.size(); ++k) {
            EXPECT_NEAR(pl.points[k].x, pts[k].x, 1e-6) << k;
            EXPECT_NEAR(pl.points[k].y, pts[k].y, 1e-6) << k;
        }
        ++i;
    }
    EXPECT_EQ(i, theEngine.piece_count());
    EXPECT_EQ(polylines_golden(), i);
}

// What each clean-up removes from the sample, and which copy survives.
TEST_F(CleanupBreakGolden, CleanupFactsOnTheSample) {
    read_sample();
    const int all = polylines_golden();

    // Three copies of the line at y = 100, the third drawn backwards: the first removes the
    // second, the list closes up so the third is passed over, and the third, compared in its
    // turn, removes the first. The backward copy survives. Of the two squares the first stays.
    theEngine.del_repeat_plines(0.2, 0, 0, 0);
    EXPECT_EQ(polylines_golden(), all - 3);
    auto lines = lines_inside(100, 100, 400, 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points.front().x, 400);
    EXPECT_EQ(lines_inside(700, 100, 800, 200).size(), 1u);

    // The short line on the longer one goes whole; the longer one stays as it was; the
    // copies at y = 100 go too, since each lies on the first.
    read_sample();
    theEngine.del_overlap(0.2, 0);
    EXPECT_TRUE(lines_inside(300, 200, 400, 200).empty());
    auto longer = lines_inside(100, 200, 600, 200);
    ASSERT_EQ(longer.size(), 1u);
    EXPECT_EQ(longer[0]->count(), 2);
    EXPECT_EQ(lines_inside(100, 100, 400, 100).size(), 1u);
    // The polyline running back over itself loses the segment it retraces.
    auto retrace = lines_inside(900, 200, 1000, 260);
    for (const Cpline* pl : retrace) EXPECT_LE(pl->count(), 2);

    // Two closed squares of the same span: one stays.
    read_sample();
    theEngine.del_same_span(0.2);
    EXPECT_EQ(lines_inside(700, 100, 800, 200).size(), 1u);

    // The Z kink at y = 500: with del_two both vertices of its jog go and the run is one
    // straight line. (The spike, turning the other way at its tip, is taken for a Z too.)
    read_sample();
    ASSERT_EQ(lines_inside(100, 500, 500, 500.5).size(), 1u);
    EXPECT_EQ(lines_inside(100, 500, 500, 500.5)[0]->count(), 4);
    theEngine.del_z_nodes(40, 50, 180, 3, 1);
    ASSERT_EQ(lines_inside(100, 500, 500, 500.5).size(), 1u);
    EXPECT_EQ(lines_inside(100, 500, 500, 500.5)[0]->count(), 2);
    EXPECT_EQ(lines_inside(100, 600, 500, 600).size(), 1u);
    EXPECT_EQ(polylines_golden(), all);

    // The spike at (300.4, 606) goes; the run it stood on stays, ends and all.
    read_sample();
    theEngine.del_sharp_corner(8, 120, 30);
    auto run = lines_inside(100, 600, 500, 600);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0]->points.front().x, 100);
    EXPECT_EQ(run[0]->points.back().x, 500);
    EXPECT_TRUE(lines_inside(100, 600, 500, 607).size() == 1u);

    // The sheet frame (pen 6) goes; nothing else does.
    read_sample();
    theEngine.del_outer_frame();
    EXPECT_EQ(count_pen_lines(6), 0);
    EXPECT_EQ(polylines_golden(), all - 1);
}

// Where the break operations cut the strip at y = 900 (100 to 2900) of the sample.
TEST_F(CleanupBreakGolden, BreakFactsOnTheSample) {
    struct Case {
        const char* name;
        int type;
        std::vector<double> cuts;
    } cases[] = {
        {"break long", 0, {2390}},
        {"break at workrect", 1, {2389}},
        // Marks at 50 (too near the left end), 500 and 503 (one position), 1500 and 2600.
        {"break at marks", 2, {499, 1499, 2599}},
        {"half break", 3, {1612}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        read_sample();
        EXPECT_EQ(theEngine.break_long(c.type), 0);
        auto got = strip_cuts();
        ASSERT_EQ(got.size(), c.cuts.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.cuts[i], 0.01) << i;
        EXPECT_EQ(count_pen_lines(7), 5);  // marks are never broken
    }
    // Crossings: the X gives four parts, the T three, the three lines through one point six.
    read_sample();
    theEngine.break_at_cross(0, 0);
    EXPECT_EQ(lines_inside(1000, 400, 1200, 600).size(), 4u);
    EXPECT_EQ(lines_inside(1300, 400, 1500, 600).size(), 3u);
    EXPECT_EQ(lines_inside(1600, 400, 1800, 600).size(), 6u);
}
