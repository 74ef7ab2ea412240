// Drawings written by real tools (Inkscape's PDF and DXF, pstoedit's DXF, matplotlib's PDF and
// SVG), sent by the unattended run to the loopback machine and compared with an independent
// reading of each file (tests/data/import/real_tools/expected.facts): every polyline the
// machine got is one the reading holds, within the tolerance the facts give, and what the
// reading holds but the machine did not get is named on standard error with status 4 (3 when
// nothing at all went out, its reason on the same lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine_sim.h"
#include "platform/text.h"
#include "program_run.h"

namespace {

struct ToolBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void take(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool near(const ToolBox& o, double tol) const {
        return std::fabs(x0 - o.x0) <= tol && std::fabs(y0 - o.y0) <= tol && std::fabs(x1 - o.x1) <= tol &&
               std::fabs(y1 - o.y1) <= tol;
    }
    bool holds(const ToolBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

struct ToolFile {
    std::string name, units;
    double tol = 0;
    std::vector<ToolBox> shapes;
    std::vector<std::string> colours;
    std::vector<std::vector<double>> ends;  // sx sy ex ey of a DXF entity, else empty
    bool has_text = false;
    ToolBox text;
};

std::vector<ToolFile> read_tool_facts(const std::string& path) {
    std::vector<ToolFile> files;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "file") {
            files.emplace_back();
            f >> files.back().name;
            for (std::string field; f >> field;) {
                if (field.rfind("tol=", 0) == 0) files.back().tol = std::stod(field.substr(4));
                if (field.rfind("units=", 0) == 0) files.back().units = field.substr(6);
            }
        } else if (kind == "shape" && !files.empty()) {
            ToolBox b;
            std::string colour;
            f >> b.x0 >> b.y0 >> b.x1 >> b.y1 >> colour;
            files.back().shapes.push_back(b);
            files.back().colours.push_back(colour);
            std::vector<double> ends;
            for (double v; f >> v;) ends.push_back(v);
            files.back().ends.push_back(ends);
        } else if (kind == "text" && !files.empty()) {
            ToolBox& b = files.back().text;
            f >> b.x0 >> b.y0 >> b.x1 >> b.y1;
            files.back().has_text = true;
        }
    }
    return files;
}

// A received polyline as points; an arc to a point is followed through its centre, so a
// circle sent as arcs has the box of the circle.
std::vector<std::pair<double, double>> received_points(const vorn_test::SimPolyline& pl) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < pl.pts.size(); ++i) {
        const vorn_test::SimPoint& p = pl.pts[i];
        if (i > 0 && p.arc_dir >= 0) {
            const vorn_test::SimPoint& q = pl.pts[i - 1];
            const double r = std::hypot(q.x - p.cx, q.y - p.cy);
            double a0 = std::atan2(q.y - p.cy, q.x - p.cx), a1 = std::atan2(p.y - p.cy, p.x - p.cx);
            double sweep = a1 - a0;
            if (p.arc_dir == 1 && sweep >= 0) sweep -= 2 * M_PI;
            if (p.arc_dir == 0 && sweep <= 0) sweep += 2 * M_PI;
            for (int k = 1; k < 256; ++k) {
                const double a = a0 + sweep * k / 256;
                out.emplace_back(p.cx + r * std::cos(a), p.cy + r * std::sin(a));
            }
        }
        out.emplace_back(p.x, p.y);
    }
    return out;
}

ToolBox received_box(const std::vector<std::pair<double, double>>& pts) {
    ToolBox b{pts[0].first, pts[0].second, pts[0].first, pts[0].second};
    for (const auto& [x, y] : pts) b.take(x, y);
    return b;
}

