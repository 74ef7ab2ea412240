// Clip paths in SVG and in the PDF converter's page: what lies under a clip is cut only inside
// its region, the clip paths themselves never, and a clip that cannot be applied is named.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/not_read.h"
#include "import/svg_ai.h"
#include "import_fixture.h"
#include "platform/text.h"

namespace {

const double kRoot2 = std::sqrt(2.0);

class SvgClipTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
    }
    // A page of 100 x 100 mm in millimetres: the file's y is 100 - y on the page.
    static int read(const std::string& body, const char* size = "width=\"100mm\" height=\"100mm\"") {
        return theEngine.read_svg(fixture("t.svg", std::string("<svg ") + size + ">\n" + body + "\n</svg>\n"));
    }
    static double total_length() {
        double n = 0;
        for (int i = 0; i < pieces(); ++i) n += pline(i).length();
        return n;
    }
    // The lengths of the pieces, shortest first.
    static std::vector<double> lengths() {
        std::vector<double> v;
        for (int i = 0; i < pieces(); ++i) v.push_back(pline(i).length());
        std::sort(v.begin(), v.end());
        return v;
    }
};

const char* kSquare = "<clipPath id=\"c\"><path d=\"M 10 10 H 90 V 90 H 10 Z\"/></clipPath>";

TEST_F(SvgClipTest, ContentIsCutToItsClip) {
    struct Case {
        const char* name;
        std::string size;  // "" the 100 mm page
        std::string body;
        std::vector<double> lengths;  // each piece's, shortest first
        int closed;                   // pieces whose last point is their first
    };
    const std::string line = "<path stroke=\"#000000\" d=\"M 0 50 L 100 50\"";
    const std::vector<Case> cases = {
        {"line across a square clip", "", std::string(kSquare) + line + " clip-path=\"url(#c)\"/>", {80}, 0},
        {"clip on a group", "", std::string(kSquare) + "<g clip-path=\"url(#c)\">" + line + "/></g>" + line + "/>",
         {80, 100}, 0},
        {"clip defined after its content", "", line + " clip-path=\"url(#c)\"/>" + kSquare, {80}, 0},
        {"hatch lines, one wholly outside, and the outline beside them", "",
         "<defs><clipPath id=\"h\"><path d=\"M10 10H30V30H10Z\"/></clipPath></defs>"
         "<g clip-path=\"url(#h)\"><path stroke=\"#000000\" d=\"M0 -10 40 30M0 0 40 40M0 10 40 50M-40 0 0 40\"/></g>"
         "<path stroke=\"#000000\" d=\"M10 10H30V30H10Z\"/>",
         {10 * kRoot2, 10 * kRoot2, 20 * kRoot2, 80}, 1},
        {"nested clips meet", "",
         "<clipPath id=\"a\"><path d=\"M10 0H60V100H10Z\"/></clipPath><clipPath id=\"b\"><path d=\"M40 0H90V100H40Z\"/></clipPath>"
         "<g clip-path=\"url(#a)\"><g clip-path=\"url(#b)\">" + line + "/></g>" + line + "/></g>",
         {20, 50}, 0},
        {"a clip path carrying a clip-path", "",
         "<clipPath id=\"b\"><path d=\"M40 0H90V100H40Z\"/></clipPath>"
         "<clipPath id=\"a\" clip-path=\"url(#b)\"><path d=\"M10 0H60V100H10Z\"/></clipPath>" + line + " clip-path=\"url(#a)\"/>",
         {20}, 0},
        {"a clip with a transform", "",
         "<clipPath id=\"t\" transform=\"matrix(1,0,0,1,50,0)\"><path d=\"M10 0H30V100H10Z\"/></clipPath>" + line +
             " clip-path=\"url(#t)\"/>",
         {20}, 0},
        {"a clip on a path with a transform: in the path's user space", "",
         std::string(kSquare) + "<path stroke=\"#000000\" transform=\"matrix(0.5,0,0,0.5,0,25)\" d=\"M 0 50 L 200 50\""
         " clip-path=\"url(#c)\"/>",
         {40}, 0},
        {"a clip on a group in a view box", "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 50 50\"",
         "<clipPath id=\"c\"><path d=\"M5 0H15V50H5Z\"/></clipPath><g clip-path=\"url(#c)\">"
         "<path stroke=\"#000000\" d=\"M0 25H50\"/></g>",
         {20}, 0},
        {"objectBoundingBox units: the box of what the element draws", "",
         "<clipPath id=\"o\" clipPathUnits=\"objectBoundingBox\"><rect x=\"0.25\" y=\"-0.5\" width=\"0.5\" height=\"2\"/></clipPath>"
         "<path stroke=\"#000000\" clip-path=\"url(#o)\" d=\"M0 70H100V80\"/>",
         {50}, 0},
        {"a closed stroke half inside is cut open, without a chord", "",
         "<clipPath id=\"r\"><path d=\"M30 0H100V100H30Z\"/></clipPath>"
         "<path stroke=\"#000000\" clip-path=\"url(#r)\" d=\"M10 10H50V50H10Z\"/>",
         {80}, 0},
        {"a circle half inside is its arc, not a D", "",
         "<clipPath id=\"r\"><path d=\"M50 0H100V100H50Z\"/></clipPath><path stroke=\"#000000\" fill=\"none\" "
         "clip-path=\"url(#r)\" d=\"M70 50C70 61.046 61.046 70 50 70C38.954 70 30 61.046 30 50C30 38.954 38.954 30 50 30"
         "C61.046 30 70 38.954 70 50Z\"/>",
         {62.835}, 0},
        {"a closed stroke whose start is inside stays one piece through it", "",
         "<clipPath id=\"r\"><path d=\"M30 0H100V100H30Z\"/></clipPath>"
         "<path stroke=\"#000000\" clip-path=\"url(#r)\" d=\"M40 10H50V50H10V10Z\"/>",
         {80}, 0},
        {"even-odd clip rule leaves the hole out", "",
         "<clipPath id=\"e\"><path clip-rule=\"evenodd\" d=\"M0 0H100V100H0ZM40 0H60V100H40Z\"/></clipPath>" + line +
             " clip-path=\"url(#e)\"/>",
         {40, 40}, 0},
        {"non-zero rule fills the same ring", "",
         "<clipPath id=\"e\"><path d=\"M0 0H100V100H0ZM40 0H60V100H40Z\"/></clipPath>" + line + " clip-path=\"url(#e)\"/>",
         {100}, 0},
        {"two children unite", "",
         "<clipPath id=\"u\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"100\"/><path d=\"M10 0H30V100H10Z\"/>"
         "<path d=\"M90 100H70V0H90Z\"/></clipPath>" + line + " clip-path=\"url(#u)\"/>",
         {20, 30}, 0},
        {"a use of a glyph under a clip", "",
         std::string(kSquare) + "<defs><path id=\"g\" d=\"M0 50H100\"/></defs><use xlink:href=\"#g\" clip-path=\"url(#c)\"/>",
         {80}, 0},
        {"content wholly outside", "", std::string(kSquare) + "<path clip-path=\"url(#c)\" stroke=\"#000000\" d=\"M0 95H100\"/>",
         {}, 0},
        {"an empty clip hides all", "", "<clipPath id=\"z\"/>" + line + " clip-path=\"url(#z)\"/>", {}, 0},
        {"clip-path none", "", line + " clip-path=\"none\"/>", {100}, 0},
        {"clip-path in a style", "",
         std::string(kSquare) + "<g style=\"clip-path:url(#c)\">" + line + " style=\"clip-path:url('#c')\"/></g>", {80}, 0},
        {"a pattern's cells lay one line twice: cut once", "",
         std::string(kSquare) + "<g clip-path=\"url(#c)\"><path stroke=\"#000000\" d=\"M0 50H60M100 50H40M20 20 50 50\"/>"
         "<path stroke=\"#000000\" d=\"M40 40 70 70\"/></g>",
         {50 * kRoot2, 80}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(c.size.empty() ? read(c.body) : read(c.body, c.size.c_str()), 0);
        const std::vector<double> got = lengths();
        ASSERT_EQ(got.size(), c.lengths.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.lengths[i], 0.02) << i;
        int closed = 0;
        for (int i = 0; i < pieces(); ++i) closed += pline(i).count() > 2 && pline(i).points.front().x == pline(i).points.back().x &&
                                                     pline(i).points.front().y == pline(i).points.back().y;
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(vorn::not_read().reported, "");
    }
}

// The pieces keep their pens and stay in the page's place; what lies wholly inside a clip keeps
// its points to the bit, as read without the clip.
TEST_F(SvgClipTest, CutPiecesKeepPenAndPlace) {
    const std::string inside = "<path stroke=\"#0000ff\" d=\"M 20.123456789 30.1 L 60.987654321 30.7\"/>";
    ASSERT_EQ(read(inside), 0);
    const Cpline unclipped = pline(0);
    theEngine.new_document(nullptr);
    ASSERT_EQ(read(std::string(kSquare) + "<g clip-path=\"url(#c)\"><path stroke=\"#ff0000\" d=\"M 0 50 L 100 50\"/>" +
                   inside + "</g>"),
              0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(0), {{10, 50}, {90, 50}}, 0.01);
    EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(0xff0000));
    ASSERT_EQ(pline(1).count(), unclipped.count());
    for (int i = 0; i < unclipped.count(); ++i) {
        EXPECT_EQ(pline(1).points[i].x, unclipped.points[i].x);
        EXPECT_EQ(pline(1).points[i].y, unclipped.points[i].y);
    }
    EXPECT_EQ(pline(1).sp, theEngine.pen_for_color(0x0000ff));
}

