// The HPGL reader on what plotting programs and printer drivers write: scaling and rotation,
// relative moves, rectangles and wedges, polygon mode, encoded polylines and Bezier curves,
// lower-case mnemonics and printer escapes; and real files against hp2xx's reading of them.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "import/not_read.h"
#include "import_fixture.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

struct DrawCase {
    const char* name;
    std::string input;
    std::vector<Pts> paths;  // first polyline of each piece, in order, mm
};

// Each table: the instruction, a few parameters, the pieces expected.
const DrawCase kScaling[] = {
    // 100 user units over P1..P2 of 4000 plotter units: a unit is a millimetre.
    {"anisotropic", "IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD50,50;", {{{0, 0}, {50, 50}}}},
    {"anisotropic, y down", "IP0,0,4000,4000;SC0,100,100,0;PU0,0;PD50,50;", {{{0, 100}, {50, 50}}}},
    // Isotropic: 20 plotter units a unit both ways; the 2000 units x has left over are shared
    // out by the left percentage (50 by default).
    {"isotropic", "IP0,0,4000,2000;SC0,100,0,100,1;PU0,0;PD100,100;", {{{25, 0}, {75, 50}}}},
    {"isotropic, left 0", "IP0,0,4000,2000;SC0,100,0,100,1,0,0;PU0,0;PD100,100;", {{{0, 0}, {50, 50}}}},
    {"isotropic, left 100", "IP0,0,4000,2000;SC0,100,0,100,1,100,100;PU0,0;PD100,100;", {{{50, 0}, {100, 50}}}},
    {"isotropic, bottom 50", "IP0,0,2000,4000;SC0,100,0,100,1;PU0,0;PD100,100;", {{{0, 25}, {50, 75}}}},
    {"point factor", "IP400,400,4000,4000;SC0,2,0,3,2;PU0,0;PD100,100;", {{{10, 10}, {15, 17.5}}}},
    // Two parameters move P1 and keep P2 as far from it; none or IN give the default sheet.
    {"IP with P1 only", "IP0,0,4000,4000;IP400,400;SC0,100,0,100;PU0,0;PD100,100;", {{{10, 10}, {110, 110}}}},
    {"IP without parameters", "IP400,400,800,800;IP;SC0,1,0,1;PU0,0;PD1,1;", {{{0, 0}, {840, 1188}}}},
    {"IR in percent of the sheet", "IR0,0,50,50;SC0,100,0,100;PU0,0;PD100,100;", {{{0, 0}, {420, 594}}}},
    {"SC without parameters ends it", "IP0,0,4000,4000;SC0,100,0,100;SC;PU0,0;PD400,0;", {{{0, 0}, {10, 0}}}},
    {"IN resets", "IP0,0,4000,4000;SC0,100,0,100;RO90;PR;IN;PU0,0;PD400,0;", {{{0, 0}, {10, 0}}}},
    {"DF ends scaling, keeps rotation", "SC0,1,0,1;RO90;DF;PU0,0;PD400,0;", {{{0, 0}, {0, 10}}}},
    {"scaling applies from there on", "PU0,0;PD400,0;IP0,0,4000,4000;SC0,10,0,10;PU0,0;PD5,0;",
     {{{0, 0}, {10, 0}}, {{0, 0}, {50, 0}}}},
    {"RO 90", "RO90;PU0,0;PD400,0,400,200;", {{{0, 0}, {0, 10}, {-5, 10}}}},
    {"RO 180", "RO180;PU0,0;PD400,0,400,200;", {{{0, 0}, {-10, 0}, {-10, -5}}}},
    {"RO 270", "RO270;PU0,0;PD400,0,400,200;", {{{0, 0}, {0, -10}, {5, -10}}}},
    {"RO 0 and RO alone turn back", "RO90;RO0;PU0,0;PD400,0;RO90;RO;PU0,0;PD0,400;",
     {{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}}},
    {"RO with scaling", "RO90;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD10,0;", {{{0, 0}, {0, 10}}}},
};

