// SVG files as drawing programs write them, drawn by the SVG library into a PDF and read through
// the PDF route: each real tool's file against the shapes the tool placed (route.facts), sizes
// in their units, and a file inside the reader's subset still read by the reader alone.
#include <sys/stat.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "import/frame.h"
#include "import/not_read.h"
#include "import/svg_ai.h"
#include "import_fixture.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"

namespace {

const std::string kRouteDir = std::string(VORN_TEST_DATA) + "/import/svg_route/";
// How far a cut vertex may lie from where the tool placed it.
constexpr double kTol = 0.05;

struct RouteFact {
    std::string kind;    // poly, ellipse, vertices, within, text, empty, only, named
    int rgb = 0;
    bool closed = false;
    std::vector<double> v;
};

// route.facts, by file in the order of its lines.
std::map<std::string, std::vector<RouteFact>> route_facts() {
    std::map<std::string, std::vector<RouteFact>> out;
    std::istringstream in(data_file(kRouteDir + "route.facts"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string file;
        RouteFact f;
        w >> file >> f.kind;
        if (f.kind == "poly" || f.kind == "ellipse" || f.kind == "vertices" || f.kind == "within") {
            std::string colour;
            w >> colour;
            f.rgb = std::stoi(colour.substr(1), nullptr, 16);
        }
        if (f.kind == "poly") {
            std::string closed;
            w >> closed;
            f.closed = closed == "closed";
        }
        for (double d; w >> d;) f.v.push_back(d);
        out[file].push_back(f);
    }
    return out;
}

bool near_point(const Cpt& p, double x, double y) { return std::hypot(p.x - x, p.y - y) <= kTol; }

// The polyline's vertices without the closing one, and whether it closes.
std::vector<Cpt> open_vertices(const Cpline& pl, bool* closed) {
    std::vector<Cpt> v(pl.points.begin(), pl.points.end());
    *closed = v.size() > 2 && near_point(v.front(), v.back().x, v.back().y);
    if (*closed) v.pop_back();
    return v;
}

// The polyline is the fact's shape: the same vertices in turn (from any one, either way round
// when closed), or every point on the ellipse reaching its four extremes.
bool matches(const Cpline& pl, const RouteFact& f) {
    if (f.kind == "poly") {
        bool closed = false;
        const std::vector<Cpt> v = open_vertices(pl, &closed);
        const size_t n = f.v.size() / 2;
        if (closed != f.closed || v.size() != n) return false;
        for (size_t start = 0; start < (closed ? n : 1); ++start)
            for (int dir : {1, -1}) {
                bool all = true;
                for (size_t i = 0; i < n && all; ++i) {
                    const size_t k = (start + n + dir * static_cast<long>(i)) % n;
                    all = near_point(v[k], f.v[2 * i], f.v[2 * i + 1]);
                }
                if (all) return true;
                if (!closed) break;
            }
        return false;
    }
    const double cx = f.v[0], cy = f.v[1], rx = f.v[2], ry = f.v[3];
    double lo_x = 1e300, hi_x = -1e300, lo_y = 1e300, hi_y = -1e300;
    for (const Cpt& p : pl.points) {
        const double r = std::hypot((p.x - cx) / rx, (p.y - cy) / ry);
        if (std::fabs(r - 1) * std::min(rx, ry) > kTol) return false;
        lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x), lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
    }
    return pl.count() > 8 && std::fabs(lo_x - (cx - rx)) <= kTol && std::fabs(hi_x - (cx + rx)) <= kTol &&
           std::fabs(lo_y - (cy - ry)) <= kTol && std::fabs(hi_y - (cy + ry)) <= kTol;
}

class SvgRouteTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
    }
    // Every polyline of the drawing.
    static std::vector<const Cpline*> plines() {
        std::vector<const Cpline*> out;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) out.push_back(pl.get());
        return out;
    }
};

