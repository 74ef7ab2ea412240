// The older DXF method: entities cut into segments and chained into pieces after reading,
// arcs as chords, blocks as segment lists placed by their references, and damaged files.
#include <cmath>
#include <fstream>
#include <sstream>

#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

const std::string kDirOld = std::string(VORN_TEST_DATA) + "/import/";

int read_dxf_old(std::string_view bytes) { return vorn::read_dxf_old_data(theEngine, bytes); }

std::string entities(const std::string& body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }

std::string with_blocks(const std::string& blocks, const std::string& body) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n" + entities(body);
}

std::string line(double x0, double y0, double x1, double y1, int color = 1) {
    std::ostringstream s;
    s << "0\nLINE\n62\n" << color << "\n10\n" << x0 << "\n20\n" << y0 << "\n11\n" << x1 << "\n21\n" << y1 << "\n";
    return s.str();
}

std::vector<const Cpline*> plines() {
    std::vector<const Cpline*> out;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) out.push_back(pl.get());
    return out;
}

bool near(const Cpt& p, double x, double y) { return std::hypot(p.x - x, p.y - y) < 1e-6; }

// A polyline runs from (sx, sy) to (ex, ey) with every point between on the circle.
bool run_on_circle(double cx, double cy, double r, double sx, double sy, double ex, double ey, int* points = nullptr) {
    for (const Cpline* pl : plines())
        for (int i = 0; i < pl->count(); ++i) {
            if (!near(pl->points[i], sx, sy)) continue;
            for (int j = i + 1; j < pl->count(); ++j) {
                if (std::fabs(std::hypot(pl->points[j].x - cx, pl->points[j].y - cy) - r) > 1e-6) break;
                if (near(pl->points[j], ex, ey)) {
                    if (points) *points = j - i + 1;
                    return true;
                }
            }
        }
    return false;
}

// Two consecutive vertices of one polyline.
bool has_segment(double x0, double y0, double x1, double y1) {
    for (const Cpline* pl : plines())
        for (int i = 1; i < pl->count(); ++i)
            if (near(pl->points[i - 1], x0, y0) && near(pl->points[i], x1, y1)) return true;
    return false;
}

}  // namespace

class DxfOldTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
        theEngine.m_mark_size = 6;
    }
};

