// The HPGL reader: pen moves, arcs, circles, marks, labels, the SPLT dialect, and the frame's
// steps as the HPGL reader runs them.
#include <cmath>
#include <string>

#include "import/not_read.h"
#include "import_fixture.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

struct PathCase {
    const char* name;
    const char* input;
    int splt;
    std::vector<Pts> paths;  // first polyline of each piece, in order
    std::vector<int> pens;
};

// Each row shows one rule of the command syntax; coordinates in mm (40 plotter units each).
const PathCase kPathCases[] = {
    {"pu_pd_pairs", "IN;SP1;PU400,400;PD800,400,800,800;PU;", 0, {{{10, 10}, {20, 10}, {20, 20}}}, {1}},
    {"pd_then_pa", "PU0,0;PD;PA4000,0;PU;", 0, {{{0, 0}, {100, 0}}}, {1}},
    {"pa_pen_up_moves_only", "PA4000,0,4000,4000;PU;", 0, {}, {}},
    {"pu_second_pair_ignored", "PU40,40,80,80;PD;PA120,40;PU;", 0, {{{1, 1}, {3, 1}}}, {1}},
    {"pd_comma_blank", "PU0,0;PD10, 20;PU;", 0, {{{0, 0}, {0.25, 0.5}}}, {1}},
    {"pa_blanks_after_the_byte_between", "PU0,0;PD;PA40, 80;PA400,400;PU;", 0, {{{0, 0}, {1, 2}, {10, 10}}}, {1}},
    {"pd_semicolon_continues", "PU0,0;PD100,100;200,200;PU;", 0, {{{0, 0}, {2.5, 2.5}, {5, 5}}}, {1}},
    {"negative_and_fraction", "PU-400,0;PD-400.5,400;PU;", 0, {{{-10, 0}, {-10.0125, 10}}}, {1}},
    {"lower_case_read", "pu;pd100,100;", 0, {{{0, 0}, {2.5, 2.5}}}, {1}},
    {"sp_change_splits", "PU0,0;PD400,0;SP2;PD400,400;PU;", 0, {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, {1, 2}},
    {"sp_two_digits", "SP10;PU0,0;PD400,0;PU;", 0, {{{0, 0}, {10, 0}}}, {1}},
    {"s_hash_adds_one", "S#2;PU0,0;PD400,0;PU;", 0, {{{0, 0}, {10, 0}}}, {3}},
    {"unknown_commands_skipped", "IN;VS32;LT;PU0,0;PD400,0;PU;", 0, {{{0, 0}, {10, 0}}}, {1}},
    {"splt_g_and_l", "G0 0 L400 0 L400 400 G800 800 L1200 800", 1, {{{0, 0}, {10, 0}, {10, 10}}, {{20, 20}, {30, 20}}}, {1, 1}},
    {"g_l_without_dialect", "G0 0 L400 0", 0, {}, {}},
};

}  // namespace

class HpglTest : public ImportTest {};

TEST_F(HpglTest, PenCommandsMakePolylines) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        theEngine.m_splt = c.splt;
        int rc = read_hpgl_text(c.input);
        theEngine.m_splt = 0;
        EXPECT_EQ(rc, c.paths.empty() ? 1 : 0);
        ASSERT_EQ(pieces(), static_cast<int>(c.paths.size()));
        for (size_t i = 0; i < c.paths.size(); ++i) {
            expect_points(pline(static_cast<int>(i)), c.paths[i]);
            EXPECT_EQ(pline(static_cast<int>(i)).sp, c.pens[i]);
        }
    }
}

TEST_F(HpglTest, ArcEndsWherePenStands) {
    // A quarter circle of radius 100 about (0, 100) from the origin, then a line back to it.
    ASSERT_EQ(read_hpgl_text("PU0,0;PD;AA0,4000,90;PU;PD;PA0,0;PU;"), 0);
    ASSERT_EQ(pieces(), 2);
    const Cpline& arc = pline(0);
    for (const Cpt& p : arc.points) EXPECT_NEAR(std::hypot(p.x, p.y - 100), 100, 1e-6);
    EXPECT_NEAR(arc.points.back().x, 100, 1e-6);
    EXPECT_NEAR(arc.points.back().y, 100, 1e-6);
    expect_points(pline(1), {{100, 100}, {0, 0}});
}

TEST_F(HpglTest, ArcModeGivesOneBulge) {
    theEngine.m_arc_mode = 1;
    ASSERT_EQ(read_hpgl_text("PU0,0;PD;AA0,4000,90;PU;"), 0);
    ASSERT_EQ(pline(0).count(), 2);
    EXPECT_NEAR(pline(0).points[1].bulge, std::tan(kPi / 8), 1e-9);
}

