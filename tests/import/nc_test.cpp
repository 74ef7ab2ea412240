// The NC, Gerber and CUT reader: G-code statements, cutter statements, punches, tools, the
// dialects and scales of the extensions, and files it refuses without touching the drawing.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "import/frame.h"
#include "import/not_read.h"
#include "import_fixture.h"
#include "machine/feedback.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

int read_nc(std::string_view bytes, int dialect = 0, double scale = 1.0) {
    return vorn::read_nc_data(theEngine, bytes, dialect, scale);
}

struct NcCase {
    const char* name;
    std::string input;
    int dialect;
    double scale;
    std::vector<Pts> paths;  // first polyline of each piece, in order
    std::vector<int> pens;   // -1: not checked
};

// Coordinates in mm, after the reader's cleaning: a knife-up point and the start point it
// comes before are one vertex. Pens: d1 5, m14 6, i-notch 7, hole 8, m43 9 (set in the fixture).
const NcCase kCasesNc[] = {
    {"g00_g01_path_and_end_point", "G00 X10 Y20\nG01 X30 Y20\nG01 X30 Y40\nG00 X0 Y0\n", 0, 1,
     {{{10, 20}, {30, 20}, {30, 40}}, {{0, 0}, {0, 0}}}, {-1, -1}},
    // One digit, leading zeros and either case are one code, as exporters write them; a longer
    // code that starts alike (G21 millimetres, G04 dwell) is none of them.
    {"one_digit_codes", "G0 X10 Y20\nG1 X30 Y20\nG1 X30 Y40\n", 0, 1, {{{10, 20}, {30, 20}, {30, 40}}}, {1}},
    {"leading_zeros_and_case", "G000X10Y20\ng001 x30 y20\nG0001X30Y40\n", 0, 1, {{{10, 20}, {30, 20}, {30, 40}}}, {1}},
    {"longer_codes_alike", "G21\nG0 X10 Y20\nG04 P1\nG1 X30 Y20\nG30\n", 0, 1, {{{10, 20}, {30, 20}}}, {1}},
    {"g91_moves_from_position", "G00 X10 Y10\nG91\nG01 X5 Y0\nG01 X0 Y5\n", 0, 1,
     {{{10, 10}, {15, 10}, {15, 15}}}, {-1}},
    {"x_only_keeps_last_y_read", "G00 X10 Y10\nG91\nG01 X5 Y0\nG01 X5\n", 0, 1,
     {{{10, 10}, {15, 10}, {5, 0}}}, {-1}},
    {"g90_back_to_absolute", "G91\nG00 X10 Y10\nG90\nG01 X20 Y10\n", 0, 1, {{{10, 10}, {20, 10}}}, {-1}},
    {"g03_r_absolute_is_straight", "G00 X0 Y0\nG03 X10 Y10 R10\n", 0, 1, {{{0, 0}, {10, 10}}}, {-1}},
    {"g03_r_unequal_is_straight", "G00 X0 Y0\nG91\nG03 X10 Y8 R10\n", 0, 1, {{{0, 0}, {10, 8}}}, {-1}},
    {"g02_small_i_is_straight", "G00 X0 Y0\nG02 X20 Y0 I0.002 J0\n", 0, 1, {{{0, 0}, {20, 0}}}, {-1}},
    {"g02_x_only_straight", "G00 X0 Y5\nG02 X20\n", 0, 1, {{{0, 5}, {20, 5}}}, {-1}},
    {"gerber_statements", "M15*X100Y200*M14*X300Y200*M15*", 1, 1, {{{10, 20}, {30, 20}}}, {6}},
    {"same_text_as_ger", "M15*X100Y200*M14*X300Y200*M15*", 2, 2.54, {{{25.4, 50.8}, {76.2, 50.8}}}, {6}},
    {"d1_d2_path", "M15*X0Y0*D1*X100Y0*X100Y100*D2*", 2, 1, {{{0, 0}, {10, 0}, {10, 10}}}, {5}},
    {"punch_nc_hole_pen", "M15*X100Y100M43*", 0, 1, {{}}, {8}},
    {"punch_gbr_m43_pen", "M15*X100Y100M43*", 1, 1, {{}}, {9}},
    // The knife-up pair and the next one stay a path of their own (stored at the end).
    {"m14_after_pair_is_lost", "M15*X100Y100M14*X200Y100*M15*", 1, 1, {{{10, 10}, {20, 10}}}, {-1}},
    {"m19_i_notch", "M15*X0Y0*M19*X0Y50*M15*", 1, 1, {{{0, 0}, {0, 0}}, {{0, 0}, {0, 5}}}, {4, 7}},
    {"cutter_after_gcode_keeps_rest", "G00 X5 Y5\nG01 X50 Y5\nM15*X0Y0*M14*X100Y0*M15*", 1, 1,
     {{{0, 0}, {10, 0}}}, {6}},
    {"t0_then_t1_pen_2", "T0\nT1\nG00 X0 Y0\nG01 X10 Y0\n", 0, 1, {{{0, 0}, {10, 0}}}, {2}},
    {"t1_alone_pen_1", "T1\nG00 X0 Y0\nG01 X10 Y0\n", 0, 1, {{{0, 0}, {10, 0}}}, {1}},
    {"h_changes_pen_mid_path", "G00 X0 Y0\nG01 X10 Y0\nH3\nG01 X10 Y10\n", 0, 1,
     {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, {-1, 3}},
    {"last_statement_without_end", "M15*X0Y0*M14*X100Y0", 2, 1, {{{0, 0}, {10, 0}}}, {6}},
    {"comma_after_x", "M15*X,100Y0*M14*X,200Y0*M15*", 2, 1, {{{10, 0}, {20, 0}}}, {6}},
    {"nul_nul_ends", std::string("M15*X0Y0*M14*X100Y0*\0\0X500Y0*M15*", 34), 2, 1,
     {{{0, 0}, {10, 0}}}, {6}},
    // G-code as post-processors write it: blanks and tabs in and between words, comments, lower case.
    {"blanks_in_words", "G00 X 10 Y 20\nG01 X 30 Y 20\nG 01 X30 Y 4 0\n", 0, 1, {{{10, 20}, {30, 20}, {30, 40}}}, {-1}},
    {"tabs_in_words", "G00\tX10\tY20\nG01\tX\t30\tY-\t20\n", 0, 1, {{{10, 20}, {30, -20}}}, {-1}},
    {"comments_passed_over", "(bracket M15*) G00 X10 Y20 (start)\nG01 X30 Y20 ; edge G01 X99 Y99\n; G00 X0 Y0\n"
                             "G01 (no end\nG01 X30 (mid) Y40\n", 0, 1, {{{10, 20}, {30, 20}, {30, 40}}}, {-1}},
    {"lower_case", "g00 x10 y20\ng01 x30 y20\ng01 x30 y40\n", 0, 1, {{{10, 20}, {30, 20}, {30, 40}}}, {-1}},
    {"tool_after_m06", "M06 T 2\nG00 X0 Y0\nG01 X10 Y0\nM06 T3\nG00 X0 Y5\nG01 X10 Y5\n", 0, 1,
     {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}}, {2, 3}},
    // The cutter grammar keeps its blanks: "L" without one is no label, a lower-case m no code.
    {"cutter_keeps_its_blanks", "M15*X0Y0*M14*X100Y0*m15*X 200Y0*M15*", 2, 1, {{{0, 0}, {10, 0}}}, {6}},
};

}  // namespace

class NcTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Cengine& e = theEngine;
        e.m_auto_del_isolate = 0;
        e.m_auto_del_near = 0;
        e.m_gbr_d1_sp = 5;
        e.m_gbr_m14_sp = 6;
        e.m_i_notch_sp = 7;
        e.m_hole_sp = 8;
        e.m_gbr_m43_sp = 9;
        e.m_gbr_m43_dia = 3;
        e.m_gbr_line_scale = 1;
        e.m_show_nc_label = 1;
        e.m_import_encoding = 1;
        e.m_text_mark_sp = 3;
        e.m_fill_closed_outer = 0;
    }
    // Counts of the drawing and the undo ring that a refused file must leave as they were.
    struct State {
        std::string bytes;
        int undo_count, undo_head;
        bool operator==(const State&) const = default;
    };
    static State state() { return {drawing_bytes(), theEngine.m_undo_count, theEngine.m_undo_head}; }
    // The pieces of more than one place, as a run cuts them: a move's end point alone is none.
    static std::vector<const Cpline*> cut_paths() {
        std::vector<const Cpline*> cut;
        for (int i = 0; i < pieces(); ++i) {
            const Cpline& pl = pline(i);
            const Cpt& a = pl.points.front();
            if (std::any_of(pl.points.begin(), pl.points.end(), [&](const Cpt& p) { return p.x != a.x || p.y != a.y; }))
                cut.push_back(&pl);
        }
        return cut;
    }
};