TEST_F(DxfOldTest, SegmentsChainIntoPieces) {
    struct Case {
        const char* name;
        std::string body;
        int pieces;
        int first_points;
    };
    const Case cases[] = {
        {"meeting_same_pen", line(0, 0, 10, 0) + line(10, 0, 10, 10), 1, 3},
        {"meeting_other_pen", line(0, 0, 10, 0) + line(10, 0, 10, 10, 5), 2, 2},
        {"not_end_to_start", line(10, 0, 10, 10) + line(0, 0, 10, 0), 2, 2},
        {"point_two_equal_points", "0\nPOINT\n10\n3\n20\n4\n", 1, 2},
        {"text_skipped", "0\nTEXT\n10\n0\n20\n0\n1\nHELLO\n" + line(0, 0, 10, 0), 1, 2},
        {"circle_without_radius", "0\nCIRCLE\n10\n0\n20\n0\n", 0, 0},
        {"bulge_0_009_straight", "0\nLWPOLYLINE\n10\n0\n20\n0\n42\n0.009\n10\n10\n20\n0\n", 1, 2},
        {"spline_degree_2", "0\nSPLINE\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                            "10\n0\n20\n0\n10\n5\n20\n5\n10\n10\n20\n0\n", 1, 18},
        // Lists of unequal length pair by the shorter one; a 42 before the first 10 is ignored.
        {"lwpolyline_unequal_lists", "0\nLWPOLYLINE\n42\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n20\n", 1, 2},
        {"closed_lwpolyline_no_vertices", "0\nLWPOLYLINE\n70\n1\n", 0, 0},
        // Values are fresh per entity: the second line has no end and so is a point at 0, 0.
        {"values_fresh_per_entity", line(5, 5, 10, 5) + "0\nLINE\n62\n1\n", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        EXPECT_EQ(read_dxf_old(entities(c.body)), 0);
        ASSERT_EQ(pieces(), c.pieces);
        if (c.pieces) {
            EXPECT_EQ(pline(0).count(), c.first_points);
        }
    }
}

TEST_F(DxfOldTest, ArcsCirclesAndEllipsesAsChords) {
    // A circle of radius 0 takes half the mark size; an arc from 350 to 10 degrees goes
    // through 0.
    ASSERT_EQ(read_dxf_old(entities("0\nCIRCLE\n62\n1\n10\n5\n20\n5\n40\n0\n"
                                    "0\nARC\n62\n2\n10\n100\n20\n0\n40\n10\n50\n350\n51\n10\n")),
              0);
    ASSERT_EQ(pieces(), 2);
    for (const Cpt& p : pline(0).points) EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 3, 1e-9);
    EXPECT_TRUE(near(pline(0).points.front(), 8, 5));
    EXPECT_TRUE(near(pline(0).points.back(), 8, 5));
    double a0 = 350 * kPi / 180, a1 = 10 * kPi / 180;
    EXPECT_TRUE(run_on_circle(100, 0, 10, 100 + 10 * std::cos(a0), 10 * std::sin(a0), 100 + 10 * std::cos(a1),
                              10 * std::sin(a1)));
    for (const Cpt& p : pline(1).points) EXPECT_GT(p.x, 109.8);

    // An ellipse in the drawing gets at least 160 segments at near 0.1; inside a block it
    // gets what the arc rule gives.
    theEngine.m_near_dist = 0.1;
    const std::string ell = "0\nELLIPSE\n62\n1\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307\n";
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_dxf_old(entities(ell)), 0);
    EXPECT_GE(pline(0).count(), 161);
    int free_count = pline(0).count();
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_dxf_old(with_blocks("0\nBLOCK\n2\nE\n10\n0\n20\n0\n" + ell + "0\nENDBLK\n",
                                       "0\nINSERT\n2\nE\n10\n0\n20\n0\n")),
              0);
    EXPECT_EQ(pline(0).count(), theEngine.arc_segments(2, k2Pi) + 1);
    EXPECT_LT(pline(0).count(), free_count);

    // Extrusion -1: parameters 0 to pi/2 are drawn from -pi/2 to 0.
    theEngine.new_document(nullptr);
    ASSERT_EQ(
        read_dxf_old(entities("0\nELLIPSE\n62\n1\n10\n0\n20\n0\n11\n10\n21\n0\n40\n1\n41\n0\n42\n1.5707963267949\n"
                              "230\n-1\n")),
        0);
    EXPECT_TRUE(near(pline(0).points.front(), 0, -10));
    EXPECT_TRUE(near(pline(0).points.back(), 10, 0));
}

TEST_F(DxfOldTest, ClosingSegments) {
    const std::string verts = "10\n0\n20\n0\n10\n10\n20\n0\n42\n1\n";
    // LWPOLYLINE: the last vertex's bulge closes with a half circle.
    ASSERT_EQ(read_dxf_old(entities("0\nLWPOLYLINE\n62\n1\n70\n1\n" + verts)), 0);
    EXPECT_TRUE(run_on_circle(5, 0, 5, 10, 0, 0, 0));
    // POLYLINE in the drawing: straight; inside a block: the half circle.
    const std::string poly = "0\nPOLYLINE\n70\n1\n0\nVERTEX\n62\n1\n10\n0\n20\n0\n0\nVERTEX\n10\n10\n20\n0\n42\n1\n0\nSEQEND\n";
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_dxf_old(entities(poly)), 0);
    expect_points(pline(0), {{0, 0}, {10, 0}, {0, 0}});
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_dxf_old(with_blocks("0\nBLOCK\n2\nP\n10\n0\n20\n0\n" + poly + "0\nENDBLK\n", "0\nINSERT\n2\nP\n")),
              0);
    EXPECT_TRUE(run_on_circle(5, 0, 5, 10, 0, 0, 0));
}