const DrawCase kMoves[] = {
    {"PR pairs from the pen", "PU400,400;PR;PD400,0,0,400;PA;PD0,0;", {{{10, 10}, {20, 10}, {20, 20}, {0, 0}}}},
    {"PU and PD in relative mode", "PR;PU400,400;PU400,0;PD0,400;PU;", {{{20, 10}, {20, 20}}}},
    {"PR with scaling", "IP0,0,4000,4000;SC0,100,0,100;PU10,10;PR;PD5,0;", {{{10, 10}, {15, 10}}}},
    {"blanks and line breaks between", "PU 400 , 400;\nPD 800\r\n400 ,800 800;", {{{10, 10}, {20, 10}, {20, 20}}}},
    // Chord angles make known vertices: a quarter turn a chord.
    {"CI with chord angle", "PU400,400;CI400,90;", {{{20, 10}, {10, 20}, {0, 10}, {10, 0}, {20, 10}}}},
    {"AA with chord angle", "PU0,0;PD;AA0,4000,180,90;", {{{0, 0}, {100, 100}, {0, 200}}}},
    {"AR past a turn", "PU400,0;PD;AR-400,0,450,90;", {{{10, 0}, {0, 10}, {-10, 0}, {0, -10}, {10, 0}, {0, 10}}}},
    // CT1: the chord is a distance; 200 on a radius of 400 is a chord of 120 degrees.
    {"CT1 chord distance", "CT1;PU400,0;PD;AA0,0,180,200;", {{{10, 0}, {0, 10}, {-10, 0}}}},
    {"AR ends where the pen stands", "PU0,0;PD;AR0,400,90,90;PD0,0;", {{{0, 0}, {10, 10}, {0, 0}}}},
    // RT: the arc from the pen through the first point to the second, both from the pen, the
    // way round that passes the first; the next RT starts where it ended.
    {"RT clockwise, then counter-clockwise", "PU0,0;PD;RT400,400,800,0,90;RT400,-400,800,0,90;",
     {{{0, 0}, {10, 10}, {20, 0}, {30, -10}, {40, 0}}}},
    {"RT the long way round", "PU400,0;PD;RT-800,0,-400,400,90;", {{{10, 0}, {0, -10}, {-10, 0}, {0, 10}}}},
    {"RT ending on its start is a circle", "PU0,0;PD;RT800,0,0,0,90;",
     {{{0, 0}, {10, -10}, {20, 0}, {10, 10}, {0, 0}}}},
    {"RT on a line", "PU0,0;PD;RT400,0,800,0;", {{{0, 0}, {20, 0}}}},
    {"RT with the pen up moves", "PU0,0;RT400,400,800,0;PD800,400;", {{{20, 0}, {20, 10}}}},
    {"RT with scaling, y down", "IP0,0,4000,4000;SC0,100,100,0;PU0,100;PD;RT50,-50,100,0,90;",
     {{{0, 0}, {50, 50}, {100, 0}}}},
};

const DrawCase kShapes[] = {
    // The pen does not move: the PD after each starts at the first corner.
    {"EA", "PU400,400;EA800,1200;PD0,0;", {{{10, 10}, {20, 10}, {20, 30}, {10, 30}, {10, 10}}, {{10, 10}, {0, 0}}}},
    {"ER", "PU400,400;ER-400,800;", {{{10, 10}, {0, 10}, {0, 30}, {10, 30}, {10, 10}}}},
    {"RA", "PU400,400;RA800,1200;", {{{10, 10}, {20, 10}, {20, 30}, {10, 30}, {10, 10}}}},
    {"RR", "PU400,400;RR400,800;", {{{10, 10}, {20, 10}, {20, 30}, {10, 30}, {10, 10}}}},
    {"EA with scaling", "IP0,0,4000,4000;SC0,100,0,100;PU10,10;EA20,30;", {{{10, 10}, {20, 10}, {20, 30}, {10, 30}, {10, 10}}}},
    {"EW", "PU0,0;EW400,0,90,45;", {{{0, 0}, {10, 0}, {7.0710678, 7.0710678}, {0, 10}, {0, 0}}}},
    {"WG", "PU400,0;WG400,90,180,90;", {{{10, 0}, {10, 10}, {0, 0}, {10, -10}, {10, 0}}}},
    {"a shape while the pen is down", "PU0,0;PD400,0;EA800,400;PD400,400;",
     {{{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}}, {{0, 0}, {10, 0}, {10, 10}}}},
};

