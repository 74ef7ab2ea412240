// Files that other programs wrote (tests/data/import/README.md): the readers agree with what
// those programs say the files hold, and the dump tool's JSON of them stays as checked in.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "document_json.h"
#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"

namespace {

const std::string kDirReal = std::string(VORN_TEST_DATA) + "/import/";

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test then goes on with whatever the string holds, so later checks may fail as well.
std::string slurp_real(const std::string& path) {
    std::string s;
    EXPECT_EQ(vorn::read_file(path, &s), vorn::ReadResult::ok) << path;
    return s;
}

// The facts file: one "path", "circle", "arc", "bulged" or "entity" line per fact.
struct Facts {
    // Each path is flat: x0, y0, x1, y1 and so on, two numbers per point.
    std::vector<std::vector<double>> paths;
    // A circle is centre x, y and radius; an arc adds its start and end angles in degrees.
    std::vector<std::vector<double>> circles, arcs;
    std::vector<int> bulged;
    std::vector<std::vector<double>> bulge_arcs;  // centre x, y, radius, from x, y, to x, y
    // entities counts the "entity" lines, while parts sums the first number on each of them, the
    // polylines that entity gives.
    int entities = 0, parts = 0;
};

Facts load_facts(const std::string& path) {
    Facts f;
    std::istringstream in(slurp_real(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind, what;
        w >> kind;
        std::vector<double> v;
        // These three kinds carry a word before their numbers. It must be taken first, or the
        // number loop would stop on it and leave v empty, and v.at(0) would throw.
        if (kind == "path" || kind == "bulged" || kind == "entity") w >> what;
        for (double x; w >> x;) v.push_back(x);
        if (kind == "path") f.paths.push_back(v);
        else if (kind == "circle") f.circles.push_back(v);
        else if (kind == "arc") f.arcs.push_back(v);
        else if (kind == "bulge_arc") f.bulge_arcs.push_back(v);
        else if (kind == "bulged") f.bulged.push_back(static_cast<int>(v.at(0)));
        else if (kind == "entity") ++f.entities, f.parts += static_cast<int>(v.at(0));
    }
    return f;
}

// The pointers are borrowed from the engine's pieces, so they must not be used after the drawing
// is replaced.
std::vector<const Cpline*> all_plines() {
    std::vector<const Cpline*> out;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) out.push_back(pl.get());
    return out;
}

// Points must match in count, order and direction: a path drawn backwards is not the same path.
bool same_path(const Cpline& pl, const std::vector<double>& xy) {
    if (pl.count() * 2 != static_cast<int>(xy.size())) return false;
    for (int i = 0; i < pl.count(); ++i)
        if (std::fabs(pl.points[i].x - xy[2 * i]) > 1e-6 || std::fabs(pl.points[i].y - xy[2 * i + 1]) > 1e-6)
            return false;
    return true;
}

bool on_circle(const Cpline& pl, double cx, double cy, double r) {
    // Two points are not enough: a straight chord has both ends on the circle and would pass.
    if (pl.count() < 3) return false;
    for (const Cpt& p : pl.points)
        if (std::fabs(std::hypot(p.x - cx, p.y - cy) - r) > 1e-6) return false;
    return true;
}

}  // namespace

class RealFileTest : public ImportTest {};