TEST_F(DxfOldTest, CubicSplineOneSpan) {
    ASSERT_EQ(
        read_dxf_old(entities("0\nSPLINE\n62\n1\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                              "40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n2\n10\n3\n20\n0\n")),
        0);
    ASSERT_EQ(pieces(), 1);
    EXPECT_GE(pline(0).count(), 9);
    EXPECT_TRUE(near(pline(0).points.front(), 0, 0));
    EXPECT_TRUE(near(pline(0).points.back(), 3, 0));
    // Knots that do not start with four equal values leave spans without their points out.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_dxf_old(entities("0\nSPLINE\n62\n1\n71\n3\n72\n5\n73\n2\n40\n0\n40\n1\n40\n2\n40\n3\n40\n4\n"
                                    "10\n0\n20\n0\n10\n1\n20\n2\n")),
              0);
    EXPECT_EQ(pieces(), 0);
}

TEST_F(DxfOldTest, ReferencesPlaceBlocks) {
    const std::string blk = "0\nBLOCK\n2\nK\n10\n10\n20\n10\n" + line(10, 10, 20, 10) + "0\nENDBLK\n";
    const std::string other = "0\nBLOCK\n2\nK\n10\n0\n20\n0\n" + line(0, 0, 0, 50) + "0\nENDBLK\n";
    struct Case {
        const char* name;
        std::string insert;
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        // The base point goes to the insertion point; the scale works about it.
        {"scaled_off_origin", "0\nINSERT\n2\nK\n10\n100\n20\n100\n41\n2\n42\n2\n", 100, 100, 120, 100},
        {"mirrored", "0\nINSERT\n2\nK\n10\n100\n20\n100\n41\n-1\n42\n1\n", 100, 100, 90, 100},
        {"turned_clockwise", "0\nINSERT\n2\nK\n10\n100\n20\n100\n50\n-90\n", 100, 100, 100, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        // A second block of the same name is never placed.
        ASSERT_EQ(read_dxf_old(with_blocks(blk + other, c.insert)), 0);
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), {{c.x0, c.y0}, {c.x1, c.y1}}, 1e-9);
    }
}

TEST_F(DxfOldTest, NestedReferencesAreRefusedWhole) {
    // Each block holds the one below twice: 2^40 copies are asked for by a small file. Past the
    // point budget the file is refused whole, the drawing as it was.
    std::string blocks = "0\nBLOCK\n2\nB0\n10\n0\n20\n0\n" + line(0, 0, 1, 0) + "0\nENDBLK\n";
    for (int i = 1; i <= 40; ++i)
        blocks += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n10\n0\n20\n0\n0\nINSERT\n2\nB" + std::to_string(i - 1) +
                  "\n10\n0\n20\n0\n0\nINSERT\n2\nB" + std::to_string(i - 1) + "\n10\n1\n20\n0\n0\nENDBLK\n";
    Cpline old = make_pline({{0, 0}, {5, 5}}, 1);
    theEngine.add_pline(old);
    theEngine.end_edit(1);
    const std::string before = drawing_bytes();
    sink.shown.clear();
    EXPECT_EQ(read_dxf_old(with_blocks(blocks, "0\nINSERT\n2\nB40\n")), 1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "file too large");
    EXPECT_EQ(drawing_bytes(), before);
}