TEST_F(NcTest, StatementsMakePaths) {
    for (const NcCase& c : kCasesNc) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        EXPECT_EQ(read_nc(c.input, c.dialect, c.scale), 0);
        EXPECT_TRUE(sink.shown.empty());
        ASSERT_EQ(pieces(), static_cast<int>(c.paths.size()));
        for (size_t i = 0; i < c.paths.size(); ++i) {
            const Cpline& pl = pline(static_cast<int>(i));
            if (!c.paths[i].empty()) expect_points(pl, c.paths[i], 1e-9);
            if (c.pens[i] >= 0) {
                EXPECT_EQ(pl.sp, c.pens[i]) << "piece " << i;
            }
        }
    }
}


// A single-tool exporter writes no tool word: before, its moves took pen 0 and a run ended 3
// with "SP0 lines are not sent", which did not say why. They are cut with pen 1, and the read
// line says that no tool word was given; a tool word before the cuts says nothing.
TEST_F(NcTest, WithoutToolWordCutsWithPenOne) {
    struct Case {
        const char* name;
        const char* input;
        int dialect;
        std::vector<int> pens;  // of the cut paths
        bool said;
    } cases[] = {
        {"no tool word", "G0 X0 Y0\nG1 X10 Y0\nG0 X0 Y5\nG1 X10 Y5\n", 0, {1, 1}, true},
        {"a tool word first", "T2\nG0 X0 Y0\nG1 X10 Y0\n", 0, {2}, false},
        {"a tool word after the first move", "G0 X0 Y0\nM6 T3\nG1 X10 Y0\n", 0, {3}, false},
        {"cut before the tool word", "G0 X0 Y0\nG1 X10 Y0\nT2\nG0 X0 Y5\nG1 X10 Y5\n", 0, {1, 2}, true},
        {"a cutter file", "M15*X0Y0*M14*X100Y0*M15*", 1, {6}, false},
    };
    theEngine.m_language = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_nc(c.input, c.dialect), 0);
        std::vector<int> pens;
        for (const Cpline* pl : cut_paths()) pens.push_back(pl->sp);
        EXPECT_EQ(pens, c.pens);
        const std::string line = drawing_summary(theEngine);
        EXPECT_EQ(line.find("; no tool word (T or H): cut with pen 1") != std::string::npos, c.said) << line;
        EXPECT_EQ(vorn::not_read().reported, "");  // nothing is left out: a job of it is sent whole
    }
    theEngine.m_language = 1;
    ASSERT_EQ(read_nc(cases[0].input), 0);
    EXPECT_EQ(vorn::read_notes_text(1), "; 没有刀具指令 (T或H): 用笔1切割");
}

// Hand-written G-code as exporters write it (tests/data/import/handwritten_one_digit.nc in one-
// digit words with the beam switched by M3 and M5, handwritten_gcodetools.nc as Inkscape's
// Gcodetools writes it, with depths, feeds and comments): a rectangle and a circle each, cut
// as the file's own coordinates say, with pen 1.
TEST_F(NcTest, ExportersGcodeIsCutAsWritten) {
    struct Case {
        const char* file;
        std::vector<std::pair<double, double>> outline;
        double cx, cy, r;  // the hole
    } cases[] = {
        {"handwritten_one_digit.nc", {{10, 10}, {70, 10}, {70, 50}, {10, 50}, {10, 10}}, 40, 30, 10},
        {"handwritten_gcodetools.nc", {{100, 10}, {140, 10}, {140, 40}, {100, 40}, {100, 10}}, 120, 25, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_nc(data_file(std::string(VORN_TEST_DATA) + "/import/" + c.file)), 0);
        const std::vector<const Cpline*> cut = cut_paths();
        ASSERT_EQ(cut.size(), 2u);
        expect_points(*cut[0], c.outline, 1e-9);
        const Cpline& hole = *cut[1];
        EXPECT_GT(hole.count(), 30);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const Cpt& p : hole.points) {
            EXPECT_NEAR(std::hypot(p.x - c.cx, p.y - c.cy), c.r, 0.05);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // All round, back to its start.
        EXPECT_NEAR(x1 - x0, 2 * c.r, 0.05);
        EXPECT_NEAR(y1 - y0, 2 * c.r, 0.05);
        EXPECT_NEAR(hole.points.front().x, hole.points.back().x, 1e-9);
        EXPECT_NEAR(hole.points.front().y, hole.points.back().y, 1e-9);
        for (const Cpline* pl : cut) EXPECT_EQ(pl->sp, 1);
        EXPECT_EQ(vorn::read_notes_text(2), "; no tool word (T or H): cut with pen 1");
        EXPECT_EQ(vorn::not_read().reported, "");
    }
}

