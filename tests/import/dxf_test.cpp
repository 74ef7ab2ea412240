// The DXF reader: pairs and lines, layers and colours, every geometric entity, blocks with
// nested references, inserts, and the steps after reading.
#include <cmath>
#include <fstream>
#include <sstream>

#include "geometry/point_budget.h"
#include "import/dxf.h"
#include "import/not_read.h"
#include "import_fixture.h"
#include "machine/left_out.h"
#include "machine/transfer.h"
#include "platform/text.h"
#include "platform/text_stream.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

// An ENTITIES section around the given pairs, and a whole file with optional tables and blocks.
std::string entities_dxf(const std::string& body) {
    return dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + body + dxf({{0, "ENDSEC"}, {0, "EOF"}});
}
std::string layer_table(const std::string& layers) {
    return dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}}) + layers +
           dxf({{0, "ENDTAB"}, {0, "ENDSEC"}});
}
std::string blocks(const std::string& body) {
    return dxf({{0, "SECTION"}, {2, "BLOCKS"}}) + body + dxf({{0, "ENDSEC"}});
}
std::string block(const char* name, double bx, double by, const std::string& body) {
    return dxf({{0, "BLOCK"}, {2, name}}) + "10\n" + std::to_string(bx) + "\n20\n" + std::to_string(by) + "\n" + body +
           dxf({{0, "ENDBLK"}});
}
std::string line_dxf(double x0, double y0, double x1, double y1, const std::string& extra = "") {
    return "0\nLINE\n" + extra + "10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) + "\n11\n" +
           std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n";
}

}  // namespace

class DxfTest : public ImportTest {};

TEST_F(DxfTest, PairsAreCleanedAndCompared) {
    // Blanks before a code and CR LF ends are taken off; a blank after a value is kept.
    std::string body = "  0\r\nLINE\r\n 10 x\r\n1\r\n20\r\n2\r\n11\r\n3\r\n21\r\n4\r\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(body)), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{1, 2}, {3, 4}});

    theEngine.new_document(nullptr);
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nLINE \n10\n1\n11\n3\n")), 0);
    EXPECT_EQ(pieces(), 0);
}

TEST_F(DxfTest, OverlongLinesKeepPairsInStep) {
    std::string comment = "999\n" + std::string(5000, 'c') + "\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(comment + line_dxf(0, 0, 10, 0) + comment + line_dxf(0, 5, 10, 5))), 0);
    EXPECT_EQ(pieces(), 2);
}

TEST_F(DxfTest, ColoursGivePens) {
    // Defaults: colour slots 1, 112, 2, 174 give pens 1, 2, 3, 4; other colours 5, 6, ... in
    // the order met; a layer the table lacks has CAD's colour 7; a listed layer without a
    // colour gives pen 0.
    struct Case {
        const char* name;
        const char* extra;
        int pen;
    };
    const Case cases[] = {
        {"by_layer", "8\nRED\n62\n256\n", 1},
        {"own_colour_wins_after_layer", "8\nBLUE\n62\n1\n", 1},
        {"own_colour_wins_before_layer", "62\n2\n8\nBLUE\n", 3},
        {"layer_colour", "8\nBLUE\n", 5},
        {"by_block_no_layer", "62\n0\n", 5},
        {"unknown_layer", "8\nNONE\n", 5},
        {"true_colour_number", "420\n200\n", 5},
        {"layer_without_colour_has_none", "8\nPLAIN\n", 0},
        // A name the table lists twice: its first entry with a colour counts.
        {"listed_twice_first_colour", "8\nTWICE\n", 1},
        {"listed_twice_first_without", "8\nLATE\n", 5},
    };
    std::string layers = dxf({{0, "LAYER"}, {2, "RED"}, {70, "0"}, {62, "1"}, {0, "LAYER"}, {2, "BLUE"}, {62, "5"},
                              {0, "LAYER"}, {2, "PLAIN"}, {0, "LAYER"}, {2, "TWICE"}, {62, "1"}, {0, "LAYER"},
                              {2, "LATE"}, {0, "LAYER"}, {2, "TWICE"}, {62, "5"}, {0, "LAYER"}, {2, "LATE"}, {62, "5"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_dxf_text(layer_table(layers) + entities_dxf(line_dxf(0, 0, 10, 0, c.extra))), 0);
        ASSERT_EQ(pieces(), 1);
        EXPECT_EQ(pline(0).sp, c.pen);
    }
}

TEST_F(DxfTest, OtherColoursNumberedPerFile) {
    std::string body;
    for (const char* c : {"1", "5", "7", "112", "9", "11", "13", "15"})
        body += line_dxf(0, 0, 10, 0, std::string("62\n") + c + "\n");
    theEngine.m_auto_del_near = 0;
    ASSERT_EQ(read_dxf_text(entities_dxf(body)), 0);
    ASSERT_EQ(pieces(), 8);
    const int want[] = {1, 5, 6, 2, 7, 8, 9, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pline(i).sp, want[i]) << i;
    // A second file numbers its colours afresh.
    ASSERT_EQ(read_dxf_text(entities_dxf(line_dxf(0, 0, 10, 0, "62\n9\n"))), 0);
    EXPECT_EQ(pline(0).sp, 5);
}

TEST_F(DxfTest, ValuesStartFreshPerEntity) {
    // The second LINE has no end point: it ends at the origin, not at the first one's end.
    std::string body = line_dxf(5, 5, 20, 20) + "0\nLINE\n10\n1\n20\n1\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(body)), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{1, 1}, {0, 0}});
}

TEST_F(DxfTest, PointIsAZeroLengthLine) {
    theEngine.m_auto_del_isolate = 0;
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nPOINT\n10\n3\n20\n4\n")), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{3, 4}, {3, 4}});
}

TEST_F(DxfTest, CirclesAndArcs) {
    auto radius_ok = [](const Cpline& pl, double cx, double cy, double r) {
        for (const Cpt& p : pl.points) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-6);
    };
    theEngine.m_mark_size = 2;
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nCIRCLE\n10\n5\n20\n0\n40\n0.005\n230\n-1\n")), 0);
    ASSERT_EQ(pieces(), 1);
    radius_ok(pline(0), -5, 0, 1);

    theEngine.m_mark_size = 0.01;
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nCIRCLE\n10\n5\n20\n0\n40\n0.005\n")), 0);
    EXPECT_EQ(pieces(), 0);

    // 350 to 10 degrees: a 20-degree arc through 0, counter-clockwise.
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nARC\n10\n0\n20\n0\n40\n100\n50\n350\n51\n10\n62\n1\n")), 0);
    ASSERT_EQ(pieces(), 1);
    const Cpline& a = pline(0);
    radius_ok(a, 0, 0, 100);
    EXPECT_NEAR(a.points.front().y, -100 * std::sin(kPi / 18), 1e-6);
    EXPECT_NEAR(a.points.back().y, 100 * std::sin(kPi / 18), 1e-6);
    EXPECT_EQ(a.sp, 1);

    // A flipped extrusion: centre x negated, angles mirrored to 90..180, run from 180.
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nARC\n10\n5\n20\n0\n40\n10\n50\n0\n51\n90\n230\n-1\n")), 0);
    ASSERT_EQ(pieces(), 1);
    radius_ok(pline(0), -5, 0, 10);
    EXPECT_NEAR(pline(0).points.back().x, -5, 1e-6);
    EXPECT_NEAR(pline(0).points.back().y, 10, 1e-6);
    EXPECT_NEAR(pline(0).points.front().x, -15, 1e-6);
    EXPECT_EQ(pline(0).sp, 5);  // on layer "0", which the file does not list: colour 7's pen
    // An ARC the drawing puts on pen 0 (a listed layer without colour) gets the arc tool's 6.
    ASSERT_EQ(read_dxf_text(layer_table(dxf({{0, "LAYER"}, {2, "BARE"}})) +
                            entities_dxf("0\nARC\n8\nBARE\n10\n5\n20\n0\n40\n10\n50\n0\n51\n90\n")),
              0);
    ASSERT_EQ(pieces(), 1);
    EXPECT_EQ(pline(0).sp, 6);
}

