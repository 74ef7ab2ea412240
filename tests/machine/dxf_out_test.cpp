// The DXF writer and the built-in HPGL text: exact bytes of small drawings, the DXF files read
// back by ezdxf (a reader nobody here wrote) and by our own reader, and the refusals.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>

#include "engine_fixture.h"
#include "geometry/cline.h"
#include "machine/outputs.h"
#include "platform/files.h"
#include "dxf_readback.h"
#include "written_files.h"

namespace {

void add_piece(std::vector<Cpline> plines) {
    auto p = std::make_unique<Cpiece>();
    for (Cpline& pl : plines) p->plines.push_back(std::make_unique<Cpline>(std::move(pl)));
    p->calc_box(1);
    theEngine.m_pieces.push_back(std::move(p));
}

// The small drawing of the golden file: A (pen 2), B (a closed square of pen 1), an empty one.
void golden_drawing() {
    add_piece({make_pline({{0, 0, 0}, {10.5, 3, 0}}, 2),
               make_pline({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}, {0, 0, 0}}, 1), make_pline({}, 3)});
}

// A seeded drawing of a few hundred polylines with pens 1 to 9, some closed.
void seeded_drawing(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-500.0, 1500.0);
    std::uniform_int_distribution<int> count(2, 12), pen(1, 9), pieces(1, 5);
    while (theEngine.piece_count() < 100) {
        std::vector<Cpline> plines;
        for (int k = pieces(rng); k > 0; --k) {
            std::vector<Cpt> pts;
            for (int i = count(rng); i > 0; --i) pts.emplace_back(coord(rng), coord(rng));
            if (rng() % 2) pts.push_back(pts.front());
            Cpline pl;
            pl.points = pts;
            pl.sp = pen(rng);
            plines.push_back(std::move(pl));
        }
        add_piece(std::move(plines));
    }
}

}  // namespace

class DxfOutTest : public EngineTest {};

