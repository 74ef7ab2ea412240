// The older HPGL method: statements cut at ';', pair lists, relative plotting, one-degree arcs,
// circles by the chord tolerance, pens, labels, and files it refuses.
#include <cmath>

#include "document_json.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "import_fixture.h"
#include "platform/files.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

int read_hpgl_old(std::string_view bytes) { return vorn::read_hpgl_old_data(theEngine, bytes); }

struct OldCase {
    const char* name;
    const char* input;
    std::vector<Pts> paths;  // each piece's polyline, in order
    std::vector<int> pens;
};

// Coordinates in mm (40 plotter units each).
const OldCase kOldCases[] = {
    {"pu_pd_pairs", "IN;SP1;PU400,400;PD800,400,800,800;PU;", {{{10, 10}, {20, 10}, {20, 20}}}, {1}},
    {"relative_then_absolute", "PR;PU400,0;PD400,0,0,400;PA0,0;", {{{10, 0}, {20, 0}, {20, 10}, {0, 0}}}, {1}},
    {"search_goes_on_behind_parameters", "PU0,0PD4000,0", {{{0, 0}, {100, 0}}}, {1}},
    {"pu_line_feed_ends_statement", "PU\nPD4000,0;", {}, {}},
    {"blank_separated_pairs", "PU0,0;PD10 20 30 40;", {{{0, 0}, {0.25, 0.5}, {0.75, 1}}}, {1}},
    {"blank_after_comma_pair", "PU0,0;PD10,10 20,20;", {{{0, 0}, {0.25, 0.25}}}, {1}},
    {"line_feed_ends_parameters", "PU0,0;PD10,10,\n20,20;", {{{0, 0}, {0.25, 0.25}}}, {1}},
    {"sp9_is_pen_1", "SP9;PU0,0;PD400,0;", {{{0, 0}, {10, 0}}}, {1}},
    {"sp_without_digits_is_pen_0", "SP;PU0,0;PD400,0;", {{{0, 0}, {10, 0}}}, {0}},
    {"sp3_in_a_run", "SP1;PU0,0;PD400,0;SP3;PD400,400;PU;", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, {1, 3}},
    {"label_text_searched_on", "PU0,0;LBpen PD400,0;", {{{0, 0}, {10, 0}}}, {1}},
    {"lbsample_is_no_label", "SP1;LBSAMPLE;", {}, {}},
    {"ci_without_parameters_ignored", "PU0,0;CI;PD400,0;", {{{0, 0}, {10, 0}}}, {1}},
    {"pupa_ends_relative", "PR;PU400,0;PUPA0,0;PD400,0;", {{{0, 0}, {10, 0}}}, {1}},
};

}  // namespace

class HpglOldTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
    }
};

TEST_F(HpglOldTest, StatementsMakePolylines) {
    for (const OldCase& c : kOldCases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        EXPECT_EQ(read_hpgl_old(c.input), 0);
        EXPECT_TRUE(sink.shown.empty());
        ASSERT_EQ(pieces(), static_cast<int>(c.paths.size()));
        for (size_t i = 0; i < c.paths.size(); ++i) {
            expect_points(pline(static_cast<int>(i)), c.paths[i], 1e-9);
            EXPECT_EQ(pline(static_cast<int>(i)).sp, c.pens[i]);
        }
    }
}