// Each tool's SVG (and matplotlib's PDF beside its SVG) is cut as the tool placed it: every
// shape with the pen of its colour within 0.05 mm, text in outlines where it stands, what a clip
// hides (a hatch beyond its bar, a plot line beyond its axes) left uncut, hidden content and
// nothing else left uncut, what is not cut (colours past the pen table) named so that the job
// ends 4, and a painted background named on the read line but not cut.
TEST_F(SvgRouteTest, ToolFilesCutAsTheToolsPlacedThem) {
    const auto facts = route_facts();
    ASSERT_EQ(facts.size(), 8u);
    for (const auto& [file, list] : facts) {
        SCOPED_TRACE(file);
        read_fresh(kRouteDir + file);
        const std::vector<const Cpline*> all = plines();
        std::vector<bool> used(all.size());
        int shapes = 0;
        bool only = false, named = false, background = false;
        const RouteFact* text = nullptr;
        auto in_box = [](const Cpline& pl, const RouteFact& box) {
            for (const Cpt& p : pl.points)
                if (p.x < box.v[0] || p.x > box.v[2] || p.y < box.v[1] || p.y > box.v[3]) return false;
            return true;
        };
        for (const RouteFact& f : list) {
            if (f.kind == "only") only = true;
            if (f.kind == "named") named = true;
            if (f.kind == "background") background = true;
            if (f.kind == "text") text = &f;
            const bool coloured = f.kind == "poly" || f.kind == "ellipse" || f.kind == "vertices" || f.kind == "within";
            const int pen = coloured ? theEngine.pen_for_color(f.rgb) : 0;
            if (f.kind == "poly" || f.kind == "ellipse") {
                // A colour past the pen table goes to pen 0, which is named.
                if (pen == 0) named = true;
                else ++shapes;
                bool found = false;
                for (size_t i = 0; i < all.size() && !found; ++i)
                    if (!used[i] && all[i]->sp == pen && matches(*all[i], f)) used[i] = found = true;
                EXPECT_TRUE(found) << f.kind << " #" << std::hex << f.rgb << std::dec << " at " << f.v[0] << ", " << f.v[1]
                                   << " (pen " << pen << ")";
            } else if (f.kind == "vertices") {
                for (size_t k = 0; k + 1 < f.v.size(); k += 2) {
                    bool found = false;
                    for (const Cpline* pl : all)
                        for (const Cpt& p : pl->points) found |= pl->sp == pen && near_point(p, f.v[k], f.v[k + 1]);
                    EXPECT_TRUE(found) << "#" << std::hex << f.rgb << std::dec << " through " << f.v[k] << ", " << f.v[k + 1];
                }
            } else if (f.kind == "within") {
                ASSERT_NE(pen, 0) << "#" << std::hex << f.rgb;
                int inside = 0;
                for (const Cpline* pl : all) {
                    if (pl->sp != pen) continue;
                    ++inside;
                    for (const Cpt& p : pl->points)
                        EXPECT_TRUE(p.x >= f.v[0] - kTol && p.x <= f.v[2] + kTol && p.y >= f.v[1] - kTol && p.y <= f.v[3] + kTol)
                            << "#" << std::hex << f.rgb << std::dec << " cut at " << p.x << ", " << p.y << " outside "
                            << f.v[0] << " " << f.v[1] << " " << f.v[2] << " " << f.v[3];
                }
                EXPECT_GT(inside, 0) << "#" << std::hex << f.rgb << " not cut";
            } else if (f.kind == "empty") {
                for (const Cpline* pl : all)
                    for (const Cpt& p : pl->points)
                        EXPECT_FALSE(pl->sp != 0 && p.x > f.v[0] && p.x < f.v[2] && p.y > f.v[1] && p.y < f.v[3])
                            << "cut inside " << f.v[0] << " " << f.v[1] << " " << f.v[2] << " " << f.v[3] << ": " << p.x
                            << ", " << p.y;
            }
        }
        int in_text = 0;
        if (text)
            for (const Cpline* pl : all) in_text += pl->sp != 0 && in_box(*pl, *text);
        if (text) {
            EXPECT_GE(in_text, 2);  // "Ab": an outline each at least
        }
        if (only) {
            int cut = 0;
            for (const Cpline* pl : all) cut += pl->sp != 0;
            EXPECT_EQ(cut - in_text, shapes);
        }
        // What makes the job end 4: polylines on pen 0 by rule, or content passed over.
        const std::string left_out = vorn::pen_zero().text(2) + vorn::not_read().reported;
        EXPECT_EQ(!left_out.empty(), named) << left_out;
        EXPECT_EQ(vorn::read_notes_text(2).find(" not cut (white, or covering the page)") != std::string::npos, background);
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0) {
            EXPECT_NE(vorn::read_notes_text(2).find("drawn by rsvg-convert"), std::string::npos);
        }
    }
}