TEST_F(DxfTest, Ellipses) {
    auto on_ellipse = [](const Cpline& pl, double cx, double cy, double a, double b) {
        for (const Cpt& p : pl.points)
            EXPECT_NEAR((p.x - cx) * (p.x - cx) / (a * a) + (p.y - cy) * (p.y - cy) / (b * b), 1, 1e-6);
    };
    const char* e = "0\nELLIPSE\n10\n1\n20\n2\n11\n10\n21\n0\n40\n0.5\n41\n0\n42\n6.2831853071796\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(e)), 0);
    ASSERT_EQ(pieces(), 1);
    on_ellipse(pline(0), 1, 2, 10, 5);

    // A quarter with a flipped extrusion runs clockwise seen from above: 0 to -pi/2, in the
    // drawing and inside a block alike.
    const char* q = "0\nELLIPSE\n10\n0\n20\n0\n11\n10\n21\n0\n40\n0.5\n41\n0\n42\n1.5707963267949\n230\n-1\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(q)), 0);
    ASSERT_EQ(pieces(), 1);
    EXPECT_NEAR(pline(0).points.front().y, -5, 1e-6);
    EXPECT_NEAR(pline(0).points.back().x, 10, 1e-6);

    ASSERT_EQ(read_dxf_text(blocks(block("Q", 0, 0, q)) + entities_dxf("0\nINSERT\n2\nQ\n10\n0\n20\n0\n")), 0);
    ASSERT_EQ(pieces(), 1);
    EXPECT_NEAR(pline(0).points.front().y, -5, 1e-6);
    EXPECT_NEAR(pline(0).points.back().x, 10, 1e-6);
}

TEST_F(DxfTest, LightweightPolylines) {
    // Bulge 1 from (0,0) to (10,0): the half circle about (5,0) below the axis.
    ASSERT_EQ(read_dxf_text(entities_dxf("0\nLWPOLYLINE\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n")), 0);
    ASSERT_EQ(pieces(), 1);
    for (const Cpt& p : pline(0).points) {
        EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-6);
        EXPECT_LE(p.y, 1e-9);
    }
    EXPECT_NEAR(pline(0).points.back().x, 10, 1e-6);

    struct Case {
        const char* name;
        std::string body;
        Pts want;
    };
    const Case cases[] = {
        {"closed_square", "0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"bulge_before_first_vertex", "0\nLWPOLYLINE\n42\n1\n10\n0\n20\n0\n10\n10\n20\n0\n", {{0, 0}, {10, 0}}},
        {"unpaired_x", "0\nLWPOLYLINE\n10\n0\n20\n0\n10\n10\n20\n5\n10\n99\n", {{0, 0}, {10, 5}}},
        {"no_vertices_closed", "0\nLWPOLYLINE\n70\n1\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read_dxf_text(entities_dxf(c.body)), 0);
        if (c.want.empty()) {
            EXPECT_EQ(pieces(), 0);
            continue;
        }
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), c.want);
    }
}

