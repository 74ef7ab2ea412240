// The overcut, compensation and corner operations on drawings other programs wrote: the ezdxf
// drawing of tests/data/operations and the ezdxf and pstoedit files of tests/data/import.
// Each operation's results are compared with one committed golden text per operation (the
// document JSON of each file, what vorn_dump prints), and their key facts are checked on their
// own. VORN_UPDATE_GOLDEN=1 writes the goldens instead; review the diff before committing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document_golden.h"
#include "document_json.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "ops_golden.h"
#include "platform/files.h"
#include "test_data.h"

namespace {

class OvercutOpsGolden : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Cengine& e = theEngine;
        e.m_overcut_dist = -3.5;
        e.m_overcut_angle = 110;
        e.m_up_angle = 60;
        e.m_consider_other = 1;
        e.m_compensated = 0;
        e.m_show_nodes = 0;
        e.m_round_radius = 0.5;
        e.m_round_max_angle = 140;
        e.m_round_min_angle = 15;
    }

    // The file as on opening it, every polyline of a pen below 3 given pen 3 so that the
    // operations, which leave those alone, have work to do; all selected.
    static void read(const char* file) {
        theEngine.new_document(nullptr);
        const std::string dir = std::string(file) == "cleanup_break_sample.dxf" ? kOpsData : kImportData;
        ASSERT_EQ(theEngine.read_by_extension(dir + file, static_cast<int>(ImportFrom::open)), 0) << file;
        for (auto& pc : theEngine.m_pieces)
            for (auto& pl : pc->plines) {
                if (pl->sp < 3) pl->sp = 3;
                pl->selected = 1;
            }
        theEngine.end_edit(1);
    }
};

struct Facts {
    int plines = 0, points = 0, pen2 = 0;
    double longest_pen2 = 0;
};

Facts facts() {
    Facts f;
    for (const auto& pc : theEngine.m_pieces)
        for (const auto& pl : pc->plines) {
            ++f.plines;
            f.points += pl->count();
            if (pl->sp != 2) continue;
            ++f.pen2;
            Cpline flat(*pl);
            flat.smash_arcs(0);
            f.longest_pen2 = std::max(f.longest_pen2, flat.length());
        }
    return f;
}

struct OvercutOp {
    const char* golden;  // file name under tests/data/operations
    std::function<int()> run;
    std::function<void(const Facts& before, const Facts& after)> check;
};

std::vector<OvercutOp> overcut_golden_ops() {
    Cengine& e = theEngine;
    return {
        {"overcut_ops.overcut_type1",
         [&e] { return e.overcut(1, 0, 0); },
         [](const Facts& b, const Facts& a) {
             EXPECT_GT(a.pen2, 0);
             EXPECT_LE(a.longest_pen2, 3.5 + 1e-6);  // every split-off piece is one overcut at most
             EXPECT_GT(a.plines, b.plines);
         }},
        {"overcut_ops.overcut_type11",
         [&e] { return e.overcut(11, 0, 0); },
         [](const Facts& b, const Facts& a) {
             EXPECT_LE(a.longest_pen2, 3.5 + 1e-6);
             EXPECT_GE(a.plines, b.plines);
             // Only the polylines' own marks split them: a mark left on a split piece is a fault.
             for (const auto& pc : theEngine.m_pieces)
                 for (const auto& pl : pc->plines) {
                     if (pl->sp != 2) continue;
                     for (const Cpt& p : pl->points) EXPECT_EQ(p.flag, 0);
                 }
         }},
        {"overcut_ops.forward_cut",
         [&e] { return e.forward_cut(0); },
         [&e](const Facts& b, const Facts& a) {
             EXPECT_EQ(e.m_compensated, 1);
             EXPECT_EQ(a.plines, b.plines);  // moved vertices, no splits
             EXPECT_EQ(a.pen2, b.pen2);
         }},
        {"overcut_ops.corner_overcut",
         [&e] { return e.corner_overcut(0); },
         [&e](const Facts&, const Facts&) {
             EXPECT_EQ(e.m_compensated, 1);
             EXPECT_EQ(e.m_show_nodes, 1);
         }},
        {"overcut_ops.round_corners_radius",
         [&e] { return e.run_overcut_code(3015); },
         [](const Facts& b, const Facts& a) {
             EXPECT_EQ(a.plines, b.plines);
             EXPECT_GT(a.points, b.points);  // the arcs' points
         }},
    };
}

}  // namespace

TEST_F(OvercutOpsGolden, EachOperationMatchesItsGolden) {
    for (const OvercutOp& op : overcut_golden_ops()) {
        std::string got;
        for (const char* file : kOpsGoldenFiles) {
            SCOPED_TRACE(testing::Message() << op.golden << " " << file);
            read(file);
            theEngine.m_compensated = 0;
            theEngine.m_show_nodes = 0;
            theEngine.m_overcut_dist = -3.5;
            const Facts before = facts();
            ASSERT_EQ(op.run(), 0);
            op.check(before, facts());
            got += std::string("== ") + file + "\n" + document_json(theEngine);
        }
        expect_ops_golden(op.golden, got);
    }
}