// potrace's path data as potrace writes it (M, m, l, c and z, relative after the first move,
// numbers separated by blanks) flattened here, in tenths of a point as its group scales them:
// each closed outline in millimetres, y up.
std::vector<std::vector<std::pair<double, double>>> potrace_outlines(const std::string& svg) {
    std::vector<std::vector<std::pair<double, double>>> out;
    const double mm = 0.1 * 25.4 / 72;
    for (size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1)) {
        std::istringstream in(svg.substr(at + 4, svg.find('"', at + 4) - at - 4));
        double x = 0, y = 0;
        char cmd = 0;
        auto num = [&] {
            double v = 0;
            in >> v;
            return v;
        };
        for (;;) {
            in >> std::ws;
            const int c = in.peek();
            if (c == EOF) break;
            if (std::isalpha(c)) cmd = static_cast<char>(in.get());
            if (cmd == 'z') {
                out.back().push_back(out.back().front());
                continue;
            }
            if (cmd == 'M' || cmd == 'm') {
                const double dx = num(), dy = num();
                x = cmd == 'M' ? dx : x + dx, y = cmd == 'M' ? dy : y + dy;
                out.push_back({{x * mm, y * mm}});
                cmd = cmd == 'M' ? 'L' : 'l';  // further pairs are lines
            } else if (cmd == 'l') {
                x += num(), y += num();
                out.back().emplace_back(x * mm, y * mm);
            } else if (cmd == 'c') {
                double v[6];
                for (double& d : v) d = num();
                for (int k = 1; k <= 64; ++k) {
                    const double t = k / 64.0, u = 1 - t;
                    const double bx = 3 * u * u * t * v[0] + 3 * u * t * t * v[2] + t * t * t * v[4];
                    const double by = 3 * u * u * t * v[1] + 3 * u * t * t * v[3] + t * t * t * v[5];
                    out.back().emplace_back((x + bx) * mm, (y + by) * mm);
                }
                x += v[4], y += v[5];
            } else {
                ADD_FAILURE() << "potrace data the flattener does not know: " << cmd;
                return out;
            }
        }
    }
    return out;
}