TEST_F(DxfTest, SmallBulgeIsStraightOnlyInBlocks) {
    const char* pl = "0\nLWPOLYLINE\n10\n0\n20\n0\n42\n0.005\n10\n100\n20\n0\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(pl)), 0);
    EXPECT_GT(pline(0).count(), 2);
    ASSERT_EQ(read_dxf_text(blocks(block("B", 0, 0, pl)) + entities_dxf("0\nINSERT\n2\nB\n")), 0);
    EXPECT_EQ(pline(0).count(), 2);
}

TEST_F(DxfTest, HeavyPolylines) {
    // VERTEX layers 1..9 are the pens of straight segments in a file without a layer table.
    std::string pl = "0\nPOLYLINE\n70\n1\n0\nVERTEX\n8\n3\n10\n0\n20\n0\n0\nVERTEX\n8\n3\n10\n10\n20\n0\n"
                     "0\nVERTEX\n8\n3\n10\n10\n20\n10\n0\nSEQEND\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(pl)), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    EXPECT_EQ(pline(0).sp, 3);

    theEngine.m_other_colors_one_pen = 1;
    ASSERT_EQ(read_dxf_text(entities_dxf(pl)), 0);
    EXPECT_EQ(pline(0).sp, 4);
    theEngine.m_other_colors_one_pen = 0;

    // The bulge of a vertex shapes the segment after it.
    std::string arc = "0\nPOLYLINE\n0\nVERTEX\n10\n0\n20\n0\n42\n1\n0\nVERTEX\n10\n10\n20\n0\n0\nSEQEND\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(arc)), 0);
    ASSERT_EQ(pieces(), 1);
    for (const Cpt& p : pline(0).points) EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-6);

    ASSERT_EQ(read_dxf_text(entities_dxf("0\nPOLYLINE\n70\n1\n0\nSEQEND\n")), 0);
    EXPECT_EQ(pieces(), 0);
}

TEST_F(DxfTest, Splines) {
    std::string cubic = "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                        "10\n0\n20\n0\n10\n10\n20\n20\n10\n20\n20\n20\n10\n30\n20\n0\n";
    ASSERT_EQ(read_dxf_text(entities_dxf(cubic)), 0);
    ASSERT_EQ(pieces(), 1);
    const Cpline& s = pline(0);
    EXPECT_GE(s.count(), 9);
    EXPECT_NEAR(s.points.front().x, 0, 1e-9);
    EXPECT_NEAR(s.points.back().x, 30, 1e-9);
    EXPECT_NEAR(s.points.back().y, 0, 1e-9);
    for (const Cpt& p : s.points) EXPECT_LE(p.y, 15 + 1e-9);  // a clamped cubic peaks at 15

    struct Case {
        const char* name;
        std::string body;
        int points;  // -1: no polyline
    };
    const Case cases[] = {
        {"knot_count_short", "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                             "10\n0\n20\n0\n10\n10\n20\n20\n10\n20\n20\n20\n10\n30\n20\n0\n", -1},
        {"equal_end_knots_degree_2", "0\nSPLINE\n71\n2\n72\n6\n73\n3\n40\n5\n40\n5\n40\n5\n40\n5\n40\n5\n40\n5\n"
                                     "10\n0\n20\n0\n10\n10\n20\n10\n10\n20\n20\n0\n", 3},
        {"knots_run_backwards", "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n40\n1\n40\n1\n40\n1\n"
                                "10\n0\n20\n0\n10\n10\n20\n20\n10\n20\n20\n20\n10\n30\n20\n0\n", -1},
        {"uniform_knots_only_inner_span", "0\nSPLINE\n71\n2\n72\n6\n73\n3\n40\n0\n40\n1\n40\n2\n40\n3\n40\n4\n40\n5\n"
                                          "10\n0\n20\n0\n10\n10\n20\n10\n10\n20\n20\n0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read_dxf_text(entities_dxf(c.body)), 0);
        if (c.points < 0) {
            EXPECT_EQ(pieces(), 0);
        } else {
            ASSERT_EQ(pieces(), 1);
            if (c.points > 0) {
                EXPECT_EQ(pline(0).count(), c.points);
            }
        }
    }
}

TEST_F(DxfTest, TextsSkippedInTextModeOne) {
    theEngine.m_import_text_mode = 1;
    std::string body = "0\nTEXT\n10\n1\n20\n1\n40\n2.5\n1\nHELLO\n0\nMTEXT\n10\n1\n20\n1\n40\n2.5\n1\nABC\n" +
                       line_dxf(0, 0, 10, 0);
    ASSERT_EQ(read_dxf_text(entities_dxf(body)), 0);
    EXPECT_EQ(pieces(), 1);
    EXPECT_TRUE(theEngine.m_remarks.empty());
}

TEST_F(DxfTest, InsertsPlaceBlocks) {
    // P' = insertion + R(angle) S (P - base), with signed scales.
    std::string b = blocks(block("B", 10, 0, line_dxf(10, 0, 20, 0)));
    struct Case {
        const char* name;
        const char* insert;
        Pts want;
    };
    const Case cases[] = {
        {"scaled_about_base", "0\nINSERT\n2\nB\n10\n10\n20\n0\n41\n2\n42\n2\n", {{10, 0}, {30, 0}}},
        {"mirrored", "0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n-1\n42\n1\n", {{0, 0}, {-10, 0}}},
        {"rotated", "0\nINSERT\n2\nB\n10\n5\n20\n5\n50\n90\n", {{5, 5}, {5, 15}}},
        {"missing_block", "0\nINSERT\n2\nX\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read_dxf_text(b + entities_dxf(c.insert)), 0);
        if (c.want.empty()) {
            EXPECT_EQ(pieces(), 0);
            continue;
        }
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), c.want);
    }
}

TEST_F(DxfTest, MirroredInsertTurnsArcsTheOtherWay) {
    theEngine.m_arc_mode = 1;
    std::string b = blocks(block("A", 0, 0, "0\nLWPOLYLINE\n10\n0\n20\n0\n42\n0.5\n10\n10\n20\n0\n"));
    ASSERT_EQ(read_dxf_text(b + entities_dxf("0\nINSERT\n2\nA\n41\n-1\n")), 0);
    ASSERT_EQ(pieces(), 1);
    const Cpline& pl = pline(0);
    ASSERT_EQ(pl.count(), 2);
    EXPECT_NEAR(pl.points[1].x, -10, 1e-9);
    EXPECT_NEAR(pl.points[1].bulge, -0.5, 1e-9);
}

TEST_F(DxfTest, NestedBlocksResolve) {
    // A holds B at (100, 0); B holds C at (0, 50) turned 90 degrees; C is one line.
    std::string b = blocks(block("A", 0, 0, "0\nINSERT\n2\nB\n10\n100\n20\n0\n" + line_dxf(0, 0, 1, 0)) +
                           block("B", 0, 0, "0\nINSERT\n2\nC\n10\n0\n20\n50\n50\n90\n") +
                           block("C", 0, 0, line_dxf(0, 0, 10, 0)) +
                           block("SELF", 0, 0, "0\nINSERT\n2\nSELF\n" + line_dxf(0, 0, 7, 0)) +
                           block("TWIN", 0, 0, line_dxf(0, 0, 3, 0)) + block("TWIN", 0, 0, line_dxf(0, 0, 4, 0)));
    ASSERT_EQ(read_dxf_text(b + entities_dxf("0\nINSERT\n2\nA\n0\nINSERT\n2\nSELF\n0\nINSERT\n2\nTWIN\n")), 0);
    ASSERT_EQ(pieces(), 4);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 2);
    expect_points(pline(0, 0), {{0, 0}, {1, 0}});
    expect_points(pline(0, 1), {{100, 50}, {100, 60}});
    expect_points(pline(1), {{0, 0}, {7, 0}});  // a self-reference stays unresolved
    expect_points(pline(2), {{0, 0}, {3, 0}});  // both blocks of one name are placed
    expect_points(pline(3), {{0, 0}, {4, 0}});
}