// The distance from a point to a polyline given as points.
double distance_to_received(const std::vector<std::pair<double, double>>& pts, double x, double y) {
    double best = std::hypot(x - pts[0].first, y - pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) {
        const double ax = pts[i - 1].first, ay = pts[i - 1].second, dx = pts[i].first - ax, dy = pts[i].second - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

// The shapes of the reading one received polyline stands for: the one whose box is its box,
// or, where the reader joins DXF entities of one colour that meet, the entities of a colour
// lying in its box with both ends on it, whose boxes together make its box. Empty when none fit.
std::vector<size_t> shapes_cut_as(const ToolFile& f, const std::vector<bool>& used,
                                  const std::vector<std::pair<double, double>>& pts) {
    const ToolBox b = received_box(pts);
    const ToolBox room{b.x0 - f.tol, b.y0 - f.tol, b.x1 + f.tol, b.y1 + f.tol};
    for (size_t i = 0; i < f.shapes.size(); ++i) {
        if (!used[i] && f.ends[i].empty() && f.shapes[i].near(b, f.tol)) return {i};
    }
    auto on_it = [&](size_t i) {
        const std::vector<double>& e = f.ends[i];
        return !used[i] && e.size() == 4 && room.holds(f.shapes[i]) && distance_to_received(pts, e[0], e[1]) <= f.tol &&
               distance_to_received(pts, e[2], e[3]) <= f.tol;
    };
    for (size_t first = 0; first < f.shapes.size(); ++first) {
        if (!on_it(first)) continue;
        std::vector<size_t> joined;
        ToolBox together = f.shapes[first];
        for (size_t i = first; i < f.shapes.size(); ++i) {
            if (f.colours[i] != f.colours[first] || !on_it(i)) continue;
            joined.push_back(i);
            together.take(f.shapes[i].x0, f.shapes[i].y0);
            together.take(f.shapes[i].x1, f.shapes[i].y1);
        }
        if (together.near(b, f.tol)) return joined;
    }
    return {};
}

// The counts standard error gives for what was left out: polylines of pen 0 ("pen 0, not cut:
// N polylines ...") and elements or entities not read ("not read: N kind, M kind").
int named_left_out(const std::string& out) {
    int n = 0;
    const size_t pen0 = out.find("pen 0, not cut: ");
    if (pen0 != std::string::npos) n += std::atoi(out.c_str() + pen0 + 16);
    const size_t nr = out.find("not read: ");
    if (nr != std::string::npos) {
        std::istringstream items(out.substr(nr + 10, out.find('\n', nr) - nr - 10));
        for (std::string item; std::getline(items, item, ',');) n += std::atoi(item.c_str());
    }
    return n;
}

// The run places the drawing at the machine's origin: the corner the read line gives ("x A to
// B, y C to D") is where the received coordinates start.
bool read_corner(const std::string& out, double* x, double* y) {
    const size_t at = out.find(", x ", out.find("read: "));
    double x1 = 0, y1 = 0;
    return at != std::string::npos && std::sscanf(out.c_str() + at, ", x %lf to %lf, y %lf to %lf", x, &x1, y, &y1) == 4;
}

std::string describe_received(const std::vector<vorn_test::SimPolyline>& plines) {
    std::string s;
    for (const auto& pl : plines) {
        const ToolBox b = received_box(received_points(pl));
        s += vorn::c_format("  pen %d, %zu points, %.3f %.3f %.3f %.3f\n", pl.pen, pl.pts.size(), b.x0, b.y0, b.x1, b.y1);
    }
    return s;
}

TEST(BatchRun, RealToolDrawingsAreCutAsReadOrNamed) {
    const uint32_t ip = machine_ip(20);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/real_tools/";
    const std::vector<ToolFile> files = read_tool_facts(dir + "expected.facts");
    ASSERT_EQ(files.size(), 7u);
    int n = 0;
    for (const ToolFile& f : files) {
        SCOPED_TRACE(f.name);
        const std::string home = test_home() + "tools" + std::to_string(++n);
        write_settings(home, ip);
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", dir + f.name, "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        const bool sent = sim.completed_jobs(1).size() > before;
        std::vector<vorn_test::SimPolyline> got = sent ? sim.job(1).plines : std::vector<vorn_test::SimPolyline>{};
        double ox = 0, oy = 0;
        ASSERT_TRUE(got.empty() || read_corner(out, &ox, &oy)) << out;
        for (auto& pl : got) {
            for (auto& p : pl.pts) p.x += ox, p.y += oy, p.cx += ox, p.cy += oy;
        }
        const std::string seen = out + "received:\n" + describe_received(got);
        // Each received polyline is one shape of the reading, or lies in its text's box (a
        // text gives as many polylines as its letters have strokes).
        std::vector<bool> cut(f.shapes.size(), false);
        ToolBox text = f.text;
        const double grow = (text.y1 - text.y0) * 0.5;
        text = {text.x0 - grow, text.y0 - grow, text.x1 + grow, text.y1 + grow};
        for (const auto& pl : got) {
            const std::vector<std::pair<double, double>> pts = received_points(pl);
            const std::vector<size_t> as = shapes_cut_as(f, cut, pts);
            for (size_t i : as) cut[i] = true;
            if (!as.empty()) continue;
            const ToolBox b = received_box(pts);
            EXPECT_TRUE(f.has_text && text.holds(b))
                << vorn::c_format("a polyline the reading does not hold: %.3f %.3f %.3f %.3f\n", b.x0, b.y0, b.x1, b.y1)
                << seen;
        }
        int missing = 0;
        for (size_t i = 0; i < f.shapes.size(); ++i) missing += cut[i] ? 0 : 1;
        std::printf("%s: status %d, %d of %zu shapes of the reading cut, %d named left out\n", f.name.c_str(),
                    run.code(), static_cast<int>(std::count(cut.begin(), cut.end(), true)), f.shapes.size(),
                    named_left_out(out));
        std::istringstream lines(out);
        for (std::string l; std::getline(lines, l);) {
            if (l.find("read: ") != std::string::npos || l.find("left out") != std::string::npos || l.find("failed") != std::string::npos)
                std::printf("  %s\n", l.c_str());
        }
        if (missing == 0) {
            EXPECT_TRUE(run.code() == 0 || run.code() == 4) << seen;
        } else {
            EXPECT_EQ(run.code(), got.empty() ? 3 : 4) << missing << " shapes not cut\n" << seen;
            EXPECT_GE(named_left_out(out), missing) << seen;
        }
        if (!f.units.empty()) {
            EXPECT_NE(out.find("units: " + f.units), std::string::npos) << seen;
        }
    }
}

// The paths of a facts file of ezdxf's reading: "path N" starts one, "p x y" lines follow.
std::vector<std::vector<std::pair<double, double>>> ezdxf_paths(const std::string& path) {
    std::vector<std::vector<std::pair<double, double>>> out;
    std::ifstream in(path);
    for (std::string kind; in >> kind;) {
        if (kind == "p") {
            double x, y;
            in >> x >> y;
            out.back().emplace_back(x, y);
        } else {
            in >> kind;
            out.emplace_back();
        }
    }
    return out;
}

// The farthest any point of a lies from all of b.
double farthest_from(const std::vector<std::vector<std::pair<double, double>>>& a,
                     const std::vector<std::vector<std::pair<double, double>>>& b) {
    double worst = 0;
    for (const auto& pa : a)
        for (const auto& [x, y] : pa) {
            double best = 1e300;
            for (const auto& pb : b) best = std::min(best, distance_to_received(pb, x, y));
            worst = std::max(worst, best);
        }
    return worst;
}

// Drawings a sign or CAD shop gets (tests/data/import/make_shop_files.sh and the hand-written
// files beside them). OpenSCAD's and potrace's DXF have no LAYER table: once refused whole
// ("715 polylines on layer '0', which has no colour", status 3), now cut as ezdxf draws them,
// within 0.05 mm both ways. A circuit board's RS-274X Gerber in inches, once cut as one 2.39 m
// line along the table's edge, is refused by name with nothing sent. G-code in one-digit words
// without a tool word, once "no graph in file", is cut with pen 1 and the read line says why.
// An EPS, once refused as "PostScript is not read", is cut as its tool drew it; one that reaches
// for a file beside its own is refused by Ghostscript, named, and nothing is sent. plotutils' AI
// file, whose text blocks were 16 lines to the origin, is cut without them, the text named.
TEST(BatchRun, ShopDrawingsAreCutOrRefusedByName) {
    const uint32_t ip = machine_ip(21);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    const std::string gerber =
        "an RS-274X Gerber file (a circuit board's photoplot: %FS, %MO, apertures) is not a cutter file";
    struct Case {
        const char* file;
        int status;
        int polylines;            // received; 0 nothing sent
        int pens;                 // the pens they are cut with, one for each colour the drawing has
        const char* facts;        // ezdxf's reading the received lines must match, or null
        std::vector<ToolBox> boxes;  // else the boxes of the received lines
        std::vector<std::string> said, not_said;
    } cases[] = {
        {"openscad_bracket.dxf", 0, 4, 1, "openscad_bracket.facts", {}, {"read: "}, {"pen 0", "not read", "no colour"}},
        {"potrace_logo.dxf", 0, 4, 1, "potrace_logo.facts", {}, {"read: "}, {"pen 0", "not read", "no colour"}},
        {"handwritten_board.gbr", 3, 0, 0, nullptr, {}, {gerber}, {"read: "}},
        {"gerbv_board.gbr", 3, 0, 0, nullptr, {}, {gerber}, {"read: "}},
        {"handwritten_one_digit.nc", 0, 2, 1, nullptr, {{10, 10, 70, 50}, {30, 20, 50, 40}},
         {"; no tool word (T or H): cut with pen 1"}, {"not read", "sent in part"}},
        {"postscript/cairosvg_shapes.eps", 0, 2, 2, "postscript/cairosvg_shapes.eps.facts", {}, {"read: "},
         {"pen 0", "not read", "PostScript"}},
        {"postscript/reads_outside.ps", 3, 0, 0, nullptr, {},
         {"the postscript converter refused reads_outside.ps: it reads or writes files outside its own"},
         {"read: ", "file data error"}},
        {"postscript/plotutils_graph.ai", 4, 50, 1, "postscript/plotutils_graph.ai.facts", {},
         {"not read: 16 texts without outlines"}, {"pen 0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string home = test_home() + "shop" + std::to_string(++n);
        write_settings(home, ip);
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", dir + c.file, "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), c.status) << out;
        for (const std::string& t : c.said) EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
        for (const std::string& t : c.not_said) EXPECT_EQ(out.find(t), std::string::npos) << t << "\n" << out;
        ASSERT_EQ(sim.completed_jobs(1).size(), before + (c.polylines ? 1 : 0)) << out;
        if (c.polylines == 0) continue;
        std::vector<vorn_test::SimPolyline> got = sim.job(1).plines;
        ASSERT_EQ(static_cast<int>(got.size()), c.polylines) << out << describe_received(got);
        double ox = 0, oy = 0;
        ASSERT_TRUE(read_corner(out, &ox, &oy)) << out;
        std::vector<std::vector<std::pair<double, double>>> received;
        for (auto& pl : got) {
            for (auto& p : pl.pts) p.x += ox, p.y += oy, p.cx += ox, p.cy += oy;
            received.push_back(received_points(pl));
        }
        if (c.facts) {
            const auto want = ezdxf_paths(dir + c.facts);
            EXPECT_LT(farthest_from(received, want), 0.05) << describe_received(got);
            EXPECT_LT(farthest_from(want, received), 0.05) << describe_received(got);
        } else {
            // In the order the job cuts them: holes before their outlines.
            for (const ToolBox& b : c.boxes) {
                EXPECT_EQ(std::count_if(received.begin(), received.end(),
                                        [&](const auto& pts) { return received_box(pts).near(b, 0.05); }),
                          1)
                    << describe_received(got);
            }
        }
        // One pen for all of colour 7, or the first tool's; black and red take two.
        std::set<int> pens;
        for (const auto& pl : got) pens.insert(pl.pen);
        EXPECT_EQ(static_cast<int>(pens.size()), c.pens) << describe_received(got);
    }
}

}  // namespace