// hp2xx's "-m nc" of a plot (tests/data/import/make_hp2xx_nc.sh): every address letter apart
// from its number, comments after ';', "M06 T 2" tool changes and Z moves for the pen. The
// plot's rectangle and line come out with pen 1 and its circle with pen 2, in millimetres.
TEST_F(NcTest, Hp2xxOutputIsReadAsPlotted) {
    theEngine.m_auto_del_isolate = 1;
    ASSERT_EQ(read_nc(data_file(std::string(VORN_TEST_DATA) + "/import/hp2xx_plot.nc")), 0);
    EXPECT_TRUE(sink.shown.empty());
    const std::vector<const Cpline*> cut = cut_paths();
    ASSERT_EQ(cut.size(), 3u);
    expect_points(*cut[0], {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, 1e-9);
    EXPECT_EQ(cut[0]->sp, 1);
    EXPECT_GT(cut[1]->count(), 30);
    for (const Cpt& p : cut[1]->points) EXPECT_NEAR(std::hypot(p.x - 25, p.y - 25), 10, 0.01);
    EXPECT_EQ(cut[1]->sp, 2);
    expect_points(*cut[2], {{150, 0}, {175, 25}}, 1e-9);
    EXPECT_EQ(cut[2]->sp, 1);
}

TEST_F(NcTest, PunchIsACircleOfTheDiameter) {
    ASSERT_EQ(read_nc("M15*X100Y100M43*", 1), 0);
    ASSERT_EQ(pieces(), 1);
    for (const Cpt& p : pline(0).points) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 1.5, 1e-9);
    EXPECT_TRUE(pline(0).is_closed(1));
}

TEST_F(NcTest, ArcsAboutTheirCentres) {
    struct Case {
        const char* name;
        const char* input;
        double cx, cy, r;
        double end_x, end_y;
        bool clockwise;
    };
    const Case cases[] = {
        {"g03_incremental_quarter", "G00 X0 Y0\nG91\nG03 X10 Y10 R10\n", 0, 10, 10, 10, 10, false},
        {"g02_centre_half_circle", "G00 X0 Y0\nG02 X20 Y0 I10 J0\n", 10, 0, 10, 20, 0, true},
        {"g03_centre_half_circle", "G00 X0 Y0\nG03 X20 Y0 I10 J0\n", 10, 0, 10, 20, 0, false},
        {"g2_one_digit", "G0 X0 Y0\nG2 X20 Y0 I10 J0\n", 10, 0, 10, 20, 0, true},
        // Engraving exporters give the depth between the end and the centre.
        {"g02_with_depth", "G00 X0 Y0\nG02 X20 Y0 Z-0.125 I10 J0 F400\n", 10, 0, 10, 20, 0, true},
    };
    for (int arc_mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " arc mode " + std::to_string(arc_mode));
            theEngine.new_document(nullptr);
            theEngine.m_arc_mode = arc_mode;
            ASSERT_EQ(read_nc(c.input), 0);
            ASSERT_EQ(pieces(), 1);
            const Cpline& pl = pline(0);
            ASSERT_GE(pl.count(), 2);
            for (const Cpt& p : pl.points) EXPECT_NEAR(std::hypot(p.x - c.cx, p.y - c.cy), c.r, 1e-6);
            EXPECT_NEAR(pl.points.back().x, c.end_x, 1e-6);
            EXPECT_NEAR(pl.points.back().y, c.end_y, 1e-6);
            // The turn from start to the first step: clockwise is negative.
            double turn = 0;
            for (int i = 1; i < pl.count(); ++i) {
                const Cpt& a = pl.points[i - 1];
                const Cpt& b = pl.points[i];
                turn += (a.x - c.cx) * (b.y - c.cy) - (a.y - c.cy) * (b.x - c.cx);
                if (arc_mode == 1 && b.bulge != 0) {
                    EXPECT_EQ(b.bulge < 0, c.clockwise) << "vertex " << i;
                }
            }
            if (arc_mode == 0) {
                EXPECT_EQ(turn < 0, c.clockwise);
            }
        }
    }
}