// Each level holds the one below twice: 40 levels would ask for 2^40 copies of the line.
// References spend the read's point budget; past it the file is refused whole as too large,
// the drawing as it was, never read in part. A modest nesting is untouched.
TEST_F(DxfTest, MultiplyingReferencesAreRefusedWhole) {
    auto levels = [](int n) {
        std::string body = block("L0", 0, 0, line_dxf(0, 0, 1, 0));
        for (int i = 1; i <= n; ++i) {
            std::string below = "L" + std::to_string(i - 1);
            body += block(("L" + std::to_string(i)).c_str(), 0, 0,
                          "0\nINSERT\n2\n" + below + "\n10\n0\n20\n0\n0\nINSERT\n2\n" + below + "\n10\n1\n20\n0\n");
        }
        return blocks(body) + entities_dxf("0\nINSERT\n2\nL" + std::to_string(n) + "\n");
    };
    Cpline old = make_pline({{0, 0}, {5, 5}});
    theEngine.add_pline(old);
    theEngine.end_edit(1);
    const std::string before = drawing_bytes();
    EXPECT_EQ(read_dxf_text(levels(40)), 1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "file too large");
    EXPECT_EQ(drawing_bytes(), before);

    sink.shown.clear();
    ASSERT_EQ(read_dxf_text(levels(6)), 0);
    EXPECT_TRUE(sink.shown.empty());
    ASSERT_EQ(pieces(), 1);
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 64);
}

// The clean-ups after a read only take points away: a sheet of small holes that its budget
// just holds reads to the same drawing with them on and off, and one point less refuses it
// either way, the drawing as it was. (The budget's memory term refuses the 50 MB sheet of the
// benchmark where less than 16.2 GB is free, clean-ups or not.)
TEST_F(DxfTest, CleanUpsTakeNothingFromThePointBudget) {
    std::string body;
    for (int i = 0; i < 24; ++i)
        body += vorn::c_format("0\nCIRCLE\n8\n0\n10\n%d\n20\n%d\n40\n%.3f\n", i % 6 * 30, i / 6 * 30, 1.5 + i * 0.35);
    const std::string file = entities_dxf(body);
    // Reads the file with room points left, as a larger file's budget would leave them; sets
    // *spent to what the read took of them.
    auto read_with = [&](uint64_t room, uint64_t* spent) {
        vorn::PointBudget budget(uint64_t{0});
        EXPECT_TRUE(vorn::take_points(vorn::g_points_left - room));
        vorn::TextStream in(file);
        const int rc = vorn::read_dxf_stream(theEngine, in, "");
        if (spent) *spent = room - vorn::g_points_left;
        return rc;
    };
    uint64_t points = 0;
    ASSERT_EQ(read_with(1'000'000, &points), 0);
    const std::string whole = drawing_bytes();
    ASSERT_EQ(static_cast<uint64_t>(theEngine.count_points()), points);  // the clean-ups removed none
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "clean-ups on" : "clean-ups off");
        theEngine.m_auto_del_isolate = theEngine.m_auto_del_near = theEngine.m_smooth_del_mid = on;
        theEngine.new_document(nullptr);
        sink.shown.clear();
        ASSERT_EQ(read_with(points, nullptr), 0);
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(drawing_bytes(), whole);
        theEngine.end_edit(1);
        EXPECT_EQ(read_with(points - 1, nullptr), 1);
        EXPECT_TRUE(sink.saw("file too large"));
        EXPECT_EQ(drawing_bytes(), whole);
    }
}