// The distance from p to a polyline given as points.
double distance_to(const std::vector<std::pair<double, double>>& pts, double x, double y) {
    double best = 1e300;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double ax = pts[i - 1].first, ay = pts[i - 1].second, dx = pts[i].first - ax, dy = pts[i].second - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

// potrace's traced logo (a ring and a bar with a window, filled black without a stroke) in SVG
// and PDF: before, all four outlines went to pen 0 and the job ended 3. Now each is cut with
// black's pen along potrace's own outline within 0.05 mm, its holes too, and nothing is named.
TEST_F(SvgRouteTest, TracedLogoIsCutAlongItsOutline) {
    const std::string data = std::string(VORN_TEST_DATA) + "/import/";
    const auto want = potrace_outlines(data_file(data + "potrace_logo.svg"));
    ASSERT_EQ(want.size(), 4u);
    for (const char* file : {"potrace_logo.svg", "potrace_logo.pdf"}) {
        SCOPED_TRACE(file);
        read_fresh(data + file);
        EXPECT_EQ(vorn::pen_zero().text(2) + vorn::not_read().reported, "");
        const std::vector<const Cpline*> all = plines();
        ASSERT_EQ(all.size(), want.size());
        std::vector<bool> used(want.size());
        for (const Cpline* pl : all) {
            EXPECT_EQ(pl->sp, theEngine.pen_for_color(0));
            std::vector<std::pair<double, double>> got;
            for (const Cpt& p : pl->points) got.emplace_back(p.x, p.y);
            bool found = false;
            for (size_t w = 0; w < want.size() && !found; ++w) {
                if (used[w]) continue;
                bool near = true;
                for (const auto& [x, y] : got) near = near && distance_to(want[w], x, y) <= kTol;
                for (const auto& [x, y] : want[w]) near = near && distance_to(got, x, y) <= kTol;
                used[w] = found = near;
            }
            EXPECT_TRUE(found) << "an outline potrace did not trace, from " << got[0].first << ", " << got[0].second;
        }
    }
}

// The distance from (x, y) to the segment a-b.
double distance_to_segment(double x, double y, double ax, double ay, double bx, double by) {
    return distance_to({{ax, ay}, {bx, by}}, x, y);
}

// matplotlib's hatched patches (a rectangle '//', a triangle '\\', a circle 'xx', rectangles '|'
// and '-', and '+' in inset axes; and in PDF a rectangle 'x' with a face colour, the ground of
// its cells not cut) in PDF, where the converter writes each hatch as a tiling
// pattern, and in SVG, drawn by the SVG library: before, only the outlines were cut and the
// pattern's rect named ("not read: 1 rect"). Now every hatch line is cut where a PDF viewer
// draws it, within 0.05 mm of matplotlib's own hatch path tiled and cut to its cells and its
// patch (make_matplotlib_hatches.py), and nothing else.
TEST_F(SvgRouteTest, MatplotlibHatchesAreCutAsDrawn) {
    const std::string data = std::string(VORN_TEST_DATA) + "/import/";
    const std::pair<const char*, const char*> files[] = {{"matplotlib_hatches.pdf", "matplotlib_hatches.facts"},
                                                         {"matplotlib_hatches.svg", "matplotlib_hatches.facts"},
                                                         {"matplotlib_hatch_face.pdf", "matplotlib_hatch_face.facts"}};
    for (const auto& [file, facts_file] : files) {
        SCOPED_TRACE(file);
        std::vector<std::array<double, 4>> segs;
        std::istringstream facts(data_file(data + facts_file));
        for (std::string line; std::getline(facts, line);) {
            std::istringstream f(line);
            std::string kind;
            std::array<double, 4> v{};
            if (f >> kind >> v[0] >> v[1] >> v[2] >> v[3] && kind == "seg") segs.push_back(v);
        }
        ASSERT_GT(segs.size(), 20u);
        read_fresh(data + file);
        EXPECT_EQ(vorn::pen_zero().text(2) + vorn::not_read().reported, "");
        std::vector<std::vector<std::pair<double, double>>> cut;
        for (const Cpline* pl : plines()) {
            if (pl->sp == 0) continue;
            cut.emplace_back();
            for (const Cpt& p : pl->points) cut.back().emplace_back(p.x, p.y);
        }
        // Every point cut, at the vertices and the middle of each side, lies on a line matplotlib
        // draws.
        int stray = 0;
        for (const auto& pl : cut)
            for (size_t i = 0; i < pl.size(); ++i)
                for (double t : {0.0, 0.5}) {
                    if (t > 0 && i == 0) continue;
                    const double x = pl[i].first + t * (pl[i > 0 ? i - 1 : 0].first - pl[i].first);
                    const double y = pl[i].second + t * (pl[i > 0 ? i - 1 : 0].second - pl[i].second);
                    bool on = false;
                    for (const auto& v : segs) on = on || distance_to_segment(x, y, v[0], v[1], v[2], v[3]) <= kTol;
                    if (!on && ++stray <= 5)
                        ADD_FAILURE() << "cut where nothing is drawn: " << x << ", " << y << " (a side from " << pl[i].first
                                      << ", " << pl[i].second << ") of " << pl.size() << " points from " << pl[0].first << ", " << pl[0].second;
                }
        // And every line matplotlib draws is cut, at its ends and its middle.
        int missing = 0;
        for (const auto& v : segs)
            for (double t : {0.0, 0.5, 1.0}) {
                const double x = v[0] + t * (v[2] - v[0]), y = v[1] + t * (v[3] - v[1]);
                bool on = false;
                for (const auto& pl : cut) on = on || distance_to(pl, x, y) <= kTol;
                if (!on && ++missing <= 5) ADD_FAILURE() << "not cut: " << x << ", " << y;
            }
        EXPECT_EQ(stray + missing, 0);
    }
}

// The drawing comes out in its own size: absolute units as written, px and plain numbers at 96
// an inch, a size in % from the viewBox in px. A rect that fills the viewBox gives the page.
TEST_F(SvgRouteTest, SizesInTheirUnits) {
    struct Case {
        const char* size;
        double w, h;  // mm
    };
    const Case cases[] = {
        {"width=\"150mm\" height=\"100mm\"", 150, 100},
        {"width=\"6in\" height=\"4in\"", 152.4, 101.6},
        {"width=\"300pt\" height=\"200pt\"", 300 * 25.4 / 72, 200 * 25.4 / 72},
        {"width=\"96px\" height=\"64px\"", 25.4, 64 * 25.4 / 96},
        {"width=\"96\" height=\"64\"", 25.4, 64 * 25.4 / 96},
        {"width=\"100%\" height=\"100%\"", 300 * 25.4 / 96, 200 * 25.4 / 96},
        {"width=\"15cm\"", 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string file = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.size +
                                 " viewBox=\"0 0 300 200\"><rect x=\"0\" y=\"0\" width=\"300\" height=\"200\" "
                                 "fill=\"none\" stroke=\"red\"/></svg>\n";
        read_fresh(fixture("size.svg", file));
        ASSERT_EQ(pieces(), 1);
        RouteFact rect{"poly", 0xff0000, true, {0, c.h, c.w, c.h, c.w, 0, 0, 0}};
        EXPECT_TRUE(matches(pline(0), rect)) << pline(0).points[1].x << ", " << pline(0).points[1].y;
        EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(0xff0000));
    }
}

// What the converters leave out or cannot draw is named and ends the job in part: a picture and
// a filtered shape (drawn as pictures), and text when the system has no font at all, which is
// then left out rather than cut as a box for each character. With a font the text is cut in
// outlines and nothing is named.
TEST_F(SvgRouteTest, WhatTheConvertersDropIsNamed) {
    const std::string no_fonts = fixture("no_fonts.conf", "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n");
    const std::string circle = "<circle cx=\"40\" cy=\"40\" r=\"5\" stroke=\"blue\" fill=\"none\"/>";
    const std::string pixel = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQ"
                              "DwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    struct Case {
        const char* name;
        std::string body;
        bool fonts;
        const char* named;  // the start of the not-read line, "" none
        int cut;            // polylines with a pen, the circle's among them; text's outlines: at least
    };
    const std::vector<Case> cases = {
        // The PDF converter places the picture in a group that moves it: named as a picture.
        {"picture", "<image x=\"20\" y=\"20\" width=\"10\" height=\"10\" href=\"" + pixel + "\"/>", true,
         "not read: 1 image", 1},
        {"picture in a group that moves it", "<g transform=\"translate(5,5) rotate(10)\"><image x=\"20\" y=\"20\" "
         "width=\"10\" height=\"10\" href=\"" + pixel + "\"/></g><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\" "
         "stroke=\"#0000ff\" fill=\"none\"/>", true, "not read: 1 image", 2},
        // A picture the library cannot load it leaves out: nothing of it reaches the page.
        {"picture that cannot be loaded", "<image x=\"20\" y=\"20\" width=\"10\" height=\"10\" "
         "href=\"data:image/png;base64,AAAA\"/>", true, "not read: 1 image that could not be loaded", 1},
        {"filter", "<defs><filter id=\"b\"><feGaussianBlur stdDeviation=\"1\"/></filter></defs><rect x=\"5\" y=\"5\" "
                   "width=\"10\" height=\"10\" stroke=\"red\" fill=\"none\" filter=\"url(#b)\"/>",
         true, "not read: ", 1},
        {"text without a font", "<text x=\"5\" y=\"20\" style=\"font-size:10px\">Ab</text>", false,
         "not read: 1 text without a font", 1},
        {"text with a font", "<text x=\"5\" y=\"20\" style=\"font-size:10px\">Ab</text>", true, "", 3},
    };
    // The test programs' own font configuration, put back after the case without fonts.
    const std::string pinned = getenv("FONTCONFIG_FILE") ? getenv("FONTCONFIG_FILE") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fonts) setenv("FONTCONFIG_FILE", no_fonts.c_str(), 1);
        read_fresh(fixture("drop.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" "
                                       "viewBox=\"0 0 50 50\">" + c.body + circle + "</svg>\n"));
        if (pinned.empty()) {
            unsetenv("FONTCONFIG_FILE");
        } else {
            setenv("FONTCONFIG_FILE", pinned.c_str(), 1);
        }
        const std::string& named = vorn::not_read().reported;
        if (*c.named) {
            EXPECT_EQ(named.rfind(c.named, 0), 0u) << named;
        } else {
            EXPECT_EQ(named, "");
        }
        int cut = 0;
        for (const Cpline* pl : plines()) cut += pl->sp != 0;
        if (c.body.find("<text") == std::string::npos || !c.fonts) {
            EXPECT_EQ(cut, c.cut);
        } else {
            EXPECT_GE(cut, c.cut);
        }
    }
}