// A polyline of half circles of 1 m: 8,000 of them pass a file's point budget and are refused
// before the first is drawn, the drawing as it was; 300 are read. Both kinds of polyline.
TEST_F(DxfOldTest, PolylineOfArcsPastTheBudgetIsRefusedWhole) {
    for (int arcs : {8000, 300})
        for (bool lw : {true, false}) {
            SCOPED_TRACE(std::to_string(arcs) + (lw ? " LWPOLYLINE" : " POLYLINE"));
            std::string body = lw ? "0\nLWPOLYLINE\n62\n1\n70\n0\n" : "0\nPOLYLINE\n62\n1\n66\n1\n70\n0\n";
            for (int i = 0; i <= arcs; ++i)
                body += (lw ? "" : "0\nVERTEX\n62\n1\n") + vorn::c_format("10\n%d\n20\n%d\n42\n1\n", i * 2000, i % 2 * 4);
            if (!lw) body += "0\nSEQEND\n";
            theEngine.new_document(nullptr);
            Cpline old = make_pline({{0, 0}, {5, 5}}, 1);
            theEngine.add_pline(old);
            theEngine.end_edit(1);
            const std::string before = drawing_bytes();
            sink.shown.clear();
            if (arcs > 1000) {
                EXPECT_EQ(read_dxf_old(entities(body)), 1);
                ASSERT_EQ(sink.shown.size(), 1u);
                EXPECT_EQ(sink.shown[0].text, "file too large");
                EXPECT_EQ(drawing_bytes(), before);
            } else {
                EXPECT_EQ(read_dxf_old(entities(body)), 0);
                EXPECT_TRUE(sink.shown.empty());
                EXPECT_GT(plines().size(), 0u);
            }
        }
}

// 3,000 placements of a 50-line block: read whole or refused whole, never in part.
TEST_F(DxfOldTest, ManyPlacementsAreReadWholeOrRefused) {
    std::string body = "0\nBLOCK\n2\nP\n10\n0\n20\n0\n";
    for (int k = 0; k < 50; ++k) body += line(k, 0, k, 10);
    body += "0\nENDBLK\n";
    std::string inserts;
    for (int i = 0; i < 3000; ++i)
        inserts += "0\nINSERT\n2\nP\n10\n" + std::to_string(i % 60 * 100) + "\n20\n" + std::to_string(i / 60 * 20) + "\n";
    sink.shown.clear();
    const int rc = read_dxf_old(with_blocks(body, inserts));
    if (rc == 0) {
        EXPECT_TRUE(sink.shown.empty()) << sink.shown[0].text;
        EXPECT_EQ(plines().size(), 3000u * 50u);
    } else {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(pieces(), 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "file too large");
    }
}

// A file cut inside its section would send half the drawing as if it were whole: refused.
// One whose sections all end reads without its EOF.
TEST_F(DxfOldTest, FileCutInsideItsSectionIsRefused) {
    std::string full = entities(line(0, 0, 10, 0) + line(20, 0, 30, 0));
    for (size_t at : {full.find("20\n0\n11\n30"), full.find("0\nENDSEC")}) {
        SCOPED_TRACE(at);
        sink.shown.clear();
        EXPECT_EQ(read_dxf_old(full.substr(0, at)), 1);
        EXPECT_EQ(pieces(), 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "file data error\n\nthe file ends inside a section");
    }
    ASSERT_EQ(read_dxf_old(full.substr(0, full.find("0\nEOF"))), 0);
    EXPECT_EQ(pieces(), 2);
}

TEST_F(DxfOldTest, AppendsBesideTheDrawing) {
    Cpline old = make_pline({{0, 20}, {500, 100}}, 1);
    theEngine.add_pline(old);
    theEngine.end_edit(1);
    theEngine.m_add_file = 1;
    theEngine.m_add_file_gap = 10;
    ASSERT_EQ(read_dxf_old(entities(line(3, 4, 13, 4))), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{510, 20}, {520, 20}}, 1e-9);
}