// 3,000 placements of a 500-line block, as a nesting program writes them (124 KB): read whole
// within the budget, or refused whole; never the first placements alone.
TEST_F(DxfTest, ManyPlacementsAreReadWholeOrRefused) {
    std::string body;
    for (int k = 0; k < 500; ++k) body += line_dxf(k, 0, k, 10);
    std::string inserts;
    for (int i = 0; i < 3000; ++i)
        inserts += "0\nINSERT\n2\nP\n10\n" + std::to_string(i % 60 * 600) + "\n20\n" + std::to_string(i / 60 * 20) + "\n";
    const int rc = read_dxf_text(blocks(block("P", 0, 0, body)) + entities_dxf(inserts));
    if (rc == 0) {
        EXPECT_TRUE(sink.shown.empty()) << sink.shown[0].text;
        EXPECT_EQ(pieces(), 3000);
        size_t plines = 0;
        for (const auto& p : theEngine.m_pieces) plines += p->plines.size();
        EXPECT_EQ(plines, 3000u * 500u);
    } else {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(pieces(), 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "file too large");
    }
}

// A file cut inside a section, in an entity, a block or between entities, would send half
// the drawing as if it were whole: refused, the drawing kept. Without its EOF it still reads.
TEST_F(DxfTest, FileCutInsideASectionIsRefused) {
    std::string full = entities_dxf(line_dxf(0, 0, 10, 0) + line_dxf(0, 5, 10, 5));
    std::string in_block = dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}}) + line_dxf(0, 0, 5, 0);
    for (const std::string& cut :
         {full.substr(0, full.rfind("21\n")), full.substr(0, full.find("0\r\nENDSEC")), in_block}) {
        SCOPED_TRACE(cut);
        sink.shown.clear();
        EXPECT_EQ(read_dxf_text(cut), 1);
        EXPECT_EQ(pieces(), 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "file data error\n\nthe file ends inside a section");
    }
    ASSERT_EQ(read_dxf_text(full.substr(0, full.find("0\r\nEOF"))), 0);
    EXPECT_EQ(pieces(), 2);
}

TEST_F(DxfTest, ScaleAppendAndMirror) {
    theEngine.m_arc_radius_factor = 25.4;
    ASSERT_EQ(read_dxf_text(entities_dxf(line_dxf(1, 1, 2, 1))), 0);
    expect_points(pline(0), {{25.4, 25.4}, {50.8, 25.4}});

    // Appended to a drawing whose max x is 500 and min y 20, with a gap of 10.
    theEngine.m_arc_radius_factor = 1;
    theEngine.new_document(nullptr);
    Cpline old = make_pline({{0, 20}, {500, 30}});
    theEngine.add_pline(old);
    theEngine.end_edit(1);
    theEngine.m_add_file = 1;
    theEngine.m_add_file_gap = 10;
    ASSERT_EQ(read_dxf_text(entities_dxf(line_dxf(-7, -3, 3, 5))), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{510, 20}, {520, 28}});

    // Special mode 15 turns appending off and mirrors the new drawing about y = 0.
    theEngine.m_special_mode = 15;
    ASSERT_EQ(read_dxf_text(entities_dxf(line_dxf(0, 5, 10, 5))), 0);
    EXPECT_EQ(theEngine.m_add_file, 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, -5}, {10, -5}});
}

TEST_F(DxfTest, OpenFailure) {
    std::string path = theEngine.m_exe_dir + "none.dxf";
    EXPECT_EQ(theEngine.read_dxf(path), 1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "open file failed\n\n" + path);
}

// Names keep their numbers while the table grows past many sizes; names that differ only past
// a thousand bytes, in case or by a trailing blank, and the empty name, are each their own.
TEST(DxfNamesTest, EachNameKeepsOneNumber) {
    vorn::DxfNames names;
    const std::string long_a = std::string(1500, 'n') + "A", long_b = std::string(1500, 'n') + "B";
    std::vector<std::string> all = {"", long_a, long_b, "b1", "B1", "B1 "};
    for (int i = 0; i < 5000; ++i) all.push_back("BLOCK" + std::to_string(i));
    for (size_t k = 0; k < all.size(); ++k) ASSERT_EQ(names.id(all[k]), k) << all[k];
    for (size_t k = all.size(); k-- > 0;) ASSERT_EQ(names.id(all[k]), k) << all[k];
    EXPECT_EQ(names.size(), all.size());
}

TEST_F(DxfTest, LongNamesAreHeldWhole) {
    // Two block names that differ only past their first thousand bytes are two blocks.
    std::string a = std::string(1500, 'n') + "A", b = std::string(1500, 'n') + "B";
    std::string body = blocks(block(a.c_str(), 0, 0, line_dxf(0, 0, 1, 0)) + block(b.c_str(), 0, 0, line_dxf(0, 0, 2, 0)) +
                              block("OUTER", 0, 0, "0\nINSERT\n2\n" + b + "\n"));
    ASSERT_EQ(read_dxf_text(body + entities_dxf("0\nINSERT\n2\n" + b + "\n0\nINSERT\n2\nOUTER\n")), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(0), {{0, 0}, {2, 0}});
    expect_points(pline(1), {{0, 0}, {2, 0}});
}