// Text drawn by the SVG library takes the outlines of the font the machine resolves: with a second
// version of the default serif in view (as a desktop machine has it) the letters' points change,
// the drawing does not. Each polyline keeps its place and closure within a fraction of a stroke.
TEST_F(SvgRouteTest, AnotherVersionOfTheFontMovesPointsNotShapes) {
    struct Shape {
        bool closed;
        double x0, y0, x1, y1, length;
    };
    const auto read_shapes = [&](const std::string& conf, int* points) {
        const std::string pinned = getenv("FONTCONFIG_FILE") ? getenv("FONTCONFIG_FILE") : "";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        read_fresh(std::string(VORN_TEST_DATA) + "/import/svgwrite_shapes.svg");
        setenv("FONTCONFIG_FILE", pinned.c_str(), 1);
        std::vector<Shape> out;
        *points = 0;
        for (const Cpline* pl : plines()) {
            const auto& p = pl->points;
            Shape sh{p.size() > 2 && std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) < 0.01,
                     1e300, 1e300, -1e300, -1e300, 0};
            for (size_t i = 0; i < p.size(); ++i) {
                if (i) sh.length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
                sh.x0 = std::min(sh.x0, p[i].x), sh.y0 = std::min(sh.y0, p[i].y);
                sh.x1 = std::max(sh.x1, p[i].x), sh.y1 = std::max(sh.y1, p[i].y);
            }
            *points += static_cast<int>(p.size());
            out.push_back(sh);
        }
        std::sort(out.begin(), out.end(), [](const Shape& a, const Shape& b) {
            return std::tie(a.x0, a.y0) < std::tie(b.x0, b.y0);
        });
        return out;
    };
    const std::string fonts = std::string(VORN_TEST_DATA) + "/../";
    int points_one = 0, points_two = 0;
    const std::vector<Shape> one = read_shapes(fonts + "fonts.conf", &points_one);
    const std::vector<Shape> two = read_shapes(fonts + "fonts_extra.conf", &points_two);
    // The second font is really in view: its letters flatten to other points.
    EXPECT_NE(points_one, points_two);
    ASSERT_EQ(one.size(), two.size());
    ASSERT_EQ(one.size(), 16u);  // eleven shapes and the five outlines of "svg"
    for (size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(one[i].closed, two[i].closed);
        for (auto [a, b] : {std::pair{one[i].x0, two[i].x0}, {one[i].y0, two[i].y0}, {one[i].x1, two[i].x1},
                            {one[i].y1, two[i].y1}})
            EXPECT_NEAR(a, b, 0.2);
        EXPECT_NEAR(one[i].length, two[i].length, 0.05 * one[i].length + 0.1);
    }
}