TEST_F(HpglOldTest, ArcsInOneDegreeSteps) {
    ASSERT_EQ(read_hpgl_old("PU0,0;PD;AA0,4000,90;PD4000,4000;"), 0);
    ASSERT_EQ(pieces(), 2);
    const Cpline& arc = pline(0);
    ASSERT_EQ(arc.count(), 91);  // the start (once: its copy is cleaned) and 90 steps
    for (int k = 0; k < arc.count(); ++k) {
        double a = k * kPi / 180;
        EXPECT_NEAR(arc.points[k].x, 100 * std::sin(a), 1e-9);
        EXPECT_NEAR(arc.points[k].y, 100 - 100 * std::cos(a), 1e-9);
    }
    // The next PD starts a polyline of only its own point.
    expect_points(pline(1), {{100, 100}, {100, 100}});

    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_old("PU0,0;PD;AA0,4000,2.5;"), 0);
    ASSERT_EQ(pieces(), 1);
    ASSERT_EQ(pline(0).count(), 4);
    const double steps[] = {0, 1, 2, 2.5};
    for (int k = 0; k < 4; ++k) {
        double a = steps[k] * kPi / 180;
        EXPECT_NEAR(pline(0).points[k].x, 100 * std::sin(a), 1e-9);
        EXPECT_NEAR(pline(0).points[k].y, 100 - 100 * std::cos(a), 1e-9);
    }
    // Clockwise for a negative sweep; a damaged sweep stops at two turns.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_old("PU0,0;PD;AA0,4000,-90;"), 0);
    EXPECT_NEAR(pline(0).points.back().x, -100, 1e-9);
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_old("PU0,0;PD;AA0,40,1000000000000;"), 0);
    EXPECT_LE(pline(0).count(), 722);
    // Fewer than two commas: the statement ends, nothing is drawn.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_old("PU0,0;PD;AA0,4000;"), 0);
    EXPECT_EQ(pieces(), 1);
    EXPECT_EQ(pline(0).count(), 2);
}

TEST_F(HpglOldTest, CirclePointCountFromChordTolerance) {
    struct Case {
        const char* input;
        double r;
        int points;
    };
    const Case cases[] = {
        {"PU0,0;CI400;", 10, 157},     // trunc(157.08) - 1 = 156 segments
        {"PU0,0;CI40;", 1, 61},        // at least 60
        {"PU0,0;CI400000;", 10000, 721},  // at most 720
        {"PU0,0;CI400,5;", 10, 157},   // the chord value is not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_hpgl_old(c.input), 0);
        ASSERT_EQ(pieces(), 1);
        const Cpline& pl = pline(0);
        EXPECT_EQ(pl.count(), c.points);
        EXPECT_EQ(pl.points.front().x, c.r);
        EXPECT_EQ(pl.points.back().x, c.r);
        EXPECT_EQ(pl.points.back().y, 0);
        // Counter-clockwise from (r, 0).
        EXPECT_GT(pl.points[1].y, 0);
        for (const Cpt& p : pl.points) EXPECT_NEAR(std::hypot(p.x, p.y), c.r, 1e-9);
    }
}

TEST_F(HpglOldTest, TextSettingsAndLabels) {
    ASSERT_EQ(read_hpgl_old("SI0.2,0.3;"), 0);
    EXPECT_NEAR(theEngine.m_text_height, 3, 1e-12);
    ASSERT_EQ(read_hpgl_old("SI0.3;"), 0);
    EXPECT_EQ(theEngine.m_text_height, 0);
    theEngine.m_text_height = 10;
    theEngine.m_import_text_mode = 0;
    ASSERT_EQ(read_hpgl_old("DI0,1;PU400,400;LBtext\x03;"), 0);
    EXPECT_EQ(theEngine.m_text, "text");
    EXPECT_NEAR(theEngine.m_text_angle, 90, 1e-9);
    EXPECT_GT(pieces(), 0);
    // Other text settings make nothing.
    theEngine.m_import_text_mode = 1;
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_old("PU400,400;LBtext\x03;"), 0);
    EXPECT_EQ(pieces(), 0);
    EXPECT_EQ(theEngine.m_text_angle, 0);
    // Label bytes are GBK.
    ASSERT_EQ(read_hpgl_old("LB\xC7\xB0\x03;"), 0);
    EXPECT_EQ(theEngine.m_text, "\xE5\x89\x8D");
}

TEST_F(HpglOldTest, AppendsAtPltRate) {
    ASSERT_EQ(read_hpgl_old("PU0,0;PD400,0,400,400;"), 0);
    theEngine.end_edit(1);
    theEngine.m_add_file = 1;
    theEngine.m_plt_rate = 2;
    ASSERT_EQ(read_hpgl_old("PU400,400;PD800,400;"), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(0), {{0, 0}, {10, 0}, {10, 10}});
    expect_points(pline(1), {{15, 0}, {35, 0}}, 1e-9);
}