// Entities placed as ezdxf places them, by both DXF methods: arrays of block references,
// mirrored entities and one in a tilted plane, weighted splines, and the boxes of justified
// texts (make_ezdxf_placements.py writes the files and what ezdxf reads back from them).
namespace {

const std::string kPlaced = std::string(VORN_TEST_DATA) + "/import/";
constexpr double kTolerance = 0.05;  // mm

int read_method(bool old, std::string_view bytes) {
    return old ? vorn::read_dxf_old_data(theEngine, bytes) : vorn::read_dxf_data(theEngine, bytes);
}

}  // namespace

class DxfPlacementsTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_near = 0;
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_arc_mode = 0;
        theEngine.m_language = 2;
    }
    // Reads the fixture by one method; the drawing then holds exactly what ezdxf drew, both
    // ways within the tolerance.
    void expect_as_ezdxf(bool old, const std::string& dxf_name, const std::vector<Path>& want) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_method(old, vorn::text_mode(data_file(kPlaced + dxf_name))), 0);
        const std::vector<Path> got = drawn_paths();
        ASSERT_FALSE(got.empty());
        EXPECT_LT(farthest(got, want), kTolerance);
        EXPECT_LT(farthest(want, got), kTolerance);
    }
};

// Every cell of an array is placed in the block's turned frame, 1 x n, n x 1, turned and
// scaled, and inside a block placed twice.
TEST_F(DxfPlacementsTest, ArraysPlaceEveryCell) {
    std::ifstream in(kPlaced + "ezdxf_arrays.facts");
    std::vector<Path> want;
    for (std::string kind; in >> kind;) {
        double x0, y0, x1, y1;
        in >> x0 >> y0 >> x1 >> y1;
        want.push_back({{x0, y0}, {x1, y1}});
    }
    ASSERT_EQ(want.size(), 108u);
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        expect_as_ezdxf(old, "ezdxf_arrays.dxf", want);
        double length = 0;
        for (const Path& p : drawn_paths())
            for (size_t k = 1; k < p.size(); ++k)
                length += std::hypot(p[k].first - p[k - 1].first, p[k].second - p[k - 1].second);
        double want_length = 0;
        for (const Path& p : want) want_length += std::hypot(p[1].first - p[0].first, p[1].second - p[0].second);
        EXPECT_NEAR(length, want_length, 0.01);  // no cell twice, none left out
    }
}

// A huge array is refused whole by the point budget, the drawing as it was, never read in part.
TEST_F(DxfPlacementsTest, HugeArrayIsRefusedWhole) {
    const std::string file = dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"},
                                  {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {0, "ENDBLK"},
                                  {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B"},
                                  {70, "30000"}, {71, "30000"}, {44, "2"}, {45, "2"}, {0, "ENDSEC"}, {0, "EOF"}});
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        theEngine.new_document(nullptr);
        sink.shown.clear();
        EXPECT_EQ(read_method(old, file), 1);
        EXPECT_EQ(pieces(), 0);
        EXPECT_TRUE(sink.saw("file too large"));
    }
}

// CAD's mirror writes the extrusion (0, 0, -1): each kind lands where ezdxf puts it. An entity
// in a tilted plane is projected onto the drawing's and named.
TEST_F(DxfPlacementsTest, MirroredAndTiltedEntities) {
    const std::vector<Path> want = fact_paths(kPlaced + "ezdxf_mirrored.facts");
    ASSERT_EQ(want.size(), 12u);
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        expect_as_ezdxf(old, "ezdxf_mirrored.dxf", want);
        EXPECT_EQ(vorn::not_read().reported, "not read: 1 entities not in the drawing's plane, projected");
    }
}

// Weights pull the curve: a quarter circle of weights 1, 1/sqrt 2, 1 lands on its circle, and
// every weighted spline follows ezdxf's NURBS curve.
TEST_F(DxfPlacementsTest, RationalSplines) {
    const std::vector<Path> want = fact_paths(kPlaced + "ezdxf_rational.facts");
    ASSERT_EQ(want.size(), 3u);
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        expect_as_ezdxf(old, "ezdxf_rational.dxf", want);
        for (const Path& p : drawn_paths())
            for (auto [x, y] : p)
                if (x <= 50.001 && y <= 50.001) {
                    EXPECT_NEAR(std::hypot(x, y), 50, kTolerance);
                }
        EXPECT_EQ(vorn::not_read().reported, "");
    }
}

// A weight of 0 or less describes no curve: that spline is refused and named, the rest read.
TEST_F(DxfPlacementsTest, NonPositiveWeightRefusesTheSpline) {
    auto spline = [](const char* w1) {
        return std::string("0\nSPLINE\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n") +
               "10\n0\n20\n0\n10\n5\n20\n5\n10\n10\n20\n0\n41\n1\n41\n" + w1 + "\n41\n1\n";
    };
    const std::string file = dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + spline("0") + spline("-2") + spline("2") +
                             dxf({{0, "ENDSEC"}, {0, "EOF"}});
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_method(old, file), 0);
        EXPECT_EQ(pieces(), 1);
        EXPECT_EQ(vorn::not_read().reported, "not read: 2 SPLINE with a weight of 0 or less");
    }
}

