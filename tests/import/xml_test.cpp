// The XML cut-list reader: units, layers as pens, points, splines, registration marks, the
// byte-exact tag matching, and files it refuses without touching the drawing.
#include <cmath>

#include "import/frame.h"
#include "import_fixture.h"
#include "kept_state.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Hands the bytes straight to the reader, so no case needs a file on disk. The result is 0 for a
// cut list that was read and 1 for one that was refused.
int read_xml(std::string_view bytes) { return vorn::read_xml_data(theEngine, bytes); }

// One row of the table below. The vectors paths and pens run in parallel: the loop in
// CutListsMakePaths indexes both with the same i, so a row needs a pen for each path it lists.
struct XmlCase {
    const char* name;
    std::string input;
    std::vector<Pts> paths;  // first polyline of each piece, in order
    std::vector<int> pens;
    const char* message;     // nullptr: none shown
};

// Expected coordinates are millimetres. Without a units attribute a number counts as 1/72 inch, so
// x="72" gives 25.4; with inches, x="1" gives the same. The rows whose middle point is malformed
// expect that point alone to go and its neighbours to be joined, without a message. Pens count up
// from 1 as new layer names appear, and a name seen before gets its old pen back, hence 1, 2, 1
// for A, B, A. A layer without points makes no piece but still uses up a pen, as X does before Y.
const XmlCase kCases[] = {
    {"points_in_points",
     "<?xml version=\"1.0\"?>\n<cut-list>\n<cut-path layer=\"A\">\n<point x=\"0\" y=\"0\"/>\n"
     "<point x=\"72\" y=\"0\"/>\n<point x=\"72\" y=\"72\"/>\n</cut-path>\n</cut-list>\n",
     {{{0, 0}, {25.4, 0}, {25.4, 25.4}}}, {1}, nullptr},
    {"inches",
     "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/>"
     "<point x=\"1\" y=\"1\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}, {25.4, 25.4}}}, {1}, nullptr},
    {"layers_a_b_a",
     "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/>"
     "</cut-path><cut-path layer=\"B\"><point x=\"0\" y=\"1\"/><point x=\"1\" y=\"1\"/></cut-path>"
     "<cut-path layer=\"A\"><point x=\"0\" y=\"2\"/><point x=\"1\" y=\"2\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}, {{0, 25.4}, {25.4, 25.4}}, {{0, 50.8}, {25.4, 50.8}}}, {1, 2, 1}, nullptr},
    {"two_blanks_before_y",
     "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"5\"  y=\"5\"/>"
     "<point x=\"1\" y=\"0\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, nullptr},
    {"y_before_x",
     "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point y=\"5\" x=\"5\"/>"
     "<point x=\"1\" y=\"0\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, nullptr},
    {"blank_before_quote_drops_point",
     "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"5 \" y=\"5\"/>"
     "<point x=\"1\" y=\"0\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, nullptr},
    {"unit_points_warns",
     "<cut-list units=\"points\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"72\" y=\"0\"/>"
     "</cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, "unit error"},
    {"unit_in_is_silent",
     "<cut-list units=\"in\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"72\" y=\"0\"/>"
     "</cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, nullptr},
    {"unit_inches_and_more_warns_but_counts",
     "<cut-list units=\"inchesx\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/>"
     "</cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, "unit error"},
    {"size_attributes_passed_over",
     "<cut-list width=\"100\" height=\"200\" units=\"inches\"><cut-path layer=\"A\">"
     "<point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, nullptr},
    {"points_before_first_path_are_pen_1",
     "<cut-list units=\"inches\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/><cut-path layer=\"X\">"
     "<cut-path layer=\"Y\"><point x=\"0\" y=\"1\"/><point x=\"1\" y=\"1\"/></cut-path></cut-list>",
     {{{0, 0}, {25.4, 0}}, {{0, 25.4}, {25.4, 25.4}}}, {1, 2}, nullptr},
    {"negative_and_fractions",
     "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"-1.5\" y=\"0.25\"/>"
     "<point x=\" 2\" y=\"0\"/></cut-path></cut-list>",
     {{{-38.1, 6.35}, {50.8, 0}}}, {1}, nullptr},
    {"unknown_elements_and_comments",
     "<cut-list units=\"inches\"><!-- note --><group><cut-path layer=\"A\"><note>x</note>"
     "<point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/></cut-path></group></cut-list>",
     {{{0, 0}, {25.4, 0}}}, {1}, nullptr},
    {"gbk_layer_names_compared_as_bytes",
     "<cut-list units=\"inches\"><cut-path layer=\"\xB2\xE3\x5C\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/>"
     "<cut-path layer=\"\xB2\xE3\x5D\"><point x=\"0\" y=\"1\"/><point x=\"1\" y=\"1\"/>"
     "<cut-path layer=\"\xB2\xE3\x5C\"><point x=\"0\" y=\"2\"/><point x=\"1\" y=\"2\"/></cut-list>",
     {{{0, 0}, {25.4, 0}}, {{0, 25.4}, {25.4, 25.4}}, {{0, 50.8}, {25.4, 50.8}}}, {1, 2, 1}, nullptr},
};

}  // namespace

class XmlTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // Set after the base SetUp, so these values hold whatever the base fixture chose. The
        // tests count pieces and points exactly, and two-point paths are common in them.
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
    }
};

// Runs every row through the reader and compares the number of pieces, their points and their
// pens.
TEST_F(XmlTest, CutListsMakePaths) {
    for (const XmlCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The engine and the sink outlive a row, so both are emptied here; otherwise a message
        // from an earlier row would fail the next one that expects silence.
        theEngine.new_document(nullptr);
        sink.shown.clear();
        EXPECT_EQ(read_xml(c.input), 0);
        if (c.message) {
            EXPECT_TRUE(sink.saw(c.message));
        } else {
            EXPECT_TRUE(sink.shown.empty());
        }
        // Has to be an ASSERT: the loop below fetches pieces by index and would reach past the end
        // if too few were made. A failure here also ends the test, leaving the later rows unrun.
        ASSERT_EQ(pieces(), static_cast<int>(c.paths.size()));
        for (size_t i = 0; i < c.paths.size(); ++i) {
            expect_points(pline(static_cast<int>(i)), c.paths[i], 1e-9);
            EXPECT_EQ(pline(static_cast<int>(i)).sp, c.pens[i]) << "piece " << i;
        }
    }
}

// The second round reads without new_document and must still find two pieces, so here a read
// replaces the drawing instead of adding to it. Layers B and C get pens 1 and 2 by order of
// appearance, not by their letters. The cut-path elements are never closed; the next opening one
// is enough to start a new piece.
TEST_F(XmlTest, LayersStartAgainInEveryFile) {
    const std::string file = "<cut-list><cut-path layer=\"B\"><point x=\"0\" y=\"0\"/><point x=\"72\" y=\"0\"/>"
                             "<cut-path layer=\"C\"><point x=\"0\" y=\"72\"/><point x=\"72\" y=\"72\"/>"
                             "</cut-list>";
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(read_xml(file), 0);
        ASSERT_EQ(pieces(), 2);
        EXPECT_EQ(pline(0).sp, 1);
        EXPECT_EQ(pline(1).sp, 2);
    }
}

// A cubic Bezier curve with control points (0,0), (0,1), (1,1) and (1,0) inches has to become a
// polyline that starts and ends exactly on the outer two.
TEST_F(XmlTest, SplineFollowsItsControlPoints) {
    ASSERT_EQ(read_xml("<cut-list units=\"inches\"><cut-path layer=\"A\">"
                       "<spline x0=\"0\" y0=\"0\" x1=\"0\" y1=\"1\" x2=\"1\" y2=\"1\" x3=\"1\" y3=\"0\"/>"
                       "</cut-path></cut-list>"),
              0);
    ASSERT_EQ(pieces(), 1);
    const Cpline& pl = pline(0);
    ASSERT_GT(pl.count(), 8);
    EXPECT_NEAR(pl.points.front().x, 0, 1e-9);
    EXPECT_NEAR(pl.points.back().x, 25.4, 1e-9);
    EXPECT_NEAR(pl.points.back().y, 0, 1e-9);
    // The middle of this curve lies at (0.5, 0.75) inches.
    double top = 0;
    // Finds the highest vertex. At the middle of the curve y is 3/8 + 3/8 = 0.75 inch, or 19.05
    // mm. The check allows 0.1 mm because a vertex of the flattened curve need not fall exactly on
    // the top.
    for (const Cpt& p : pl.points) top = std::max(top, p.y);
    EXPECT_NEAR(top, 0.75 * 25.4, 0.1);
    EXPECT_EQ(pl.sp, 1);

    // A blank missing between two of its numbers drops the spline.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_xml("<cut-list><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/>"
                       "<spline x0=\"0\" y0=\"0\"x1=\"0\" y1=\"1\" x2=\"1\" y2=\"1\" x3=\"1\" y3=\"0\"/>"
                       "</cut-path></cut-list>"),
              0);
    ASSERT_EQ(pieces(), 1);
    // Only the two plain points remain, so the bad spline adds no vertex and does not make the
    // reader refuse the file.
    EXPECT_EQ(pline(0).count(), 2);
}

// The centre follows the file's unit, 100 inches being 2540 mm, while the radius stays 3 mm. The
// mark becomes a piece of its own with pen 7, apart from the layer pens.
TEST_F(XmlTest, RegistrationMarkIsACircleOfThreeMillimetres) {
    const std::string file = "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/>"
                             "<point x=\"1\" y=\"0\"/><reg-mark type=\"circle\" x=\"100\" y=\"100\"/>"
                             "</cut-list>";
    // Both ways of storing the circle are tried: as chords with 0 and as arcs with 1.
    for (int arc_mode : {0, 1}) {
        SCOPED_TRACE(arc_mode);
        theEngine.new_document(nullptr);
        theEngine.m_arc_mode = arc_mode;
        ASSERT_EQ(read_xml(file), 0);
        ASSERT_EQ(pieces(), 2);
        EXPECT_EQ(pline(0).sp, 1);
        const Cpline& mark = pline(1);
        EXPECT_EQ(mark.sp, 7);
        for (const Cpt& p : mark.points) EXPECT_NEAR(std::hypot(p.x - 2540, p.y - 2540), 3, 1e-6);
        EXPECT_NEAR(mark.points.front().x, mark.points.back().x, 1e-9);
        EXPECT_NEAR(mark.points.front().y, mark.points.back().y, 1e-9);
        if (arc_mode) {
            // Two half turns: a bulge of 1 each.
            ASSERT_EQ(mark.count(), 3);
            // A bulge is the tangent of a quarter of the arc's angle, so 180 degrees gives tan(45)
            // = 1. It is checked on the point that ends each half turn, which is why points 1 and
            // 2 are looked at and not point 0.
            EXPECT_NEAR(mark.points[1].bulge, 1, 1e-12);
            EXPECT_NEAR(mark.points[2].bulge, 1, 1e-12);
        } else {
            // Sixteen chords, with the seventeenth point back on the first.
            EXPECT_EQ(mark.count(), 17);
        }
    }
}

TEST_F(XmlTest, AppendedPiecesStandBesideTheDrawing) {
    ASSERT_EQ(read_xml("<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"1\"/>"
                       "<point x=\"4\" y=\"1\"/></cut-list>"),
              0);
    theEngine.m_add_file = 1;
    ASSERT_EQ(read_xml("<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"10\" y=\"10\"/>"
                       "<point x=\"11\" y=\"12\"/></cut-list>"),
              0);
    ASSERT_EQ(pieces(), 2);
    // The old drawing ends at x = 101.6 and lies at y = 25.4. The new piece starts 5 mm to the
    // right of it, at 106.6, with its lower edge at the same y. Its own offsets of 10 inches
    // vanish, but its size stays: one inch across and two up leads to (132, 76.2).
    expect_points(pline(1), {{4 * 25.4 + 5, 25.4}, {5 * 25.4 + 5, 3 * 25.4}}, 1e-9);
}

TEST_F(XmlTest, RefusedFilesLeaveTheDrawing) {
    // Gives the refused reads a drawing that they could damage; on an empty one a lost piece would
    // go unnoticed.
    ASSERT_EQ(read_xml("<cut-list><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"72\" y=\"0\"/>"
                       "</cut-list>"),
              0);
    theEngine.end_edit(1);
    // A complete file that two of the cases cut short: one just after the quote that opens x="1",
    // the other by dropping only the final bracket.
    const std::string good = "<cut-list units=\"inches\"><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/>"
                             "<point x=\"1\" y=\"0\"/></cut-path></cut-list>";
    const std::vector<RefusedCase> cases = {
        {"empty", "", "no cut-list"},
        {"text_without_tags", "cut-list point x=\"1\"", "no cut-list"},
        {"only_other_tags", "<?xml version=\"1.0\"?><svg><path d=\"M 0 0 L 1 1\"/></svg>", "no cut-list"},
        {"ends_inside_point", good.substr(0, good.find("<point x=\"1\"") + 10), "inside a tag"},
        {"ends_inside_last_tag", good.substr(0, good.size() - 1), "inside a tag"},
        {"ends_inside_units", "<cut-list units=\"inch", "inside a tag"},
        {"ends_inside_layer", "<cut-list><cut-path layer=\"A", "inside a tag"},
        {"number_beyond_any_table", "<cut-list><cut-path layer=\"A\"><point x=\"1000000000000000\" y=\"0\"/>"
                                    "<point x=\"1\" y=\"0\"/></cut-list>", "out of range"},
    };
    expect_refused(sink, [](std::string_view b) { return read_xml(b); }, cases);
}

// Cuts the file at every byte, including inside the two-byte layer name, and starts each time from
// an empty document.
TEST_F(XmlTest, EveryPrefixReadsOrIsRefused) {
    const std::string file = "<cut-list units=\"inches\"><cut-path layer=\"\xB2\xE3\"><point x=\"0\" y=\"0\"/>"
                             "<spline x0=\"0\" y0=\"0\" x1=\"0\" y1=\"1\" x2=\"1\" y2=\"1\" x3=\"1\" y3=\"0\"/>"
                             "<reg-mark type=\"c\" x=\"3\" y=\"3\"/></cut-path></cut-list>";
    // Runs up to and including the full size, so the uncut file is read too. The rule for a whole
    // prefix looks only at its last byte, which works because the tags stand back to back and no
    // attribute holds a closing bracket. Blanks or line ends added between the tags would need a
    // different rule.
    for (size_t n = 0; n <= file.size(); ++n) {
        theEngine.new_document(nullptr);
        int rc = read_xml(file.substr(0, n));
        // A prefix that stops between tags is a whole, shorter cut list.
        bool whole = n > 0 && file[n - 1] == '>';
        EXPECT_EQ(rc, whole ? 0 : 1) << n;
        if (rc != 0) {
            // Pieces completed before the cut must not remain either: a prefix ending inside
            // reg-mark already holds a point and a whole spline, yet leaves nothing.
            EXPECT_EQ(pieces(), 0) << n;
        }
    }
}