// A reference to another file (a picture, a clone, an included text, a style sheet) once made
// the SVG library read the files beside the drawing and cut them in silence, and a FIFO among
// them held the run until the converter's time ran out. None is followed now, be it a plain
// file, a FIFO or a link to a device beside the drawing, or a device: the drawing is cut as if
// it were not there (each file beside it would add a cut or change one), the reference is named
// so that the job ends in part, and nothing waits on it.
TEST_F(SvgRouteTest, ReferencesToOtherFilesAreNotFollowed) {
    const std::string dir = theEngine.m_exe_dir + "references/";
    const std::string pixel = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    struct Reference {
        const char* name;
        const char* file;  // the file beside the drawing it names
        std::string content;  // what that file holds when it is a plain one
        std::string element;  // with HREF for the reference
    };
    const std::vector<Reference> references = {
        {"image", "beside.png", QByteArray::fromBase64(pixel.c_str()).toStdString(),
         "<image x=\"30\" y=\"30\" width=\"10\" height=\"10\" href=\"HREF\"/>"},
        {"use", "beside.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\"><rect x=\"20\" y=\"20\" width=\"5\" height=\"5\" "
         "stroke=\"blue\" fill=\"none\"/></g></svg>\n",
         "<use href=\"HREF#a\"/>"},
        {"xi:include", "beside.txt", "SECRET\n",
         "<text x=\"5\" y=\"40\" style=\"font-size:8px\"><xi:include href=\"HREF\" parse=\"text\"/></text>"},
        {"@import", "beside.css", "rect { stroke: #0000ff; stroke-width: 3 }\n", "<style>@import url(\"HREF\");</style>"},
    };
    enum class Kind { plain, fifo, device_link, device };
    const std::pair<const char*, Kind> targets[] = {{"a file beside the drawing", Kind::plain},
                                                    {"a FIFO beside the drawing", Kind::fifo},
                                                    {"a link to a device beside the drawing", Kind::device_link},
                                                    {"a device", Kind::device}};
    for (const Reference& r : references) {
        for (const auto& [target, kind] : targets) {
            SCOPED_TRACE(std::string(r.name) + " of " + target);
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            const std::string beside = dir + r.file;
            if (kind == Kind::plain) {
                ASSERT_TRUE(vorn::write_file_atomic(beside, r.content));
            } else if (kind == Kind::fifo) {
                ASSERT_EQ(::mkfifo(beside.c_str(), 0600), 0);
            } else if (kind == Kind::device_link) {
                std::filesystem::create_symlink("/dev/zero", beside);
            }
            std::string element = r.element;
            element.replace(element.find("HREF"), 4, kind == Kind::device ? "/dev/zero" : r.file);
            const std::string svg = fixture(
                "references/drawing.svg",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xi=\"http://www.w3.org/2001/XInclude\" width=\"50mm\" "
                "height=\"50mm\" viewBox=\"0 0 50 50\">" + element +
                    "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" stroke=\"#ff0000\" fill=\"none\"/></svg>\n");
            sink.shown.clear();
            read_fresh(svg);
            for (const auto& m : sink.shown) ADD_FAILURE() << m.text;
            EXPECT_EQ(vorn::not_read().reported, "not read: 1 external reference");
            ASSERT_EQ(pieces(), 1);
            EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(0xff0000));
        }
    }
}

