// Reader tests: a fresh engine (engine_fixture.h) with the import settings at known values,
// fixtures written as files into the test's own program folder, and short looks at the result.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"
#include "geometry/remark.h"
#include "import/frame.h"
#include "platform/files.h"

class ImportTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_add_file_remain_workrect = 0;
        e.m_add_file_gap = 5;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_arc_radius_factor = 1;
        e.m_auto_del_isolate = 1;
        e.m_auto_del_near = 1;
        e.m_smooth_del_mid = 1;
        e.m_auto_end_line = 0;
        e.m_import_pen_map = 0;
        e.m_import_text_mode = 2;
        e.m_arc_mode = 0;
        e.m_splt = 0;
        e.m_other_colors_one_pen = 0;
        // A test that sets a pen for a colour leaves it for the next one in the same process.
        const Csettings defaults;
        std::copy(std::begin(defaults.m_color_key), std::end(defaults.m_color_key), e.m_color_key);
        std::copy(std::begin(defaults.m_color_pen), std::end(defaults.m_color_pen), e.m_color_pen);
    }

    // Writes the bytes as a file of this name in the test's program folder; returns its path.
    static std::string fixture(const std::string& name, std::string_view bytes) { return home_file(name, bytes); }
    static int read_hpgl_text(std::string_view bytes, int mode = 0) {
        return theEngine.read_hpgl(fixture("t.plt", bytes), mode);
    }
    static int read_dxf_text(std::string_view bytes) { return theEngine.read_dxf(fixture("t.dxf", bytes)); }

    // A new document holding what the file reads to, as an open leaves it.
    static void read_fresh(const std::string& path) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open)), 0) << path;
        theEngine.end_edit(1);
    }
    static int pieces() { return theEngine.piece_count(); }
    static Cpline& pline(int piece, int k = 0) { return theEngine.m_pieces[piece]->at(k); }
};

// A committed fixture file's bytes (a failed read fails the test).
inline std::string data_file(const std::string& path) {
    std::string s;
    EXPECT_EQ(vorn::read_file(path, &s), vorn::ReadResult::ok) << path;
    return s;
}

// Vertices of a polyline as (x, y) pairs, for comparisons with EXPECT_THAT-free loops.
// The distance from (x, y) to the polyline through the points.
inline double to_polyline(double x, double y, const std::vector<std::pair<double, double>>& pts) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        auto [ax, ay] = pts[i];
        auto [bx, by] = pts[i + 1];
        double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    if (pts.size() == 1) best = std::hypot(x - pts[0].first, y - pts[0].second);
    return best;
}

using Path = std::vector<std::pair<double, double>>;

// The paths of a facts file: a line "path N" starts one, "p x y" lines follow; a line "hidden N"
// gives the count of entities a plot leaves out.
inline std::vector<Path> fact_paths(const std::string& path, int* hidden = nullptr) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<Path> out;
    for (std::string kind; in >> kind;) {
        if (kind == "p") {
            double x, y;
            in >> x >> y;
            out.back().emplace_back(x, y);
        } else if (kind == "hidden") {
            in >> *hidden;
        } else {
            std::string n;
            in >> n;
            out.emplace_back();
        }
    }
    return out;
}

// Every polyline of the drawing, its arcs flattened.
inline std::vector<Path> drawn_paths() {
    std::vector<Path> out;
    for (const auto& piece : theEngine.m_pieces)
        for (const auto& pl : piece->plines) {
            out.emplace_back();
            for (const Cpt& p : Cpline::flattened(pl->points)) out.back().emplace_back(p.x, p.y);
        }
    return out;
}

// The farthest any point of a lies from all of b.
inline double farthest(const std::vector<Path>& a, const std::vector<Path>& b) {
    double worst = 0;
    for (const Path& pa : a)
        for (auto [x, y] : pa) {
            double best = 1e300;
            for (const Path& pb : b) best = std::min(best, to_polyline(x, y, pb));
            worst = std::max(worst, best);
        }
    return worst;
}

inline void expect_points(const Cpline& pl, std::vector<std::pair<double, double>> want, double tol = 1e-6) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(pl.points[i].x, want[i].first, tol) << "vertex " << i;
        EXPECT_NEAR(pl.points[i].y, want[i].second, tol) << "vertex " << i;
    }
}

// The bytes of the drawing, for comparing a kept drawing with the one before.
inline std::string drawing_bytes() {
    std::string s;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) {
            s += "pen " + std::to_string(pl->sp) + " tag " + std::to_string(pl->tag) + ":";
            for (const Cpt& pt : pl->points) s += " " + std::to_string(pt.x) + "," + std::to_string(pt.y);
            s += "\n";
        }
    for (const Cremark& r : theEngine.m_remarks) s += "remark " + r.text + "\n";
    return s;
}

// The DXF pairs of a list of (code, value) lines, CR LF ended as most writers do.
inline std::string dxf(std::initializer_list<std::pair<int, const char*>> pairs) {
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + "\r\n" + value + "\r\n";
    return s;
}