// Content whose clip cannot be applied is not cut, and named with its count; the rest is read.
TEST_F(SvgClipTest, ClipsThatCannotBeAppliedAreNamed) {
    const std::string seen = "<path stroke=\"#000000\" d=\"M 0 5 L 10 5\"/>";
    struct Case {
        const char* name;
        std::string body;
        const char* not_read;
    };
    const std::string line = "<path stroke=\"#000000\" d=\"M 0 50 L 100 50\"";
    const std::vector<Case> cases = {
        {"a mask on a group", "<g mask=\"url(#m)\">" + line + "/></g>", "not read: 1 content under a mask"},
        {"a mask on a path", line + " mask=\"url(#m)\"/>", "not read: 1 content under a mask"},
        {"a mask in a style", line + " style=\"mask:url(#m)\"/>", "not read: 1 content under a mask"},
        {"a clip of an id not found", line + " clip-path=\"url(#nothing)\"/>" + line + " clip-path=\"url(#nothing)\"/>",
         "not read: 2 content under a clip-path whose id is not found"},
        {"a clip of text", "<clipPath id=\"t\"><text x=\"1\" y=\"50\">AB</text></clipPath><g clip-path=\"url(#t)\">" + line + "/></g>",
         "not read: 1 content under a clip path of text"},
        {"a clip of a circle", "<clipPath id=\"k\"><circle r=\"5\"/></clipPath>" + line + " clip-path=\"url(#k)\"/>",
         "not read: 1 content under a clip path of elements not read"},
        {"a clip inside a clip not found", "<clipPath id=\"a\" clip-path=\"url(#b)\"><path d=\"M0 0H9V9Z\"/></clipPath>" + line +
                                               " clip-path=\"url(#a)\"/>",
         "not read: 1 content under a clip-path whose id is not found"},
        {"clips that name each other", "<clipPath id=\"a\" clip-path=\"url(#b)\"><path d=\"M0 0H99V99Z\"/></clipPath>"
                                       "<clipPath id=\"b\" clip-path=\"url(#a)\"><path d=\"M0 0H99V99Z\"/></clipPath>" + line +
                                           " clip-path=\"url(#a)\"/>",
         "not read: 1 content under a clip path of elements not read"},
        {"a clip that clips nothing drawn is not named", "<g clip-path=\"url(#nothing)\"></g>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body + seen), 0);
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), {{0, 95}, {10, 95}}, 0);
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
    }
}