const DrawCase kPolygons[] = {
    {"EP closes at PM2 with the pen down", "PU0,0;PM0;PD400,0,400,400;PM2;EP;", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
    {"EP keeps a subpolygon a pen lift ended open", "PU0,0;PM0;PD400,0,400,400;PU;PM2;EP;", {{{0, 0}, {10, 0}, {10, 10}}}},
    {"FP cuts the closed outline", "PU0,0;PM0;PD400,0,400,400;PU;PM2;FP;", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
    {"EP and FP cut it once", "PU0,0;PM0;PD400,0,400,400;PM2;EP;FP;EP;", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
    {"PM1 subpolygons", "PU0,0;PM0;PD400,0,0,400;PM1;PU800,0;PD1200,0,800,400;PM2;FP;",
     {{{0, 0}, {10, 0}, {0, 10}, {0, 0}}, {{20, 0}, {30, 0}, {20, 10}, {20, 0}}}},
    {"a circle in a polygon", "PU400,400;PM0;CI400,90;PM2;EP;", {{{20, 10}, {10, 20}, {0, 10}, {10, 0}, {20, 10}}}},
    {"a new polygon is cut again", "PU0,0;PM0;PD400,0;PM2;EP;PU0,0;PM0;PD0,400;PM2;EP;",
     {{{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {0, 10}, {0, 0}}}},
    {"drawing goes on after PM2", "PU0,0;PM0;PD400,0;PU;PM2;PU0,400;PD400,400;EP;",
     {{{0, 0}, {10, 0}}, {{0, 10}, {10, 10}}}},
};

// Encoded pairs: 400 is "_\xcb" (800 = 31 + 12 * 64), 0 is "\xbf", -1 "\xc0".
const DrawCase kEncoded[] = {
    {"relative pairs", "PU400,400;PE_\xcb\xbf\xbf_\xcb;", {{{10, 10}, {20, 10}, {20, 20}}}},
    {"< moves with the pen up", "PU0,0;PE<_\xcb_\xcb_\xcb\xbf;", {{{10, 10}, {20, 10}}}},
    {"= an absolute pair", "PU0,0;PE_\xcb\xbf=\xbf\xbf;", {{{0, 0}, {10, 0}, {0, 0}}}},
    {": selects a pen", "PU0,0;PE:\xc3_\xcb\xbf;", {{{0, 0}, {10, 0}}}},
    {"> fractional bits", "PU0,0;PE>\xc1?\xd8\xbf;", {{{0, 0}, {10, 0}}}},
    {"7 base 32", "PU0,0;PE7?x__?x;", {{{0, 0}, {10, 0}, {10, 10}}}},
    {"negative and long numbers", "PU4000,4000;PE?|\xc0@|\xc0;", {{{100, 100}, {200, 0}}}},
    {"blanks and line breaks inside", "PU0,0;PE_ \r\n\xcb\xbf;", {{{0, 0}, {10, 0}}}},
    {"with scaling", "IP0,0,4000,4000;SC0,100,0,100;PU0,0;PE\xc9\xbf;", {{{0, 0}, {5, 0}}}},
};

const DrawCase kLetterCase[] = {
    {"lower case", "pu0,0;pd400,0;sp2;pr;pd0,400;", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}},
    {"mixed case", "Pu0,0;pD400,0;", {{{0, 0}, {10, 0}}}},
    // Words of a text hold letter pairs that are commands: a third letter tells them apart.
    {"prose", "Dear operator, please draw a rectangle:\nPU0,0;PD400,0;", {{{0, 0}, {10, 0}}}},
    {"a quoted comment draws nothing", "CO\"PD4000,4000 RO90\";PU0,0;PD400,0;", {{{0, 0}, {10, 0}}}},
    {"printer escapes and job lines",
     "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n@PJL SET PAPER=A4\r\n\x1b"
     "E\x1b%0BIN;PU0,0;PD400,0;\x1b%0A\x1b*b4WPD40\x1b%0BPD400,400;\x1b.(\x1b.I81;;17:\x1b"
     "E\x1b%-12345X",
     {{{0, 0}, {10, 0}, {10, 10}}}},
    // Text of the printer language between ESC%0A and the return to HPGL is not the plot's.
    {"printer text", "PU0,0;PD400,0;\x1b%1APR PD4000,4000 RA\x1b%1BPD400,400;", {{{0, 0}, {10, 0}, {10, 10}}}},
};

void expect_draws(const DrawCase& c) {
    SCOPED_TRACE(c.name);
    theEngine.new_document(nullptr);
    theEngine.m_auto_del_near = 0;
    theEngine.m_auto_del_isolate = 0;
    const int rc = theEngine.read_hpgl(home_file("t.plt", c.input), 0);
    EXPECT_EQ(rc, c.paths.empty() ? 1 : 0);
    EXPECT_EQ(vorn::not_read().reported, "");
    ASSERT_EQ(theEngine.piece_count(), static_cast<int>(c.paths.size()));
    for (size_t i = 0; i < c.paths.size(); ++i) expect_points(theEngine.m_pieces[i]->at(0), c.paths[i], 0.001);
}

}  // namespace

class HpglPlotterTest : public ImportTest {};

TEST_F(HpglPlotterTest, ScalingAndRotation) {
    for (const DrawCase& c : kScaling) expect_draws(c);
}

TEST_F(HpglPlotterTest, RelativeMovesAndArcs) {
    for (const DrawCase& c : kMoves) expect_draws(c);
}

TEST_F(HpglPlotterTest, RectanglesAndWedges) {
    for (const DrawCase& c : kShapes) expect_draws(c);
}

TEST_F(HpglPlotterTest, PolygonMode) {
    for (const DrawCase& c : kPolygons) expect_draws(c);
}

TEST_F(HpglPlotterTest, EncodedPolylines) {
    for (const DrawCase& c : kEncoded) expect_draws(c);
    read_hpgl_text("PU0,0;PE:\xc3_\xcb\xbf;");
    EXPECT_EQ(pline(0).sp, 2);
}

TEST_F(HpglPlotterTest, LetterCaseAndPrinterEscapes) {
    for (const DrawCase& c : kLetterCase) expect_draws(c);
    read_hpgl_text("pu0,0;pd400,0;sp2;pd400,400;");
    ASSERT_EQ(pieces(), 2);
    EXPECT_EQ(pline(1).sp, 2);
}

// A cubic curve from the pen through three more points: its ends, and its middle at
// (p0 + 3 p1 + 3 p2 + p3) / 8; BR takes the points from the start of each curve.
TEST_F(HpglPlotterTest, BezierCurves) {
    theEngine.m_auto_del_near = 0;
    struct Curve {
        const char* input;
        bool two;  // a second curve back to the start, below the first
    } curves[] = {{"PU0,0;PD;BZ0,400,400,400,400,0;", false},
                  {"PU0,0;PD;BR0,400,400,400,400,0;", false},
                  {"PU0,0;PD;BZ0,400,400,400,400,0,400,-400,0,-400,0,0;", true},
                  {"PU0,0;PD;BR0,400,400,400,400,0,0,-400,-400,-400,-400,0;", true}};
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.input);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_hpgl_text(c.input), 0);
        ASSERT_EQ(pieces(), 1);
        Pts pts;
        for (const Cpt& p : pline(0).points) pts.emplace_back(p.x, p.y);
        EXPECT_NEAR(pts.front().first, 0, 1e-9);
        EXPECT_NEAR(pts.front().second, 0, 1e-9);
        EXPECT_LT(to_polyline(5, 7.5, pts), 0.05);
        EXPECT_NEAR(pts.back().first, c.two ? 0 : 10, 1e-9);
        if (c.two) {
            EXPECT_LT(to_polyline(5, -7.5, pts), 0.05);
        }
    }
    // With the pen up the pen only moves to the end.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_text("PU0,0;BZ0,400,400,400,400,0;PD400,400;"), 0);
    expect_points(pline(0), {{10, 0}, {10, 10}});
}