// OpenSCAD and potrace write DXF without a LAYER table, every entity on layer "0": such a file
// was refused whole ("715 polylines on layer '0', which has no colour"). A layer the file does
// not list has CAD's default colour 7, and 7 takes its pen by the colour rule: the pen the
// operator keyed it to, else the next pen past the keys. What is drawn is what ezdxf draws (the
// old method draws a closed POLYLINE's closing segment straight, as it always has, where potrace
// bulges it).
TEST_F(DxfPlacementsTest, LayersTheFileDoesNotListTakeColourSeven) {
    const struct {
        const char* name;
        bool old;
    } files[] = {{"openscad_bracket", false}, {"openscad_bracket", true}, {"potrace_logo", false}};
    for (const auto& [name, old] : files) {
        const std::string file = data_file(kPlaced + name + ".dxf");
        ASSERT_EQ(file.find("LAYER"), std::string::npos) << name;  // as the tools write it
        const std::vector<Path> want = fact_paths(kPlaced + name + ".facts");
        for (int keyed : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (old ? ", old method" : "") + (keyed ? ", 7 keyed to pen 6" : ""));
            theEngine.m_color_key[3] = keyed ? 7 : 2;
            theEngine.m_color_pen[3] = keyed ? 6 : 3;
            expect_as_ezdxf(old, std::string(name) + ".dxf", want);
            for (const auto& piece : theEngine.m_pieces)
                for (const auto& pl : piece->plines) EXPECT_EQ(pl->sp, keyed ? 6 : theEngine.m_color_pen[0] + 1);
            EXPECT_EQ(vorn::pen_zero().text(2), "");
            EXPECT_EQ(vorn::not_read().reported, "");
        }
    }
    theEngine.m_color_key[3] = 2;
    theEngine.m_color_pen[3] = 3;
    // Where an entity stands: the layer "0" it stands on without group 8 has its listed colour;
    // a file without table still gives the layers 1 to 9 their own pens; a listed layer without
    // a colour is still named, for the file says nothing of it.
    const std::string zero_yellow = layer_table(dxf({{0, "LAYER"}, {2, "0"}, {62, "2"}}));
    const std::string bare = layer_table(dxf({{0, "LAYER"}, {2, "BARE"}, {70, "0"}}));
    const int seven = theEngine.m_color_pen[0] + 1;
    struct Case {
        const char* name;
        std::string tables, extra;
        int pen;
        const char* said;
    } cases[] = {
        {"no table, no group 8", "", "", seven, ""},
        {"no table, layer 0", "", "8\n0\n", seven, ""},
        {"no table, layer 3", "", "8\n3\n", 3, ""},
        {"a table without the layer", bare, "8\nOTHER\n", seven, ""},
        {"no group 8, layer 0 listed", zero_yellow, "", 3, ""},
        {"a listed layer without colour", bare, "8\nBARE\n", 0,
         "pen 0, not cut: 1 polyline on layer 'BARE', which has no colour"},
    };
    for (const Case& c : cases)
        for (bool old : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (old ? ", old method" : ""));
            theEngine.new_document(nullptr);
            ASSERT_EQ(read_method(old, c.tables + entities_dxf(line_dxf(0, 0, 10, 0, c.extra))), 0);
            ASSERT_EQ(pieces(), 1);
            EXPECT_EQ(pline(0).sp, c.pen);
            EXPECT_EQ(vorn::pen_zero().text(2), c.said);
        }
}

