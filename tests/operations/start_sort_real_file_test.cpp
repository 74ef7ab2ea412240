// Start points and the bar sort on drawings other programs wrote (tests/data/import and
// tests/data/operations): each result is compared with its committed document JSON golden,
// and the facts that matter are asserted on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document_golden.h"
#include "document_json.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "ops_golden.h"
#include "test_data.h"

namespace {

const std::string kStartSortFiles[] = {kImportData + "ezdxf_sample.dxf", kImportData + "pstoedit_sample.hpgl",
                                       kImportData + "notch_outline.dxf", kOpsData + "bar_grid_notches.dxf"};

// One path of bar_grid_notches.facts: the layer ezdxf read it from and its vertices.
struct Fact {
    std::string layer;
    std::vector<Cpt> pts;
};

std::vector<Fact> grid_facts() {
    std::vector<Fact> out;
    std::ifstream in(kOpsData + "bar_grid_notches.facts");
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Fact f;
        s >> word >> f.layer;
        double x, y;
        while (s >> x >> y) f.pts.push_back(Cpt(x, y));
        out.push_back(f);
    }
    return out;
}

class StartSortRealFiles : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_up_angle = 60;
        theEngine.m_sort_weight = 6;
        theEngine.m_overlap_dist = 0.2;
        theEngine.m_work_x = 2400;  // wider than every file
    }

    static void read(const std::string& path) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open)), 0);
        theEngine.end_edit(1);
    }

    // Compares the document with the golden of this file and operation; review the diff of
    // goldens written with VORN_UPDATE_GOLDEN=1 before committing them.
    static void expect_golden(const std::string& path, const std::string& op) {
        std::string file = path.substr(path.rfind('/') + 1);
        expect_document_golden(kOpsData, "start_sort_ops." + file.substr(0, file.find('.')) + "." + op);
    }
};

}  // namespace

TEST_F(StartSortRealFiles, TheGridFileReadsAsItsFactsSay) {
    // Each entity becomes a piece of its own, in drawing order; the tests below rely on it.
    read(kOpsData + "bar_grid_notches.dxf");
    std::vector<Fact> facts = grid_facts();
    ASSERT_EQ(facts.size(), 22u);
    ASSERT_EQ(theEngine.piece_count(), static_cast<int>(facts.size()));
    for (size_t i = 0; i < facts.size(); ++i) {
        SCOPED_TRACE(i);
        const Cpiece& p = *theEngine.m_pieces[i];
        ASSERT_EQ(p.count(), 1);
        const Cpline& pl = p.at(0);
        ASSERT_EQ(pl.points.size(), facts[i].pts.size());
        for (size_t k = 0; k < pl.points.size(); ++k) {
            EXPECT_NEAR(pl.points[k].x, facts[i].pts[k].x, 1e-6);
            EXPECT_NEAR(pl.points[k].y, facts[i].pts[k].y, 1e-6);
        }
    }
}

TEST_F(StartSortRealFiles, LongMidStartPoints) {
    // Code 1021: every closed path starts in the middle of a longest side; open paths stay.
    for (const std::string& path : kStartSortFiles) {
        SCOPED_TRACE(path);
        read(path);
        struct Shape {
            int closed;
            double length;
            Cpt start;
        };
        std::vector<Shape> before;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) before.push_back({pl->is_closed(1), pl->length(), pl->points[0]});
        EXPECT_EQ(theEngine.change_start(20, 0), 0);
        expect_golden(path, "start_long_mid");
        size_t k = 0;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) {
                ASSERT_LT(k, before.size());
                EXPECT_EQ(pl->is_closed(1), before[k].closed) << k;
                EXPECT_NEAR(pl->length(), before[k].length, 1e-6) << k;
                if (!before[k].closed) {
                    EXPECT_EQ(pl->points[0].x, before[k].start.x) << k;
                    EXPECT_EQ(pl->points[0].y, before[k].start.y) << k;
                }
                ++k;
            }
    }
    // The two outlines of the grid file: A from its corner to the middle of its 100 mm bottom
    // edge; B already starts in the middle of its 80 mm bottom edge and keeps that start.
    read(kOpsData + "bar_grid_notches.dxf");
    theEngine.change_start(20, 0);
    const Cpt a = theEngine.m_pieces[11]->at(0).points[0], b = theEngine.m_pieces[16]->at(0).points[0];
    EXPECT_NEAR(a.x, 150, 1e-9);
    EXPECT_NEAR(a.y, 0, 1e-9);
    EXPECT_NEAR(b.x, 260, 1e-9);
    EXPECT_NEAR(b.y, 0, 1e-9);
    EXPECT_EQ(theEngine.m_pieces[16]->at(0).count(), 6);
}