// An arc cut as a straight segment (by radius in absolute mode, an incremental one that is no
// quarter, one with its centre on its start, one without Y) is named with its count, so the job
// ends as sent in part; arcs cut about their centres name nothing.
TEST_F(NcTest, ArcsCutStraightAreNamed) {
    struct Case {
        const char* name;
        const char* input;
        const char* said;
    };
    const Case cases[] = {
        {"radius, absolute", "G00 X0 Y0\nG03 X10 Y10 R10\nG02 X20 Y0 R10\n",
         "not read: 2 G02/G03 arcs cut as straight segments"},
        {"incremental, no quarter", "G00 X0 Y0\nG91\nG03 X10 Y8 R10\n", "not read: 1 G02/G03 arcs cut as straight segments"},
        {"centre on its start", "G00 X0 Y0\nG02 X20 Y0 I0.002 J0\n", "not read: 1 G02/G03 arcs cut as straight segments"},
        {"no y", "G00 X0 Y5\nG02 X20\n", "not read: 1 G02/G03 arcs cut as straight segments"},
        {"incremental quarter", "G00 X0 Y0\nG91\nG03 X10 Y10 R10\n", ""},
        {"about a centre", "G00 X0 Y0\nG02 X20 Y0 I10 J0\nG03 X40 Y0 I10 J0\n", ""},
    };
    theEngine.m_language = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_nc(c.input), 0);
        EXPECT_EQ(vorn::not_read().reported, c.said);
    }
}

TEST_F(NcTest, ToolsAndTagsCarryOver) {
    // A label's size code goes into the tag of what follows it.
    theEngine.m_show_nc_label = 0;
    ASSERT_EQ(read_nc("M15*L PIECE SIZE:XL*X0Y0*M14*X100Y0*M15*X100Y100M43*", 2), 0);
    ASSERT_GE(pieces(), 2);
    const Cpline& outline = pline(pieces() - 2);
    const Cpline& hole = pline(pieces() - 1);
    EXPECT_EQ(static_cast<uint32_t>(outline.tag), 0x60000000u);
    EXPECT_EQ(static_cast<uint32_t>(hole.tag), 0x60000000u);
    EXPECT_EQ(theEngine.m_fill_closed_outer, 1);
}

TEST_F(NcTest, ExtensionsReadWithTheirDialectAndScale) {
    // A .gbr line scale that shows whether the dialect 1 rule ran; the punch pen shows the
    // dialect (hole pen only in dialect 0).
    theEngine.m_gbr_line_scale = 2;
    const char* kFile = "M15*X100Y200*M14*X300Y200*M15*X100Y100M43*";
    struct Case {
        const char* name;
        ImportFrom from;
        double factor;
        int hole_pen;
    };
    const Case cases[] = {
        {"a.nc", ImportFrom::open, 1, 8},          {"a.nc", ImportFrom::hot_folder, 1, 8},
        {"a.nc", ImportFrom::drop, 1, 8},          {"a.NC", ImportFrom::command_line, 1, 8},
        {"a.nc", ImportFrom::preview, 1, 8},       {"a.nc", ImportFrom::history, 1, 8},
        {"a.gbr", ImportFrom::open, 2, 9},         {"a.gbr", ImportFrom::drop, 2, 9},
        {"a.gbr", ImportFrom::command_line, 2, 9}, {"a.gbr", ImportFrom::preview, 2, 9},
        {"a.gbr", ImportFrom::history, 1, 8},      {"a.ger", ImportFrom::open, 2.54, 9},
        {"a.ger", ImportFrom::history, 2.54, 9},   {"a.ger", ImportFrom::drop, 2.54, 9},
        {"a.cut", ImportFrom::open, 1, 9},         {"a.cut", ImportFrom::history, 1, 9},
        {"a.cut", ImportFrom::command_line, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(static_cast<int>(c.from)));
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(fixture(c.name, kFile), static_cast<int>(c.from)), 0);
        ASSERT_EQ(pieces(), 2);
        double f = c.factor;
        expect_points(pline(0), {{10 * f, 20 * f}, {30 * f, 20 * f}}, 1e-9);
        EXPECT_EQ(pline(1).sp, c.hole_pen);
    }
    // Tables that have no NC reader refuse the file.
    EXPECT_EQ(theEngine.read_by_extension(fixture("a.gbr", kFile), static_cast<int>(ImportFrom::hot_folder)), -2);
    EXPECT_EQ(theEngine.read_by_extension(fixture("a.nc", kFile), static_cast<int>(ImportFrom::batch)), -2);
}