TEST_F(DxfOldTest, RefusedFilesLeaveTheDrawing) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "no DXF section"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\n", 12), "no DXF section"},
        {"0\nEOF\n", "no DXF section"}};
    for (int append : {0, 1}) {
        for (const auto& [c, why] : cases) {
            SCOPED_TRACE(std::to_string(c.size()) + " append " + std::to_string(append));
            theEngine.new_document(nullptr);
            theEngine.m_add_file = 0;
            ASSERT_EQ(read_dxf_old(entities(line(0, 0, 10, 0))), 0);
            theEngine.end_edit(1);
            std::string before = drawing_bytes();
            int count = theEngine.m_undo_count, head = theEngine.m_undo_head;
            theEngine.m_add_file = append;
            sink.shown.clear();
            EXPECT_EQ(read_dxf_old(c), 1);
            EXPECT_EQ(drawing_bytes(), before);
            EXPECT_EQ(theEngine.m_undo_count, count);
            EXPECT_EQ(theEngine.m_undo_head, head);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, std::string("file data error\n\n") + why);
        }
    }
}

// Files written by python3-ezdxf, against what ezdxf reads back from them.
TEST_F(DxfOldTest, EzdxfFilesAsEzdxfReadsThem) {
    std::ifstream facts(kDirOld + "ezdxf_chains.facts");
    ASSERT_TRUE(facts.good());
    ASSERT_EQ(theEngine.read_dxf_old(kDirOld + "ezdxf_chains.dxf"), 0);
    std::string kind;
    int checked = 0;
    for (std::string row; std::getline(facts, row); ++checked) {
        std::istringstream w(row);
        w >> kind;
        std::vector<double> v;
        for (double x; w >> x;) v.push_back(x);
        SCOPED_TRACE(row);
        if (kind == "line") {
            EXPECT_TRUE(has_segment(v[0], v[1], v[2], v[3]));
        } else if (kind == "arc") {
            EXPECT_TRUE(run_on_circle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        } else if (kind == "joined" || kind == "split") {
            // Joined: one polyline runs through the point; split: one ends there, another starts.
            bool through = false, ends = false, starts = false;
            for (const Cpline* pl : plines()) {
                for (int i = 1; i + 1 < pl->count(); ++i) through |= near(pl->points[i], v[0], v[1]);
                ends |= near(pl->points.back(), v[0], v[1]);
                starts |= near(pl->points.front(), v[0], v[1]);
            }
            EXPECT_EQ(through, kind == "joined");
            EXPECT_EQ(ends && starts, kind == "split");
        }
    }
    EXPECT_GT(checked, 10);

    // The sample of the current method: its straight paths and arcs as chords on their circles.
    theEngine.new_document(nullptr);
    ASSERT_EQ(theEngine.read_dxf_old(kDirOld + "ezdxf_sample.dxf"), 0);
    std::ifstream sample(kDirOld + "ezdxf_sample.facts");
    for (std::string row; std::getline(sample, row);) {
        std::istringstream w(row);
        w >> kind;
        if (kind == "path" || kind == "bulged" || kind == "entity") w >> row;
        std::vector<double> v;
        for (double x; w >> x;) v.push_back(x);
        SCOPED_TRACE(kind);
        if (kind == "path") {
            for (size_t i = 2; i + 1 < v.size(); i += 2) EXPECT_TRUE(has_segment(v[i - 2], v[i - 1], v[i], v[i + 1])) << i;
        } else if (kind == "arc") {
            double s = v[3] * kPi / 180, e = v[4] * kPi / 180;
            EXPECT_TRUE(run_on_circle(v[0], v[1], v[2], v[0] + v[2] * std::cos(s), v[1] + v[2] * std::sin(s),
                                      v[0] + v[2] * std::cos(e), v[1] + v[2] * std::sin(e)));
        } else if (kind == "circle") {
            EXPECT_TRUE(run_on_circle(v[0], v[1], v[2], v[0] + v[2], v[1], v[0] + v[2], v[1]));
        } else if (kind == "bulge_arc") {
            EXPECT_TRUE(run_on_circle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        }
    }
}