// Each TEXT justification and MTEXT attachment puts the box of the drawn text on ezdxf's
// alignment point: measured in the text's own frame (x along it, y its up), the box's left,
// centre or right, and its baseline, bottom, middle or top, lie on the point. Texts of capitals
// have their baseline at the bottom of their box, those with a g their descent.
TEST_F(DxfPlacementsTest, TextBoxesStandOnTheirAlignmentPoints) {
    theEngine.m_import_text_mode = 0;
    theEngine.m_big_font_choice = theEngine.m_ascii_font_choice = 0;
    ASSERT_EQ(vorn::read_dxf_data(theEngine, vorn::text_mode(data_file(kPlaced + "ezdxf_justified.dxf"))), 0);
    std::vector<std::pair<double, double>> ink;
    for (const Path& p : drawn_paths()) ink.insert(ink.end(), p.begin(), p.end());
    std::ifstream in(kPlaced + "ezdxf_justified.facts");
    int texts = 0;
    for (std::string line; std::getline(in, line); ++texts) {
        SCOPED_TRACE(line);
        std::istringstream ls(line);
        std::string kind;
        int a, b = 0;
        double width = 0, x, y, ux, uy, vx, vy, len = 0;
        ls >> kind >> a;
        if (kind == "text") ls >> b >> x >> y >> ux >> uy >> vx >> vy >> len;
        else ls >> width >> x >> y >> ux >> uy >> vx >> vy;
        // The box of this text's strokes, the only ones within 45 mm of its point.
        double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
        for (auto [px, py] : ink) {
            const double du = px - x, dv = py - y;
            if (std::hypot(du, dv) > 45) continue;
            const double u = du * ux + dv * uy, v = du * vx + dv * vy;
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        ASSERT_LT(u0, u1);
        // Which share of the box lies on the point across and up.
        double across = 0, up = 0;
        if (kind == "text") {
            across = a == 1 || a == 4 ? 0.5 : a == 2 ? 1 : 0;
            up = b == 3 ? 1 : b == 2 || a == 4 ? 0.5 : 0;
            if (a == 3 || a == 5) {  // aligned and fit: from the first point to the second
                EXPECT_NEAR(u0, 0, kTolerance);
                EXPECT_NEAR(u1, len, kTolerance);
                EXPECT_NEAR(v0, 0, kTolerance);
                continue;
            }
        } else {
            across = ((a - 1) % 3) / 2.0;
            up = a <= 3 ? 1 : a <= 6 ? 0.5 : 0;
            if (width > 0) {
                EXPECT_LE(u1 - u0, width + kTolerance);  // wrapped at its reference width
                EXPECT_GT(v1 - v0, 2 * 4);               // into more than one line
            }
        }
        EXPECT_NEAR(u0 + across * (u1 - u0), 0, kTolerance);
        EXPECT_NEAR(v0 + up * (v1 - v0), 0, kTolerance);
    }
    EXPECT_EQ(texts, 30);
}

// What a method still does not draw is named with its count, so the job ends as sent in part:
// a mesh (its vertices are no path) by both methods, and MTEXT codes that would change the
// letters' size or place, which the strokes do not follow.
TEST_F(DxfPlacementsTest, WhatIsNotDrawnIsNamed) {
    theEngine.m_import_text_mode = 0;
    struct Case {
        const char* name;
        std::string body;
        bool old_too;
        const char* said;
    };
    const std::string mesh = "0\nPOLYLINE\n66\n1\n70\n64\n0\nVERTEX\n10\n0\n20\n0\n70\n192\n0\nVERTEX\n10\n5\n20\n0\n"
                             "70\n192\n0\nVERTEX\n10\n0\n20\n0\n70\n128\n71\n1\n72\n2\n0\nSEQEND\n";
    const Case cases[] = {
        {"mesh", mesh, true, "not read: 1 POLYLINE mesh"},
        {"shaping codes", "0\nMTEXT\n10\n0\n20\n0\n40\n3\n1\n{\\H2x;AB}\\W0.5;C\\\\H\\PD\n", false,
         "not read: 2 MTEXT formatting codes not applied (height, width, spacing, slant, alignment, indent)"},
        {"plain codes", "0\nMTEXT\n10\n0\n20\n0\n40\n3\n1\n{\\C1;\\Ftxt|c0;AB}\\PC\n", false, ""},
    };
    for (const Case& c : cases)
        for (bool old : {false, true}) {
            if (old && !c.old_too) continue;
            SCOPED_TRACE(std::string(c.name) + (old ? " old method" : ""));
            theEngine.new_document(nullptr);
            read_method(old, dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + c.body + line_dxf(0, 10, 5, 10) +
                                 dxf({{0, "ENDSEC"}, {0, "EOF"}}));
            EXPECT_EQ(vorn::not_read().reported, c.said);
        }
}

// A CAD plot leaves out what stands on layers switched off, frozen or not plotted (and on
// "Defpoints"), and so does the cut: by both methods, a block's entities on such a layer and an
// INSERT on one (whole) too, while an entity of a block on layer "0" shows as its reference's
// layer does. What is left out is named with its count, and the job ends as sent in part.
TEST_F(DxfPlacementsTest, HiddenLayersAreNotCutButNamed) {
    int hidden = -1;
    std::vector<Path> want = fact_paths(kPlaced + "ezdxf_hidden_layers.facts", &hidden);
    ASSERT_EQ(want.size(), 6u);
    ASSERT_EQ(hidden, 19);
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        expect_as_ezdxf(old, "ezdxf_hidden_layers.dxf", want);
        EXPECT_EQ(vorn::not_read().reported,
                  vorn::c_format("not read: %d entities on layers switched off, frozen or not plotted, not cut", hidden));
        EXPECT_EQ(left_out_report(theEngine, JobRecord{}),
                  "sent in part, left out: " + vorn::not_read().reported);
    }
}

// A text whose style names a font file other than the plain stroke font CAD defaults to
// ("txt"), or an MTEXT that switches to one (\f a family, \F a file), is drawn in the stroke
// font and named once; a text on a layer switched off is not drawn.
TEST_F(DxfPlacementsTest, TextsInAFontTheStrokeFontStandsInForAreNamed) {
    int hidden = -1;
    std::ifstream facts(kPlaced + "ezdxf_fonts.facts");
    int texts = 0;
    for (std::string line; std::getline(facts, line);) {
        if (line.rfind("text ", 0) == 0) ++texts;
        else if (line.rfind("hidden ", 0) == 0) hidden = std::stoi(line.substr(7));
    }
    ASSERT_EQ(texts, 8);
    ASSERT_EQ(hidden, 1);
    const std::string stood_in = "5 texts drawn in the stroke font in place of their own font";
    const std::string off = "1 entities on layers switched off, frozen or not plotted, not cut";
    struct Case {
        const char* name;
        bool old;
        int text_mode;  // 0 outlines, 1 none, 2 remarks
        std::string said;
    } cases[] = {
        {"outlines", false, 0, "not read: " + stood_in + ", " + off},
        {"remarks, in no font", false, 2, "not read: " + off},
        {"no texts", false, 1, ""},
        {"old method, which reads no texts", true, 0, "not read: 5 TEXT, 4 MTEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_import_text_mode = c.text_mode;
        theEngine.m_big_font_choice = theEngine.m_ascii_font_choice = 0;
        read_method(c.old, vorn::text_mode(data_file(kPlaced + "ezdxf_fonts.dxf")));
        EXPECT_EQ(vorn::not_read().reported, c.said);
        if (c.text_mode != 0 || c.old) continue;
        // Every text but the hidden one drawn at its insertion point.
        std::vector<std::pair<double, double>> ink;
        for (const Path& p : drawn_paths()) ink.insert(ink.end(), p.begin(), p.end());
        auto inked_near = [&](double x, double y) {
            return std::any_of(ink.begin(), ink.end(), [&](auto p) { return std::hypot(p.first - x, p.second - y) < 12; });
        };
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(inked_near(2, k * 20 + 2)) << "TEXT " << k;
            EXPECT_TRUE(inked_near(52, k * 20 + 3)) << "MTEXT " << k;
        }
        EXPECT_FALSE(inked_near(102, 2));
    }
}