namespace {

struct BadCase {
    const char* name;
    std::string input;
    const char* line;
    std::vector<Pts> paths;
};

// Each is named, leaves out only itself, and the read goes on.
const BadCase kBad[] = {
    {"SC of zero size", "IP0,0,4000,4000;SC0,0,0,100;PU0,0;PD400,0;", "not read: 1 SC (scaling of zero size)",
     {{{0, 0}, {10, 0}}}},
    {"SC point factor zero", "SC0,0,0,1,2;PU0,0;PD400,0;", "not read: 1 SC (scaling of zero size)", {{{0, 0}, {10, 0}}}},
    {"IP with equal points", "IP0,0,4000,4000;SC0,100,0,100;IP400,400,400,800;PU0,0;PD10,0;",
     "not read: 1 IP (scaling points that span no area)", {{{0, 0}, {10, 0}}}},
    {"PE cut short", "PU0,0;PE_\xcb\xbf_;PD400,400;", "not read: 1 PE (encoded polyline cut short)",
     {{{0, 0}, {10, 0}, {10, 10}}}},
    {"PE ended by the file", "PU0,0;PE_\xcb\xbf_", "not read: 1 PE (encoded polyline cut short)", {{{0, 0}, {10, 0}}}},
    {"BZ with two points", "PU0,0;PD;BZ0,400,400,400;PD400,0;",
     "not read: 1 BZ (Bezier curve with fewer than 3 points after the start)", {{{0, 0}, {10, 0}}}},
    {"RO 45", "RO45;PU0,0;PD400,0;", "not read: 1 RO (rotation by other than 0, 90, 180 or 270 degrees)",
     {{{0, 0}, {10, 0}}}},
    {"RT without its two points", "PU0,0;PD400,0;RT10,10,20;", "not read: 1 RT (three-point arc without its two points)",
     {{{0, 0}, {10, 0}}}},
    // A window cuts what lies in it; IW alone ends it.
    {"a window", "IW0,0,200,200;PU0,0;PD400,0;IW;PU0,400;PD400,400;",
     "not read: 1 IW (drawing outside the window, not cut)", {{{0, 0}, {5, 0}}, {{0, 10}, {10, 10}}}},
    {"a window, in and out", "IW100,100,300,300;PU0,200;PD400,200,200,400,200,0;PU;PU200,200;PD;CI40,90;",
     "not read: 1 IW (drawing outside the window, not cut)",
     {{{2.5, 5}, {7.5, 5}}, {{5, 7.5}, {5, 2.5}}, {{6, 5}, {5, 6}, {4, 5}, {5, 4}, {6, 5}}}},
};

}  // namespace