TEST_F(HpglOldTest, RefusedFilesLeaveTheDrawing) {
    const std::string cases[] = {"", "pu0,0;pd400,0;", "IN;", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10),
                                 "PU0,0;PD" + std::string(400, '7') + ",0;"};
    for (int append : {0, 1}) {
        for (const std::string& c : cases) {
            SCOPED_TRACE(c.substr(0, 20) + " append " + std::to_string(append));
            theEngine.new_document(nullptr);
            theEngine.m_add_file = 0;
            ASSERT_EQ(read_hpgl_old("PU0,0;PD400,0;"), 0);
            theEngine.end_edit(1);
            std::string before = drawing_bytes();
            int count = theEngine.m_undo_count, head = theEngine.m_undo_head;
            theEngine.m_add_file = append;
            sink.shown.clear();
            EXPECT_EQ(read_hpgl_old(c), 1);
            EXPECT_EQ(drawing_bytes(), before);
            EXPECT_EQ(theEngine.m_undo_count, count);
            EXPECT_EQ(theEngine.m_undo_head, head);
            EXPECT_EQ(sink.shown.size(), 1u);
        }
    }
}

TEST_F(HpglOldTest, WrittenFileAsTheLandedReaderReadsIt) {
    const std::string file = std::string(VORN_TEST_DATA) + "/import/pstoedit_sample.hpgl";
    theEngine.m_auto_del_isolate = 1;
    theEngine.m_auto_del_near = 1;
    ASSERT_EQ(theEngine.read_hpgl(file, 0), 0);
    std::string landed = document_json(theEngine);
    theEngine.new_document(nullptr);
    ASSERT_EQ(theEngine.read_hpgl_old(file), 0);
    EXPECT_EQ(document_json(theEngine), landed);
}

namespace {

struct OldSkippedCase {
    const char* name;
    const char* input;
    const char* line;  // the read's "not read" line; "" none
};

// What the older method does not read is named as the current reader names it; relative
// plotting it reads, the corner marks of AT and TB it does not.
const OldSkippedCase kOldSkippedCases[] = {
    {"relative plotting is read", "PR;PU400,0;PD400,0;PA0,0;", ""},
    {"arcs and marks", "PU0,0;PD400,0;AR0,400,90;AT100,100,200,0;TB1,4000,4000;",
     "not read: 1 AR (relative arc), 1 AT (three-point arc or marks), 1 TB (marks)"},
    {"scaling and rotation", "IP0,0,4000,4000;SC0,100,0,100;RO90;PU0,0;PD400,0;",
     "not read: 1 IP (scaling points), 1 SC (scaling), 1 RO (rotation)"},
    {"scaling points alone", "IN;IP0,0,4000,4000;SC;RO0;PU0,0;PD400,0;", ""},
    {"lower case", "PU0,0;PD400,0;pd800,0;pu;", "not read: 1 pd (lower case), 1 pu (lower case)"},
    {"a label holding instruction letters", "PU0,0;PD400,0;LBPR SC RO90 pd\x03;", ""},
    // The method ends a label at its statement's ';' as well as at ETX, and reads on from there.
    {"a label ended by a semicolon", "PU0,0;PD400,0;LBa;SC1,2,3,4 EA4\x03;", "not read: 1 SC (scaling), 1 EA (rectangle)"},
    {"polygon mode", "PU0,0;PM0;PD400,0,400,400;PM2;EP;FP;PU;",
     "not read: 2 PM (polygon mode), 1 EP (polygon outline), 1 FP (polygon fill)"},
    // Numbers are passed eight bytes at a time: the letters after them are still found.
    {"an instruction after a long run of numbers", "PU0,0;PD400,0,400,400,800,800,1200,1200,1600,1600RO90;PD1,1;EA4",
     "not read: 1 RO (rotation), 1 EA (rectangle)"},
};

}  // namespace

TEST_F(HpglOldTest, PassedOverInstructionsAreNamed) {
    for (const OldSkippedCase& c : kOldSkippedCases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_hpgl_old(c.input), 0);
        EXPECT_EQ(vorn::not_read().reported, c.line);
    }
}