TEST_F(HpglTest, CircleIsAPieceOfItsOwn) {
    // CI while the pen is down: the circle is separate and the open path goes on.
    ASSERT_EQ(read_hpgl_text("SP3;PU0,0;PD400,0;CI400;PD800,0;PU;"), 0);
    ASSERT_EQ(pieces(), 2);
    const Cpline& circle = pline(0);
    EXPECT_EQ(circle.sp, 3);
    for (const Cpt& p : circle.points) EXPECT_NEAR(std::hypot(p.x - 10, p.y), 10, 1e-6);
    expect_points(pline(1), {{0, 0}, {10, 0}, {20, 0}});
}

TEST_F(HpglTest, CornerMarks) {
    struct Case {
        const char* name;
        const char* input;
        int splt;
        Pts first, third;
    };
    const Case cases[] = {
        {"at", "AT4000,2000;", 0, {{0.001, 10.001}, {0.001, 0.001}, {10.001, 0.001}}, {{100, 40}, {100, 50}, {90, 50}}},
        {"tb", "TB1,4000,2000;", 0, {{0, 10}, {0, 0}, {10, 0}}, {{100, 40}, {100, 50}, {90, 50}}},
        {"mk", "MK5,5,4000,2000;", 1, {{5.001, 15.001}, {5.001, 5.001}, {15.001, 5.001}}, {{100, 40}, {100, 50}, {90, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_splt = c.splt;
        ASSERT_EQ(read_hpgl_text(c.input), 0);
        ASSERT_EQ(pieces(), 4);
        expect_points(pline(0), c.first);
        expect_points(pline(2), c.third);
        EXPECT_EQ(pline(0).sp, 7);
    }
    theEngine.m_splt = 0;
    EXPECT_EQ(read_hpgl_text("MK5,5,4000,2000;"), 1);  // not a command without the dialect
}

TEST_F(HpglTest, LabelsBecomeRemarks) {
    ASSERT_EQ(read_hpgl_text("SI0.2,0.3;DI0,1;PU400,800;DT#;LBA;B#PU;PD0,0;PU;"), 0);
    ASSERT_EQ(theEngine.m_remarks.size(), 1u);
    const Cremark& r = theEngine.m_remarks[0];
    EXPECT_EQ(r.text, "A;B");
    EXPECT_NEAR(r.x, 10, 1e-9);
    EXPECT_NEAR(r.y, 20, 1e-9);
    EXPECT_NEAR(r.size, 3, 1e-9);
    EXPECT_NEAR(r.angle, 90, 1e-9);
    EXPECT_EQ(pieces(), 1);  // the label does not move the pen
    expect_points(pline(0), {{10, 20}, {0, 0}});
}

TEST_F(HpglTest, LabelTextIsConvertedFromGbk) {
    ASSERT_EQ(read_hpgl_text("PU0,0;PD400,0;LB\xd6\xd0\x03PU;"), 0);
    ASSERT_EQ(theEngine.m_remarks.size(), 1u);
    EXPECT_EQ(theEngine.m_remarks[0].text, "\xe4\xb8\xad");
}

TEST_F(HpglTest, IgnoredLabelsDrawNothing) {
    theEngine.m_import_text_mode = 1;
    EXPECT_EQ(read_hpgl_text("PU0,0;LBPD100,100;"), 1);
    EXPECT_EQ(pieces(), 0);
    EXPECT_TRUE(theEngine.m_remarks.empty());
}

TEST_F(HpglTest, OverlongLabelStopsTheRead) {
    std::string ok = "PU0,0;PD400,0;PU;LB" + std::string(499, 'x') + ";";
    EXPECT_EQ(read_hpgl_text(ok), 0);
    EXPECT_EQ(theEngine.m_remarks.size(), 1u);
    EXPECT_TRUE(sink.shown.empty());

    theEngine.new_document(nullptr);
    std::string bad = "PU0,0;PD400,0;PU;LB" + std::string(500, 'x') + ";PD800,0;";
    EXPECT_EQ(read_hpgl_text(bad), 1);
    EXPECT_EQ(pieces(), 1);  // what came before the label stays
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text.rfind("LB text error,please ignore text\n\nLB", 0), 0u);

    // The stop comes before the clean-up: a vertex it would drop (0.025 mm from the one before)
    // stays in what was read, where a whole read drops it.
    const std::string near = "PU0,0;PD400,0,401,0,800,0;PU;";
    for (bool broken : {true, false}) {
        SCOPED_TRACE(broken);
        theEngine.new_document(nullptr);
        EXPECT_EQ(read_hpgl_text(near + "LB" + std::string(broken ? 500 : 3, 'x') + ";"), broken ? 1 : 0);
        ASSERT_EQ(pieces(), 1);
        EXPECT_EQ(pline(0).count(), broken ? 4 : 3);
    }

    // An unterminated label runs into the end of the data: the same failure, silent in mode 1.
    sink.shown.clear();
    EXPECT_EQ(read_hpgl_text("PU;LBabc", 1), 1);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(HpglTest, PenMapRunsAfterReading) {
    theEngine.m_import_pen_map = 3;  // "SP8-->SP0"
    ASSERT_EQ(read_hpgl_text("SP8;PU0,0;PD400,0;PU;SP2;PU0,400;PD400,400;PU;"), 0);
    ASSERT_EQ(pieces(), 2);
    EXPECT_EQ(pline(0).sp, 0);
    EXPECT_EQ(pline(1).sp, 2);
}

TEST_F(HpglTest, ScaleAndPrintMode) {
    theEngine.m_plt_rate = 2;
    ASSERT_EQ(read_hpgl_text("PU400,400;PD800,400;PU;"), 0);
    expect_points(pline(0), {{20, 20}, {40, 20}});

    // Print mode reads into the auxiliary list with the print pen, keeps the drawing, no scale.
    theEngine.m_print_sp = 9;
    ASSERT_EQ(read_hpgl_text("SP1;PU0,0;PD400,0;PU;", 2), 0);
    EXPECT_EQ(pieces(), 1);
    ASSERT_EQ(theEngine.m_aux_pieces.size(), 1u);
    const Cpline& aux = theEngine.m_aux_pieces[0]->at(0);
    EXPECT_EQ(aux.sp, 9);
    expect_points(aux, {{0, 0}, {10, 0}});
}

TEST_F(HpglTest, ReturnToStartIsSplit) {
    // A closed square whose path goes on past its start: the square becomes a piece of its own.
    ASSERT_EQ(read_hpgl_text("PU0,0;PD400,0,400,400,0,400,0,0,0,-400,400,-400;PU;"), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(0), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    expect_points(pline(1), {{0, 0}, {0, -10}, {10, -10}});
    // Two vertices after the return are needed: a path that ends one segment later stays whole.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_text("PU0,0;PD400,0,400,400,0,400,0,0,0,-400;PU;"), 0);
    EXPECT_EQ(pieces(), 1);
}

TEST_F(HpglTest, OpenFailure) {
    EXPECT_EQ(theEngine.read_hpgl(theEngine.m_exe_dir + "missing.plt", 0), -1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "open file failed\n\n" + theEngine.m_exe_dir + "missing.plt");
    sink.shown.clear();
    EXPECT_EQ(theEngine.read_hpgl(theEngine.m_exe_dir + "missing.plt", 1), -1);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(HpglTest, TextModeStream) {
    // CR LF arrives as LF, and 0x1A ends the data.
    ASSERT_EQ(read_hpgl_text("PU0,0;\r\nPD400,0;PU;\x1aPU0,0;PD0,400;PU;"), 0);
    EXPECT_EQ(pieces(), 1);
}

TEST_F(HpglTest, AReadIsOneEdit) {
    ASSERT_EQ(read_hpgl_text("PU0,0;PD400,0;PU;PD400,400;PU;"), 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    // An empty file adds nothing and leaves no edit open.
    EXPECT_EQ(read_hpgl_text(""), 1);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

namespace {

struct SkippedCase {
    const char* name;
    std::string input;
    const char* line;  // the read's "not read" line; "" none
};

// Instructions the reader passes over are named with their count when they would change what
// is cut or where; those it reads (scaling, relative plotting, shapes, polygons, encoded
// polylines, curves, lower case) and those that change nothing cut name nothing.
const SkippedCase kSkippedCases[] = {
    {"relative plotting", "IN;PU0,0;PR;PD400,0;PR0,400;PA;PU;", ""},
    {"scaling with its points", "IN;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD40,0;", ""},
    {"rotation", "RO90;PU0,0;PD400,0;RO;RO0;RO 180;", ""},
    {"shapes", "PU0,0;EA400,400;ER40,40;RA400,400;RR40,40;EW100,0,90;WG100,90,90;PD400,0;", ""},
    {"encoded polyline and curves", "PU0,0;PD400,0;PE<=\xbf\xbf;PE;BZ100,100,200,100,300,0;BR10,10,20,10,30,0;", ""},
    {"relative arcs", "PU0,0;PD400,0;AR0,400,90;RT10,10,20,0;", ""},
    {"polygon mode", "PU0,0;PM0;PD400,0,400,400;PM2;EP;FP;PU;", ""},
    {"drawing commands in lower case", "IN;PU0,0;PD400,0;pu;sp2;pu0,0;pd400,0,400,400;Pd1,1;pr;sc0,1,0,1;lbab\x03;rt1,1,2,2;", ""},
    {"instructions that change nothing cut", "IN;DF;VS32,1;LT;PS;CT1;PW0.35;PU0,0;PD400,0;BP;EC;PG1;EC1;OE;", ""},
    {"a label with lower case and instruction letters", "IN;SP1;PU0,0;PD400,0;PA800,0;PU;LBpr sc PR SC RO90 pd\x03;", ""},
    {"a label ended by its own terminator", "DT#;PU0,0;PD400,0;LBPR SC#PU;", ""},
    {"a lower-case label", "PU0,0;PD400,0;lbPR SC\x03;", ""},
    {"a quoted comment", "CO\"PR SC RO90 EA\";PU0,0;PD400,0;", ""},
    // Two letters after another instruction's letters: "IPEA" is IP and EA, "EPRA" EP and RA.
    {"instructions without a separator", "PU0,0;PD400,0;IPRO45;EPAT400,400;",
     "not read: 1 RO (rotation by other than 0, 90, 180 or 270 degrees)"},
    {"escape sequences and job-language lines",
     "\x1b%-12345X@PJL COMMENT PRINT SCALE ROTATE\r\n@PJL ENTER LANGUAGE=HPGL2\r\n\x1b"
     "E\x1b%0BIN;PU0,0;PD400,0;\x1b.(\x1b.I81;;17:\x1b*b5WPRSC;\x1b%0A\x1b"
     "E",
     ""},
};

}  // namespace

TEST_F(HpglTest, PassedOverInstructionsAreNamed) {
    for (const SkippedCase& c : kSkippedCases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        read_hpgl_text(c.input);
        EXPECT_EQ(vorn::not_read().reported, c.line);
    }
}

// A read in the SPLT dialect or of a print file names nothing of what it does not read as HPGL.
TEST_F(HpglTest, PassedOverInstructionsOfOtherReads) {
    theEngine.m_splt = 1;
    ASSERT_EQ(read_hpgl_text("G0 0 L400 0 L400 400 G800 800 L1200 800"), 0);
    theEngine.m_splt = 0;
    EXPECT_EQ(vorn::not_read().reported, "");
    ASSERT_EQ(read_hpgl_text("PU0,0;RO45;PD400,0;"), 0);
    const std::string rotation = "not read: 1 RO (rotation by other than 0, 90, 180 or 270 degrees)";
    ASSERT_EQ(vorn::not_read().reported, rotation);
    // Beside the document: its line stays the document's.
    read_hpgl_text("PU0,0;RT1,1;SC0,0,0,1;PD400,0;", 2);
    EXPECT_EQ(vorn::not_read().reported, rotation);
    EXPECT_FALSE(theEngine.m_aux_pieces.empty());
}

// pstoedit's HPGL (make_pstoedit_hpgl.sh): its own driver fills in polygon mode beside a label
// holding "PR SC", with and without PCL escapes; libplot's scales with IP and SC. The reader
// reads them whole; the old method names what it passes over.
TEST_F(HpglTest, PassedOverInstructionsOfRealFiles) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    const std::string fill = "not read: 2 PM (polygon mode), 1 FP (polygon fill), 1 EP (polygon outline)";
    struct File {
        const char* name;
        std::string old_line;
    } files[] = {
        {"pstoedit_sample.hpgl", ""},
        {"pstoedit_colours.hpgl", ""},
        {"pstoedit_fill_label.hpgl", fill},
        {"pstoedit_fill_label_hpgl2.hpgl", fill},
        {"pstoedit_plot_hpgl.hpgl", "not read: 1 IP (scaling points), 1 SC (scaling), 6 PM (polygon mode), 3 EP (polygon outline)"},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_hpgl(dir + f.name, 0), 0);
        EXPECT_EQ(vorn::not_read().reported, "");
        theEngine.new_document(nullptr);
        ASSERT_EQ(vorn::read_hpgl_old_data(theEngine, data_file(dir + f.name)), 0);
        EXPECT_EQ(vorn::not_read().reported, f.old_line);
    }
}