TEST_F(DxfOutTest, GoldenBytes) {
    golden_drawing();
    const std::string path = home("g.dxf");
    ASSERT_EQ(theEngine.write_dxf(path), 0);
    const std::string want =
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nPOLYLINE\n  8\n1\n 66\n1\n"
        "  0\nVERTEX\n  8\n1\n 10\n0.000000\n 20\n0.000000\n"
        "  0\nVERTEX\n  8\n1\n 10\n5.000000\n 20\n0.000000\n"
        "  0\nVERTEX\n  8\n1\n 10\n5.000000\n 20\n5.000000\n"
        "  0\nVERTEX\n  8\n1\n 10\n0.000000\n 20\n5.000000\n"
        "  0\nVERTEX\n  8\n1\n 10\n0.000000\n 20\n0.000000\n"
        "  0\nSEQEND\n  8\n1\n"
        "  0\nPOLYLINE\n  8\n2\n 66\n1\n"
        "  0\nVERTEX\n  8\n2\n 10\n0.000000\n 20\n0.000000\n"
        "  0\nVERTEX\n  8\n2\n 10\n10.500000\n 20\n3.000000\n"
        "  0\nSEQEND\n  8\n2\n"
        "  0\nENDSEC\n  0\nEOF\n";
    EXPECT_EQ(slurp(path), want);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DxfOutTest, EzdxfReadsEveryPolylineBack) {
    struct Case {
        const char* name;
        void (*make)();
    };
    const Case cases[] = {{"golden", golden_drawing}, {"seeded", [] { seeded_drawing(20261212); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        c.make();
        const std::string path = home(std::string(c.name) + ".dxf");
        ASSERT_EQ(theEngine.write_dxf(path), 0);
        expect_read_back_alike(path);
    }
}

// Our own reader, with the clean-ups after reading off, gives every polyline back.
TEST_F(DxfOutTest, OwnReaderReadsEveryPolylineBack) {
    Cengine& e = theEngine;
    const struct {
        const char* name;
        void (*make)();
    } cases[] = {{"golden", golden_drawing}, {"seeded", [] { seeded_drawing(7); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        c.make();
        std::vector<std::pair<int, std::vector<Cpt>>> want;
        for (const Cpline* pl : written_order()) want.emplace_back(pl->sp, pl->points);
        const std::string path = home(std::string(c.name) + ".dxf");
        ASSERT_EQ(e.write_dxf(path), 0);

        e.new_document(nullptr);
        e.m_add_file = 0;
        e.m_auto_del_isolate = 0;
        e.m_auto_del_near = 0;
        e.m_smooth_del_mid = 0;
        e.m_auto_end_line = 0;
        e.m_import_pen_map = 0;
        e.m_other_colors_one_pen = 0;
        e.m_arc_mode = 0;
        e.m_splt = 0;
        e.m_special_mode = 0;
        ASSERT_EQ(e.read_dxf(path), 0);
        std::vector<std::pair<int, std::vector<Cpt>>> got;
        for (const auto& p : e.m_pieces)
            for (const auto& pl : p->plines) got.emplace_back(pl->sp, pl->points);
        ASSERT_EQ(got.size(), want.size());
        // The reader may group polylines into pieces its own way: match each by its points.
        std::vector<bool> used(got.size(), false);
        for (size_t i = 0; i < want.size(); ++i) {
            bool found = false;
            for (size_t j = 0; j < got.size() && !found; ++j) {
                if (used[j] || got[j].first != want[i].first || got[j].second.size() != want[i].second.size())
                    continue;
                bool same = true;
                for (size_t k = 0; k < want[i].second.size() && same; ++k)
                    same = std::fabs(got[j].second[k].x - want[i].second[k].x) <= 0.01 &&
                           std::fabs(got[j].second[k].y - want[i].second[k].y) <= 0.01;
                if (same) used[j] = found = true;
            }
            EXPECT_TRUE(found) << "polyline " << i << " of pen " << want[i].first;
        }
    }
}

TEST_F(DxfOutTest, ArcsGoOutAsChordPointsOnTheCircle) {
    // A circle of radius 20 about (50, 50) as two half-circle bulge segments.
    add_piece({make_pline({{30, 50, 0}, {70, 50, 1}, {30, 50, 1}}, 4)});
    theEngine.end_edit(1);
    const std::string path = home("circle.dxf");
    ASSERT_EQ(theEngine.write_dxf(path), 0);
    Readback r = ezdxf_read(path);
    ASSERT_EQ(r.rc, 0) << r.other;
    EXPECT_EQ(r.errors, 0);
    ASSERT_EQ(r.polys.size(), 1u);
    const auto& pts = r.polys[0].pts;
    ASSERT_GT(pts.size(), 12u);  // far more than the line there and back of the chords alone
    double max_y = 0, min_y = 100;
    for (const auto& [x, y] : pts) {
        EXPECT_NEAR(std::hypot(x - 50, y - 50), 20.0, 1e-5);
        max_y = std::max(max_y, y), min_y = std::min(min_y, y);
    }
    EXPECT_GT(max_y, 69.0);
    EXPECT_LT(min_y, 31.0);
    // The drawing keeps its arcs and the undo ring is untouched.
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 3);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[1].bulge, 1);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

TEST_F(DxfOutTest, Refusals) {
    // No pieces: -1 and nothing written.
    EXPECT_EQ(theEngine.write_dxf(home("none.dxf")), -1);
    EXPECT_FALSE(vorn::file_exists(home("none.dxf")));
    // A file that cannot be created: 2, and the writer leaves the message to its caller.
    golden_drawing();
    EXPECT_EQ(theEngine.write_dxf(unwritable_path(theEngine.m_exe_dir, "g.dxf")), 2);
    EXPECT_TRUE(sink.shown.empty());
    // A coordinate that is no number: refused before writing, in either language.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        for (int lang : {1, 2}) {
            theEngine.m_language = lang;
            sink.shown.clear();
            theEngine.m_pieces[0]->at(1).points[2].y = bad;
            EXPECT_EQ(theEngine.write_dxf(home("bad.dxf")), 1);
            EXPECT_FALSE(vorn::file_exists(home("bad.dxf")));
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang == 1 ? "图形数据错误" : "graph data error");
        }
    }
}

// The built-in HPGL text of a path list: its header, one "SP" per pen change, "PU" for pen-up
// moves and "PD" for cuts at 40 units per mm.
TEST_F(DxfOutTest, HpglSaveText) {
    auto rec = [](int kind, int pen, double x1, double y1) {
        Cline c;
        c.kind = kind, c.pen = pen, c.x1 = x1, c.y1 = y1;
        return c;
    };
    const std::vector<Cline> pens = {rec(0, 1, 1, 2), rec(1, 1, 10.26, 2), rec(0, 3, 0.1, 0.2),
                                     rec(1, 3, 5.5, 0.2), rec(1, 2, 7.333, 8.1)};
    struct Case {
        const char* name;
        std::vector<Cline> lines;
        bool two;
        const char* want;
    };
    const Case cases[] = {
        {"pens 1, 3, 3, 2", pens, false,
         "IN;\nSP1;\nPU;\nPU40,80;\nPD410,80;\nSP3;\nPU4,8;\nPD220,8;\nSP2;\nPD293,324;\nPU;\nSP0;\nPG;\n"},
        {"two decimals", pens, true,
         "IN;\nSP1;\nPU;\nPU40.00,80.00;\nPD410.40,80.00;\nSP3;\nPU4.00,8.00;\nPD220.00,8.00;\nSP2;\n"
         "PD293.32,324.00;\nPU;\nSP0;\nPG;\n"},
        {"pen 1 only", {rec(0, 1, 0, 0), rec(1, 1, 1, 1)}, false,
         "IN;\nSP1;\nPU;\nPU0,0;\nPD40,40;\nPU;\nSP0;\nPG;\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(hpgl_save_text(c.lines, c.two), c.want) << c.name;
}