TEST_F(NcTest, RefusedFilesLeaveTheDrawing) {
    const std::string kData = std::string(VORN_TEST_DATA) + "/import/";
    const char* kGerber =
        "file data error\n\nan RS-274X Gerber file (a circuit board's photoplot: %FS, %MO, apertures) is not a "
        "cutter file";
    struct Case {
        const char* name;
        std::string input;
        int rc;
        const char* message;
    };
    const Case cases[] = {
        {"g01_after_m15", "M15*X0Y0*M14*X100Y0*M15*G01 X5 Y5\n", -2, "NC type 2 error"},
        {"g00_after_m14", "M14*G00 X5 Y5\n", -2, "NC type 2 error"},
        {"g02_after_m15", "M15*G02 X5 Y5 I1 J0\n", -2, "NC type 2 error"},
        {"empty", "", 1, "file data error\n\nno statement of an NC or cutter file"},
        {"blanks_only", "\n \n  *\n", 1, "file data error\n\nno statement of an NC or cutter file"},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20), 1,
         "file data error\n\nno statement of an NC or cutter file"},
        {"huge_number", "G00 X0 Y0\nG01 X" + std::string(400, '9') + " Y0\n", 1,
         "file data error\n\na number out of range"},
        // A circuit board's Gerber in inches once went out as one 2.39 m line along the table.
        {"rs274x_gerber", data_file(kData + "handwritten_board.gbr"), 1, kGerber},
        {"rs274x_by_gerbv", data_file(kData + "gerbv_board.gbr"), 1, kGerber},
        {"rs274x_aperture_first", "G04 board*\n%ADD10C,0.010*%\nX0Y0D02*\nG01X20000Y0D01*\n", 1, kGerber},
    };
    for (int append : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " append " + std::to_string(append));
            theEngine.new_document(nullptr);
            theEngine.m_add_file = 0;
            ASSERT_EQ(read_nc("G00 X0 Y0\nG01 X10 Y0\nG01 X10 Y10\n"), 0);
            theEngine.end_edit(1);
            Cremark r;
            r.text = "kept";
            theEngine.m_remarks.push_back(r);
            State before = state();
            theEngine.m_add_file = append;
            sink.shown.clear();
            EXPECT_EQ(read_nc(c.input, 1), c.rc);
            theEngine.end_edit(1);
            EXPECT_TRUE(state() == before);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
        }
    }
}

TEST_F(NcTest, CutterAfterGcodeDropsOnlyThisReadsPieces) {
    theEngine.m_add_file = 0;
    ASSERT_EQ(read_nc("G00 X0 Y0\nG01 X10 Y0\n"), 0);
    theEngine.end_edit(1);
    theEngine.m_add_file = 1;
    ASSERT_EQ(read_nc("G00 X0 Y0\nG01 X50 Y0\nG00 X0 Y0\nM15*X0Y0*M14*X0Y100*M15*", 1), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(0), {{0, 0}, {10, 0}});
    // The cutter path, placed beside the old drawing with the gap.
    EXPECT_NEAR(pline(1).points[0].x, 15, 1e-9);
    EXPECT_NEAR(pline(1).points.back().y - pline(1).points[0].y, 10, 1e-9);
}

TEST_F(NcTest, MissingFile) {
    EXPECT_EQ(theEngine.read_nc_gerber_cut(theEngine.m_exe_dir + "missing.nc", 0, 1.0), 1);
    EXPECT_TRUE(sink.shown.empty());
}

// A file over the read cap is refused before anything is read, with the reason; the older
// methods say the same.
TEST_F(NcTest, FileOverTheReadCap) {
    ASSERT_EQ(read_nc("G00 X0 Y0\nG01 X10 Y0\n"), 0);
    theEngine.end_edit(1);
    State before = state();
    const std::string base = theEngine.m_exe_dir + "big";
    for (const char* ext : {".nc", ".plt", ".dxf"}) {
        SCOPED_TRACE(ext);
        const std::string path = base + ext;
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        // Sparse: the size without the disk space.
        ASSERT_EQ(::truncate(path.c_str(), (off_t(1) << 30) + 1), 0);
        sink.shown.clear();
        int rc = std::string(ext) == ".nc" ? theEngine.read_nc_gerber_cut(path, 0, 1.0)
                 : std::string(ext) == ".plt" ? theEngine.read_hpgl_old(path)
                                              : theEngine.read_dxf_old(path);
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(state() == before);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "open file failed\n\n" + path + "\n\nthe file is larger than 1024 MB");
        std::remove(path.c_str());
    }
}