// A PDF of one square page of side pt points drawn by content, its cross-reference table
// counted out.
std::string one_page_pdf(const std::string& content, double pt) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    auto object = [&](const std::string& text) {
        at.push_back(pdf.size());
        pdf += std::to_string(at.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(vorn::c_format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.6f %.6f] /Contents 4 0 R >>", pt, pt));
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(at.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t a : at) pdf += vorn::c_format("%010zu 00000 n \n", a);
    return pdf + "trailer\n<< /Size " + std::to_string(at.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// What a clip shows, as each route reads it: the direct read of an SVG, the SVG drawn by the
// converter (a group transform the reader leaves to it), and a PDF's page. The clip is a
// rectangle, upright or turned (the library's cut instead of the rectangle's own), and its
// boundary belongs to it: strokes on each of its edges are kept along the edge. A clipped
// stroke, open or closed, keeps the open pieces of what shows; a clipped fill the outline of
// its visible region, the clip's edge included; a shape both filled and stroked draws its
// stroke's pieces alone. Shapes are in mm, y up, on a 100 mm page; the clip is 20..80 square.
TEST_F(SvgClipTest, ClipsKeepWhatTheDrawingShows) {
    struct Shape {
        char paint;  // 's' stroke, 'f' fill, 'b' both
        bool closed;
        std::vector<Cpt> points;
    };
    struct Piece {
        bool closed;
        std::vector<Cpt> points;
    };
    const std::vector<Shape> shapes = {
        {'s', false, {{20, 20}, {80, 20}}},                      // the bottom edge, exactly
        {'s', false, {{80, 0}, {80, 100}}},                      // the right edge's line across the page
        {'s', false, {{50, 80}, {100, 80}}},                     // from the top edge's middle out
        {'s', false, {{5, 70}, {20, 70}, {20, 40}, {40, 40}}},   // in at a corner of its own, down the left edge
        {'s', false, {{30, 15}, {70, 15}}},                      // beside the bottom edge, outside
        {'s', false, {{80.06, 30}, {80.06, 35}}},                // 0.06 mm out, as a fitted print's clip rounds
        {'s', false, {{0, 39.93}, {39.93, 0}}},                  // past a corner, 0.05 mm out: shows nothing
        {'s', true, {{60, 45}, {95, 45}, {95, 60}, {60, 60}}},   // closed, its start inside
        {'f', true, {{70, 65}, {90, 65}, {90, 75}, {70, 75}}},   // filled, half inside
        {'b', true, {{50, 5}, {65, 35}, {35, 35}}},              // filled and stroked, half inside
    };
    const std::vector<Piece> shown = {
        {false, {{20, 20}, {80, 20}}},
        {false, {{80, 20}, {80, 80}}},
        {false, {{50, 80}, {80, 80}}},
        {false, {{80.06, 30}, {80.06, 35}}},
        {false, {{20, 70}, {20, 40}, {40, 40}}},
        {false, {{80, 60}, {60, 60}, {60, 45}, {80, 45}}},
        {true, {{70, 65}, {80, 65}, {80, 75}, {70, 75}}},
        {false, {{57.5, 20}, {65, 35}, {35, 35}, {42.5, 20}}},
    };
    // Both turned about the page's middle, exactly in the PDF's matrix, in printed digits in the SVG.
    for (const double degrees : {0.0, 30.0}) {
        const double c = std::cos(degrees * M_PI / 180), sn = std::sin(degrees * M_PI / 180);
        auto turned = [&](const Cpt& p) { return Cpt{50 + c * (p.x - 50) - sn * (p.y - 50), 50 + sn * (p.x - 50) + c * (p.y - 50)}; };
        // The SVG: y down; its path data from points given y up.
        auto svg_data = [&](const std::vector<Cpt>& pts, bool closed) {
            std::string d;
            for (const Cpt& p : pts) {
                const Cpt q = turned(p);
                d += vorn::c_format("%s%.6f %.6f", d.empty() ? "M" : "L", q.x, 100 - q.y);
            }
            return d + (closed ? "Z" : "");
        };
        std::string body = "<clipPath id=\"c\"><path d=\"" + svg_data({{20, 20}, {80, 20}, {80, 80}, {20, 80}}, true) +
                           "\"/></clipPath><g clip-path=\"url(#c)\">";
        // The PDF: millimetres and the turn in one matrix, the clip a re, each shape painted.
        const double mm = 72 / 25.4;
        std::string content = vorn::c_format("q %.9f %.9f %.9f %.9f %.9f %.9f cm 20 20 60 60 re W n 0 0 0 RG 0 0 0 rg 0.3 w\n",
                                             mm * c, mm * sn, -mm * sn, mm * c, mm * (50 - 50 * c + 50 * sn),
                                             mm * (50 - 50 * sn - 50 * c));
        for (const Shape& s : shapes) {
            const char* paint = s.paint == 's' ? "fill=\"none\" stroke=\"#000000\"" : s.paint == 'f' ? "fill=\"#000000\""
                                                                                                    : "fill=\"#000000\" stroke=\"#000000\"";
            body += std::string("<path ") + paint + " d=\"" + svg_data(s.points, s.closed) + "\"/>";
            for (size_t i = 0; i < s.points.size(); ++i)
                content += vorn::c_format("%g %g %s ", s.points[i].x, s.points[i].y, i == 0 ? "m" : "l");
            content += std::string(s.closed ? "h " : "") + (s.paint == 's' ? "S" : s.paint == 'f' ? "f" : "B") + "\n";
        }
        body += "</g>";
        content += "Q\n";
        const std::string page = "<svg width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">\n";
        const std::vector<std::pair<std::string, std::string>> files = {
            {"direct.svg", page + body + "\n</svg>\n"},
            {"route.svg", page + "<g transform=\"rotate(0)\">" + body + "</g>\n</svg>\n"},
            {"page.pdf", one_page_pdf(content, 100 * 72 / 25.4)},
        };
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name + vorn::c_format(", turned %g degrees", degrees));
            read_fresh(fixture(name, bytes));
            EXPECT_EQ(vorn::read_notes_text(2).find("drawn by rsvg-convert") != std::string::npos, name == "route.svg");
            // Each polyline read is one shown (within 0.05 mm, either way round, a closed one from
            // any vertex), and each shown is read: a fill and its stroke may draw one twice.
            auto same = [&](const Cpline& pl, const Piece& want) {
                std::vector<Cpt> got(pl.points.begin(), pl.points.end());
                const bool closed = got.size() > 2 && std::hypot(got.front().x - got.back().x, got.front().y - got.back().y) < 1e-9;
                if (closed) got.pop_back();
                const size_t n = want.points.size();
                if (closed != want.closed || got.size() != n) return false;
                for (size_t start = 0; start < (closed ? n : 1); ++start)
                    for (const int dir : {1, -1}) {
                        bool all = true;
                        for (size_t i = 0; i < n && all; ++i) {
                            const size_t k = dir > 0 ? (start + i) % n : closed ? (start + n - i) % n : n - 1 - i;
                            const Cpt w = turned(want.points[i]);
                            all = std::hypot(got[k].x - w.x, got[k].y - w.y) <= 0.05;
                        }
                        if (all) return true;
                    }
                return false;
            };
            std::vector<int> found(shown.size(), 0);
            for (int i = 0; i < pieces(); ++i)
                for (const auto& pl : theEngine.m_pieces[i]->plines) {
                    const auto it = std::find_if(shown.begin(), shown.end(), [&](const Piece& w) { return same(*pl, w); });
                    std::string pts;
                    for (const Cpt& p : pl->points) pts += vorn::c_format(" %.3f,%.3f", p.x, p.y);
                    EXPECT_NE(it, shown.end()) << "not shown:" << pts;
                    if (it != shown.end()) ++found[it - shown.begin()];
                }
            for (size_t k = 0; k < shown.size(); ++k) EXPECT_GT(found[k], 0) << "missing piece " << k;
        }
    }
}

// LibreCAD's fitted print of a bracket clips to its page rounded to whole device dots: one
// bracket's bottom line lies on the clip's edge, the other's right side just outside it. Each
// line and the hole are cut as the page strokes them (the facts of make_librecad_clip.py), and
// nothing is named.
TEST_F(SvgClipTest, FittedPrintsAreCutWhole) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    std::map<std::string, std::vector<std::vector<double>>> facts;  // by file: line x0 y0 x1 y1, or circle cx cy r
    std::istringstream in(data_file(dir + "librecad_clip.facts"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string file, kind;
        w >> file >> kind;
        std::vector<double> v;
        for (double d; w >> d;) v.push_back(d);
        facts[file].push_back(v);
    }
    ASSERT_EQ(facts.size(), 2u);
    for (const auto& [file, shapes] : facts) {
        SCOPED_TRACE(file);
        read_fresh(dir + file);
        EXPECT_EQ(vorn::not_read().reported, "");
        std::vector<int> found(shapes.size(), 0);
        for (int i = 0; i < pieces(); ++i)
            for (const auto& pl : theEngine.m_pieces[i]->plines) {
                EXPECT_NE(pl->sp, 0);
                const auto it = std::find_if(shapes.begin(), shapes.end(), [&](const std::vector<double>& f) {
                    const std::vector<Cpt>& p = pl->points;
                    if (f.size() == 4) {
                        auto at = [](const Cpt& q, double x, double y) { return std::hypot(q.x - x, q.y - y) <= 0.05; };
                        return p.size() == 2 && ((at(p[0], f[0], f[1]) && at(p[1], f[2], f[3])) ||
                                                 (at(p[1], f[0], f[1]) && at(p[0], f[2], f[3])));
                    }
                    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
                    for (const Cpt& q : p) {
                        if (std::fabs(std::hypot(q.x - f[0], q.y - f[1]) - f[2]) > 0.05) return false;
                        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
                    }
                    return p.size() > 8 && std::fabs(x1 - x0 - 2 * f[2]) <= 0.05 && std::fabs(y1 - y0 - 2 * f[2]) <= 0.05;
                });
                EXPECT_NE(it, shapes.end()) << pl->points.front().x << "," << pl->points.front().y;
                if (it != shapes.end()) ++found[it - shapes.begin()];
            }
        for (size_t k = 0; k < shapes.size(); ++k) EXPECT_EQ(found[k], 1) << "shape " << k;
    }
}

// Files of real tools, each with a clip (the facts of make_clip_files.py): matplotlib's hatch and
// Inkscape's clipped line come as PDF through the converter, whose page writes every clip as a
// clipPath; svgwrite's clipped line is read as it stands.
TEST_F(SvgClipTest, ToolFilesAreCutOnlyInsideTheirClips) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    std::istringstream facts(data_file(dir + "clip_files.facts"));
    int files = 0;
    for (std::string line; std::getline(facts, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string name, f;
        w >> name;
        std::map<std::string, std::string> v;
        while (w >> f) v[f.substr(0, f.find('='))] = f.substr(f.find('=') + 1);
        double box[4];
        ASSERT_EQ(std::sscanf(v["box"].c_str(), "%lf,%lf,%lf,%lf", &box[0], &box[1], &box[2], &box[3]), 4) << line;
        SCOPED_TRACE(name);
        ++files;
        read_fresh(dir + name);
        int cut = 0;
        double length = 0;
        for (int i = 0; i < pieces(); ++i) {
            const Cpline& pl = pline(i);
            if (pl.sp == 0) continue;
            ++cut;
            length += pl.length();
            for (const Cpt& p : pl.points) {
                EXPECT_GE(p.x, box[0] - 0.05);
                EXPECT_LE(p.x, box[2] + 0.05);
                EXPECT_GE(p.y, box[1] - 0.05);
                EXPECT_LE(p.y, box[3] + 0.05);
            }
        }
        EXPECT_EQ(cut, std::stoi(v["pieces"]));
        EXPECT_NEAR(length, std::stod(v["length"]), 0.05);
    }
    EXPECT_EQ(files, 3);
}

}  // namespace