TEST_F(HpglPlotterTest, BadInstructionsAreNamed) {
    theEngine.m_auto_del_near = 0;
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        EXPECT_EQ(read_hpgl_text(c.input), 0);
        EXPECT_EQ(vorn::not_read().reported, c.line);
        ASSERT_EQ(pieces(), static_cast<int>(c.paths.size()));
        for (size_t i = 0; i < c.paths.size(); ++i) expect_points(pline(static_cast<int>(i)), c.paths[i], 0.001);
    }
}

namespace {

// hp2xx's drawing written back as HPGL ("-m hpgl"): PU starts a line, PD adds to it; plotter
// units, moved so the lower left corner is at 0,0.
std::vector<Pts> hp2xx_lines(const std::string& text) {
    std::vector<Pts> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string cmd = text.substr(at, end - at);
        at = end + 1;
        double x, y;
        if (cmd.size() < 3 || std::sscanf(cmd.c_str() + 2, "%lf,%lf", &x, &y) != 2) continue;
        if (cmd.compare(0, 2, "PU") == 0) {
            if (!lines.empty() && lines.back().size() < 2) lines.pop_back();  // a move draws nothing
            lines.emplace_back();
        }
        if (!lines.empty()) lines.back().emplace_back(x / 40, y / 40);
    }
    if (!lines.empty() && lines.back().size() < 2) lines.pop_back();
    return lines;
}

std::vector<Pts> moved_to_origin(std::vector<Pts> lines) {
    double mx = 1e300, my = 1e300;
    for (const Pts& l : lines)
        for (auto [x, y] : l) mx = std::min(mx, x), my = std::min(my, y);
    for (Pts& l : lines)
        for (auto& [x, y] : l) x -= mx, y -= my;
    return lines;
}

}  // namespace

// Files of plotting programs and hand-written ones (make_plotter_hpgl.sh) are cut as hp2xx draws
// them, within 0.05 mm either way, with nothing left out but what lies outside a window.
TEST_F(HpglPlotterTest, RealFilesAsHp2xxDrawsThem) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    theEngine.m_auto_del_near = 0;
    theEngine.m_auto_del_isolate = 0;
    struct File {
        const char* name;
        const char* line;  // what is left out: only what lies outside a window
    } files[] = {{"plotutils_graph_hpgl1", ""},
                 {"plotutils_graph_hpgl2", ""},
                 {"plotutils_plot_hpgl1", ""},
                 {"plotutils_plot_hpgl2", ""},
                 {"handwritten_scaling", ""},
                 {"handwritten_moves", ""},
                 {"handwritten_shapes", ""},
                 {"handwritten_polygons", ""},
                 {"handwritten_window", "not read: 2 IW (drawing outside the window, not cut)"},
                 {"handwritten_encoded", ""},
                 {"handwritten_hpgl2_job", ""}};
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        const std::string name = f.name;
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_hpgl(dir + name + ".hpgl", 0), 0);
        EXPECT_EQ(vorn::not_read().reported, f.line);
        std::vector<Pts> ours;
        for (const auto& piece : theEngine.m_pieces)
            for (const auto& pl : piece->plines) {
                ours.emplace_back();
                for (const Cpt& p : pl->points) ours.back().emplace_back(p.x, p.y);
            }
        const std::vector<Pts> theirs = moved_to_origin(hp2xx_lines(data_file(dir + name + ".hp2xx")));
        ours = moved_to_origin(ours);
        ASSERT_FALSE(theirs.empty());
        EXPECT_LT(farthest(ours, theirs), 0.05);
        EXPECT_LT(farthest(theirs, ours), 0.05);
    }
}