TEST_F(RealFileTest, EzdxfDrawingAsEzdxfReadsIt) {
    Facts f = load_facts(kDirReal + "ezdxf_sample.facts");
    ASSERT_EQ(theEngine.read_dxf(kDirReal + "ezdxf_sample.dxf"), 0);
    // One piece per entity, one polyline per path the entity gave (inserts exploded).
    EXPECT_EQ(pieces(), f.entities);
    auto plines = all_plines();
    EXPECT_EQ(static_cast<int>(plines.size()), f.parts);
    for (const auto& want : f.paths) {
        // Facts are looked up in any order. A single polyline could satisfy two equal facts, so
        // the counts above are needed too.
        bool found = std::any_of(plines.begin(), plines.end(), [&](const Cpline* pl) { return same_path(*pl, want); });
        EXPECT_TRUE(found) << "path starting " << want[0] << ", " << want[1];
    }
    for (const auto& c : f.circles) {
        // The ends must also meet, which tells a full circle from an arc lying on it.
        bool found = std::any_of(plines.begin(), plines.end(), [&](const Cpline* pl) {
            const Cpt& a = pl->points.front();
            const Cpt& b = pl->points.back();
            return on_circle(*pl, c[0], c[1], c[2]) && std::hypot(a.x - b.x, a.y - b.y) < 1e-6;
        });
        EXPECT_TRUE(found) << "circle r " << c[2];
    }
    for (const auto& a : f.arcs) {
        bool found = std::any_of(plines.begin(), plines.end(), [&](const Cpline* pl) {
            if (!on_circle(*pl, a[0], a[1], a[2])) return false;
            // The direction counts too: the first point is compared with the start angle and the
            // last with the end angle.
            double s = a[3] * kPi / 180, e = a[4] * kPi / 180;
            return std::fabs(pl->points.front().x - (a[0] + a[2] * std::cos(s))) < 1e-6 &&
                   std::fabs(pl->points.back().y - (a[1] + a[2] * std::sin(e))) < 1e-6;
        });
        EXPECT_TRUE(found) << "arc r " << a[2];
    }
    // The polyline with a bulge: the points from the arc's start to its end lie on the circle
    // ezdxf gives for that bulge.
    ASSERT_EQ(f.bulged.size(), 1u);
    ASSERT_EQ(f.bulge_arcs.size(), 1u);
    // b holds centre x, y and radius at 0 to 2, the arc's start at 3 and 4, its end at 5 and 6.
    const auto& b = f.bulge_arcs[0];
    bool found = false;
    for (const Cpline* pl : plines) {
        int from = -1, to = -1;
        for (int i = 0; i < pl->count(); ++i) {
            const Cpt& p = pl->points[i];
            // from keeps the latest match of the start; to takes the first match of the end once a
            // start is known.
            if (std::hypot(p.x - b[3], p.y - b[4]) < 1e-6) from = i;
            if (std::hypot(p.x - b[5], p.y - b[6]) < 1e-6 && from >= 0 && to < 0) to = i;
        }
        // At least one point must lie between the two. With from 2 and to 3 the bulge would be a
        // plain chord, whose ends are on the circle anyway.
        if (from < 0 || to <= from + 1) continue;
        found = true;
        for (int i = from; i <= to; ++i)
            EXPECT_NEAR(std::hypot(pl->points[i].x - b[0], pl->points[i].y - b[1]), b[2], 1e-6) << i;
    }
    EXPECT_TRUE(found);
    theEngine.update_extents(1);
    EXPECT_NEAR(theEngine.m_ext_min_x, 0, 1e-6);
    EXPECT_NEAR(theEngine.m_ext_max_x, 200, 1e-6);
    EXPECT_NEAR(theEngine.m_ext_max_y, 60, 1e-6);
}

TEST_F(RealFileTest, PstoeditHpglAsDrawn) {
    ASSERT_EQ(theEngine.read_hpgl(kDirReal + "pstoedit_sample.hpgl", 0), 0);
    // The PostScript source in points; pstoedit rounds to whole plotter units (0.025 mm).
    const std::vector<std::vector<double>> source = {
        {72, 72, 216, 72, 216, 144, 72, 144, 72, 72},
        {252, 72, 288, 108, 324, 72, 360, 108},
        {100, 200, 300, 200},
    };
    ASSERT_EQ(pieces(), 3);
    for (int i = 0; i < 3; ++i) {
        const Cpline& pl = pline(i);
        ASSERT_EQ(pl.count() * 2, static_cast<int>(source[i].size())) << i;
        for (int k = 0; k < pl.count(); ++k) {
            // A point is 25.4 / 72 mm, so 100 becomes 35.2778 mm. The nearest whole unit is 1411,
            // or 35.275 mm, well inside the one-unit tolerance.
            EXPECT_NEAR(pl.points[k].x, source[i][2 * k] * 25.4 / 72, 0.025) << i << "," << k;
            EXPECT_NEAR(pl.points[k].y, source[i][2 * k + 1] * 25.4 / 72, 0.025) << i << "," << k;
        }
        EXPECT_EQ(pl.sp, 1);
    }
}

TEST_F(RealFileTest, DumpMatchesGolden) {
    for (const char* name :
         {"ezdxf_sample.dxf", "pstoedit_sample.hpgl", "ezdxf_texts.dxf", "svgwrite_sample.svg", "mutool_page.svg",
          "reportlab_sample.pdf"}) {
        SCOPED_TRACE(name);
        // Each file starts from an empty document, so its dump holds nothing of the file before.
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(kDirReal + name, static_cast<int>(ImportFrom::open)), 0);
        std::string got = document_json(theEngine);
        // The name is cut at its first dot, so "ezdxf_sample.dxf" is compared with
        // "ezdxf_sample.golden.json". Names in the list must differ before the dot, or they would
        // share one golden file.
        std::string base = std::string(name).substr(0, std::string(name).find('.'));
        std::string want = slurp_real(kDirReal + base + ".golden.json");
        // On a mismatch the new dump is written to the engine's m_exe_dir, to be compared with the
        // golden file. The texts must be equal byte for byte, so a change in number format or key
        // order fails as well.
        if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + base + ".actual.json", got);
        EXPECT_EQ(got, want);
    }
}