// What the route asks of a drawing before the library draws it: its text elements, and its
// references to other files however they are written, and only those (a fragment, a data:
// URL, a link, a comment are none).
TEST_F(SvgRouteTest, TextsAndReferencesAreFoundHoweverWritten) {
    struct Case {
        const char* name;
        std::string body;
        int texts, references;
    };
    const Case cases[] = {
        {"hrefs", "<use href=\"#a\"/><use xlink:href=\"other.svg#a\"/><image href=\" data:image/png;base64,AA\"/>"
                  "<image href='DATA:x'/><image href=\"p.png\"/><svg:image href=\"  /dev/zero\"/><image href=\"\"/>",
         0, 3},
        {"links are no references", "<a href=\"https://example.com/\"><rect/></a><a xlink:href=\"x.svg\"/>", 0, 0},
        {"url() in attributes and styles", "<rect fill=\"url(#g)\" stroke=\"url(other.svg#g)\" "
                                           "style=\"filter:URL( 'f.svg#x' ); clip-path:url(#c)\"/>", 0, 2},
        {"style sheets", "<style>@import \"a.css\"; @import url(b.css); @import url('data:text/css,x');\n"
                         "/* url(c.css) @import \"d.css\"; */ rect { fill: url(#g) }</style>", 0, 2},
        {"a style sheet in CDATA", "<style type=\"text/css\"><![CDATA[ @import url(\"s.css\"); ]]></style>", 0, 1},
        {"instructions", "<?xml-stylesheet type=\"text/css\" href=\"s.css\"?><?other href=\"x.css\"?>", 0, 1},
        {"an included text", "<text><xi:include href=\"secret.txt\" parse=\"text\"/></text>", 1, 1},
        {"comments", "<!-- <text>x</text> <image href=\"c.png\"/> -->", 0, 0},
        {"texts", "<text>a</text><svg:text>b</svg:text><textPath href=\"#p\"/><text/>", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vorn::SvgRouteFacts f = vorn::svg_route_facts(fixture("facts.svg", "<svg>" + c.body + "</svg>\n"));
        EXPECT_EQ(f.text_elements, c.texts);
        EXPECT_EQ(f.external_references, c.references);
    }
    // The values of the DOCTYPE's entities are markup put in place where they are named (an
    // apostrophe in a comment of the subset ends no value).
    const vorn::SvgRouteFacts f = vorn::svg_route_facts(fixture(
        "facts.svg", "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!-- it's -->\n<!ENTITY i \"<image href='p.png'/>\">\n"
                     "<!ENTITY t '<text>A</text>'>\n]>\n<svg>&i;&t;<image href=\"q.png\"/></svg>\n"));
    EXPECT_EQ(f.text_elements, 1);
    EXPECT_EQ(f.external_references, 2);
}

// A clip on a group that moves, turns or scales its content is applied in that group's own
// space, as SVG says, so the clip moves with what it clips. Such groups take the route.
TEST_F(SvgRouteTest, ClipsOnMovedGroupsMoveWithTheirContent) {
    const std::string line = "<path stroke=\"#000000\" fill=\"none\" d=\"M 0 25 H 50\"/>";
    const std::string band = "<clipPath id=\"c\"><rect x=\"10\" y=\"-100\" width=\"20\" height=\"300\"/></clipPath>";
    struct Case {
        const char* name;
        std::string body;
        double x0, y0, x1, y1;  // the one piece left, mm, y up from the page's foot
    };
    const std::vector<Case> cases = {
        {"a moved group", band + "<g transform=\"translate(5,0)\" clip-path=\"url(#c)\">" + line + "</g>", 15, 25, 35, 25},
        {"a scaled group", band + "<g transform=\"scale(0.5)\" clip-path=\"url(#c)\"><path stroke=\"#000000\" "
         "fill=\"none\" d=\"M 0 50 H 100\"/></g>", 5, 25, 15, 25},
        {"a turned group", band + "<g transform=\"matrix(0,1,-1,0,50,0)\" clip-path=\"url(#c)\">" + line + "</g>", 25, 40,
         25, 20},
        // A box needs height as well as width, so the path turns down past the clip.
        {"the box of a scaled group's content", "<clipPath id=\"o\" clipPathUnits=\"objectBoundingBox\"><rect x=\"0.25\" "
         "y=\"-1\" width=\"0.5\" height=\"3\"/></clipPath><g transform=\"scale(0.5)\" clip-path=\"url(#o)\">"
         "<path stroke=\"#000000\" fill=\"none\" d=\"M 0 50 H 100 V 60\"/></g>", 12.5, 25, 37.5, 25},
        {"a moved group inside a clipped one", band + "<clipPath id=\"d\"><rect x=\"20\" y=\"0\" width=\"30\" "
         "height=\"50\"/></clipPath><g clip-path=\"url(#d)\"><g transform=\"translate(5,0)\" clip-path=\"url(#c)\">" +
         line + "</g></g>", 20, 25, 35, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        read_fresh(fixture("moved_clip.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" "
                                             "viewBox=\"0 0 50 50\">" + c.body + "</svg>\n"));
        ASSERT_EQ(pieces(), 1);
        const Cpline& pl = pline(0);
        ASSERT_EQ(pl.count(), 2);
        const Cpt& a = pl.points.front();
        const Cpt& b = pl.points.back();
        const bool forward = near_point(a, c.x0, c.y0) && near_point(b, c.x1, c.y1);
        const bool backward = near_point(b, c.x0, c.y0) && near_point(a, c.x1, c.y1);
        EXPECT_TRUE(forward || backward) << a.x << "," << a.y << " " << b.x << "," << b.y;
        EXPECT_EQ(vorn::not_read().reported, "");
    }
}

// A file of M, L, C and Z paths with #rrggbb strokes is read by the reader alone, to the bit as
// the reader reads it: no converter runs (the stand-in converters here would say so).
TEST_F(SvgRouteTest, FileInsideTheSubsetIsReadDirectly) {
    std::filesystem::create_directories(theEngine.m_pdf_dir);
    const std::string ran = theEngine.m_exe_dir + "converter_ran";
    for (const char* tool : {"rsvg-convert", "mutool"}) {
        const std::string path = theEngine.m_pdf_dir + tool;
        ASSERT_TRUE(vorn::write_file_atomic(path, "#!/bin/sh\ntouch '" + ran + "'\nexit 1\n"));
        chmod(path.c_str(), 0755);
    }
    const std::string file = fixture(
        "subset.svg", "<svg width=\"210mm\" height=\"297mm\">\n"
                      "<path stroke=\"#ff0000\" d=\"M 10.125 20.5 L 30.3 40.7 C 50 60 70 80 90.9 10.1 Z\"/>\n"
                      "<path stroke=\"#0000ff\" transform=\"matrix(1,0,0,-1,0,297)\" d=\"M 1 2 L 3 4 M 5 6 L 7 8\"/>\n"
                      "</svg>\n");
    // Every vertex and pen exactly.
    auto exact = [] {
        std::string s;
        for (const Cpline* pl : plines()) {
            s += std::to_string(pl->sp) + ":";
            for (const Cpt& p : pl->points) s += vorn::c_format(" %a,%a", p.x, p.y);
            s += "\n";
        }
        return s;
    };
    // Hidden content and a picture, which neither route cuts, keep the reader, which names them.
    const std::string hidden = fixture(
        "hidden.svg", "<svg width=\"210mm\" height=\"297mm\">\n<g style=\"display:none\"><rect width=\"5\" height=\"5\" "
                      "stroke=\"#00ff00\"/></g>\n<image width=\"5\" height=\"5\" href=\"p.png\"/>\n"
                      "<path stroke=\"#ff0000\" d=\"M 10 20 L 30 40\"/>\n</svg>\n");
    for (const auto& [path, plines_read] : {std::pair{file, 3}, std::pair{hidden, 1}}) {
        SCOPED_TRACE(path);
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_svg(path), 0);
        const std::string direct = exact();
        ASSERT_EQ(pieces(), plines_read);
        read_fresh(path);
        EXPECT_EQ(exact(), direct);
        EXPECT_FALSE(std::filesystem::exists(ran));
    }
    EXPECT_EQ(vorn::not_read().reported, "not read: 1 hidden, 1 image");
}

// A size in a unit the reader cannot take is named with what was done instead, in the
// operator's language, and no message box stops the read.
TEST_F(SvgRouteTest, SizeUnitsTheReaderCannotTakeAreNamed) {
    struct Case {
        const char* size;
        int language;
        const char* note;
        double x, y;  // where the path's end (10, 0) lands, mm
    };
    const Case cases[] = {
        {"width=\"100%\" height=\"297mm\" viewBox=\"0 0 100 200\"", 2, "width in %: read as the viewBox", 14.85, 297},
        {"width=\"100%\" height=\"297mm\" viewBox=\"0 0 100 200\"", 1, "宽度单位为%: 按viewBox读取", 14.85, 297},
        {"width=\"100%\" height=\"297mm\"", 2, "width in %: not taken, the drawing read in mm", 10, 297},
        {"width=\"100mm\" height=\"50em\"", 2, "height in em: not taken, the drawing read in mm", 10, 841.89},
        {"width=\"20em\" height=\"10em\"", 1, "高度单位为em: 未采用, 图形按pt读取", 10 * 25.4 / 72, 841.89 * 25.4 / 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.note);
        theEngine.m_language = c.language;
        theEngine.new_document(nullptr);
        sink.shown.clear();
        const std::string file = std::string("<svg ") + c.size + ">\n<path d=\"M 0 0 L 10 0\"/>\n</svg>\n";
        ASSERT_EQ(theEngine.read_svg(fixture("unit.svg", file)), 0);
        EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
        EXPECT_NE(vorn::read_notes_text(c.language).find(c.note), std::string::npos) << vorn::read_notes_text(c.language);
        ASSERT_EQ(pieces(), 1);
        EXPECT_NEAR(pline(0).points.back().x, c.x, 1e-6);
        EXPECT_NEAR(pline(0).points.back().y, c.y, 1e-6);
    }
}

}  // namespace