TEST_F(StartSortRealFiles, BarsOneWay) {
    // Code 1041 on every file; on the grid file the checks below hold as well.
    for (const std::string& path : kStartSortFiles) {
        SCOPED_TRACE(path);
        read(path);
        EXPECT_EQ(theEngine.sort_bars(1, 0, 0), 0);
        expect_golden(path, "sorting_bar2");
    }
    // The grid file: every outline side, grid stroke, I notch, T part and the loose stroke is
    // a bar once the frame and the outlines are broken at their corners; the two legs of each
    // V notch are neither and stay behind as pieces of their own.
    read(kOpsData + "bar_grid_notches.dxf");
    theEngine.sort_bars(1, 0, 0);
    ASSERT_EQ(theEngine.piece_count(), 2 + 4);
    const Cpiece& v = *theEngine.m_pieces[0];
    const Cpiece& h = *theEngine.m_pieces[1];
    for (auto& pl : v.plines) {
        EXPECT_EQ(pl->points.front().x, pl->points.back().x);
        EXPECT_GT(pl->points.front().y, pl->points.back().y);
    }
    for (auto& pl : h.plines) {
        EXPECT_EQ(pl->points.front().y, pl->points.back().y);
        EXPECT_GT(pl->points.front().x, pl->points.back().x);
    }
    // Vertical: 4 grid strokes, the frame's upright, 4 outline sides, the I notch of A, 2 T
    // stems and the loose stroke. Horizontal: 5 grid bars (the halves joined), the frame's top,
    // 5 outline sides (B's bottom edge stays in two, broken at its start after the merge ran),
    // the I notch of B and 2 T bars. Within each piece the bars are cut from the bottom up.
    EXPECT_EQ(v.count(), 4 + 1 + 4 + 1 + 2 + 1);
    EXPECT_EQ(h.count(), 5 + 1 + 5 + 1 + 2);
    for (int k = 1; k < h.count(); ++k) EXPECT_GE(h.at(k - 1).points[0].y, h.at(k).points[0].y) << k;
    for (int i = 2; i < theEngine.piece_count(); ++i) {
        const Cpline& leg = theEngine.m_pieces[i]->at(0);
        EXPECT_EQ(theEngine.m_pieces[i]->count(), 1);
        const double dx = std::fabs(leg.points.back().x - leg.points.front().x);
        const double dy = std::fabs(leg.points.back().y - leg.points.front().y);
        EXPECT_NEAR(std::min(dx, dy), 2, 1e-9);
        EXPECT_NEAR(std::max(dx, dy), 4, 1e-9);
    }
}

TEST_F(StartSortRealFiles, NotchSelections) {
    // The selections change no geometry: all three compare with one golden per file, the
    // document as read. The selected
    // polylines, as "piece/pline" of the read order, are checked against what the drawings
    // hold: on the grid file the two I notches and the two T stems (a stem on an outline is an
    // I notch as well), both parts of each T, and the two V notches; the loose stroke never.
    struct Case {
        const char* op;
        std::function<int()> select;
        std::vector<std::string> want[4];  // per file of kStartSortFiles
    };
    const Case cases[] = {
        {"select_notch_i", [] { return theEngine.select_i_notches(); }, {{}, {}, {}, {"12/0", "14/0", "17/0", "19/0"}}},
        {"select_notch_t", [] { return theEngine.select_t_notches(); }, {{}, {}, {}, {"14/0", "15/0", "19/0", "20/0"}}},
        {"select_notch_v", [] { return theEngine.select_v_notches(); }, {{}, {}, {}, {"13/0", "18/0"}}},
    };
    for (const Case& c : cases)
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(std::string(c.op) + " " + kStartSortFiles[f]);
            read(kStartSortFiles[f]);
            EXPECT_EQ(c.select(), 0);
            expect_golden(kStartSortFiles[f], "select_notch");
            std::vector<std::string> got;
            for (int i = 0; i < theEngine.piece_count(); ++i)
                for (int k = 0; k < theEngine.m_pieces[i]->count(); ++k)
                    if (theEngine.m_pieces[i]->at(k).selected) got.push_back(std::to_string(i) + "/" + std::to_string(k));
            EXPECT_EQ(got, c.want[f]);
        }
}
