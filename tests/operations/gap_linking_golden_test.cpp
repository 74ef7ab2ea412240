// Gap linking, the collinear merge, make piece and pen-up to pen-down on drawings other programs
// wrote: the ezdxf drawing of tests/data/operations (repeated lines, ends 0.02 and 0.4 mm apart,
// a sheet frame, marks) and the ezdxf and pstoedit files of tests/data/import. Each operation's
// results are compared with one committed golden text (the document JSON of each file, what
// vorn_dump prints), and the key facts on the ezdxf drawing are checked on their own.
// VORN_UPDATE_GOLDEN=1 writes the goldens instead; review the diff before committing.
#include <gtest/gtest.h>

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

constexpr double kPiRad = 3.1415926535898;

class GapLinkingGolden : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Cengine& e = theEngine;
        e.m_link_gap = 2.0;
        e.m_link_angle = 20;
        e.m_merge_angle = 180;
        e.m_overlap_dist = 0.2;
        e.m_penup_link_gap = 20;
    }

};

struct GoldenLinkingOp {
    const char* golden;  // file name under tests/data/operations
    std::function<void()> run;
};

void merge_1006() {
    Cengine& e = theEngine;
    e.link_gaps_all(e.m_near_dist, e.m_merge_angle * kPiRad / 180, 0, 0);
    e.close_small_gaps(e.m_near_dist);
}
void merge_1050() {
    theEngine.link_gaps_all(0.03, kPiRad, 0, 0);
    theEngine.close_small_gaps(0.03);
}
void link_1087() {
    Cengine& e = theEngine;
    for (int t : {0, 1, 2, 0}) e.link_gaps(t, e.m_link_gap, 0, e.m_link_angle * kPiRad / 180, 0);
    e.close_small_gaps(e.m_link_gap);
}
void link_1088() {
    Cengine& e = theEngine;
    double g = e.m_link_gap, n = e.m_near_dist;
    for (int t : {0, 1, 2, 0}) e.link_gaps(t, g + n / 4, g - n / 4, kPiRad, 0);
    e.close_small_gaps(g);
}

std::vector<GoldenLinkingOp> linking_ops() {
    return {
        {"gap_linking.merge_near", merge_1006},
        {"gap_linking.merge", merge_1050},
        {"gap_linking.link_short_gap", link_1087},
        {"gap_linking.link_same_gap", link_1088},
        {"gap_linking.merge_collinear", [] { theEngine.merge_collinear(theEngine.m_overlap_dist, 0); }},
        {"gap_linking.gather_outlines", [] { theEngine.make_piece(); }},
        {"gap_linking.penup_to_pendown", [] { theEngine.penup_to_pendown(0); }},
    };
}

}  // namespace

TEST_F(GapLinkingGolden, EachOperationMatchesItsGolden) {
    for (const GoldenLinkingOp& op : linking_ops()) {
        std::string got;
        for (const char* file : kOpsGoldenFiles) {
            SCOPED_TRACE(testing::Message() << op.golden << " " << file);
            read_fresh((std::string(file) == "cleanup_break_sample.dxf" ? kOpsData : kImportData) + file);
            op.run();
            got += std::string("== ") + file + "\n" + document_json(theEngine);
        }
        expect_ops_golden(op.golden, got);
    }
}

// What the linking, the merge and make piece do to the ezdxf drawing.
TEST_F(GapLinkingGolden, FactsOnTheSample) {
    const std::string sample = kOpsData + "cleanup_break_sample.dxf";
    struct Row {
        const char* what;
        std::function<void()> run;
        size_t near_ends_points;  // of the polyline from (100, 300) on, joined or not
        bool wide_gap_joined;     // the ends 0.4 apart at y = 350
    } rows[] = {
        {"1050: one point where the ends 0.02 apart met", merge_1050, 3, false},
        {"1006: the same", merge_1006, 3, false},
        {"1087: the gap becomes a segment; the 0.4 gap turns 90 degrees", link_1087, 4, false},
        {"1088: no gap of about 2", link_1088, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        read_fresh(sample);
        r.run();
        auto from = lines_inside(99, 299, 501, 321);
        ASSERT_FALSE(from.empty());
        const Cpline* first = nullptr;
        for (const Cpline* pl : from)
            if (pl->points.front().x == 100) first = pl;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->points.size(), r.near_ends_points);
        EXPECT_EQ(lines_inside(99, 349, 301, 451).size() == 1, r.wide_gap_joined);
    }

    // The three copies of the line at y = 100 (one backwards) merge into the first.
    read_fresh(sample);
    theEngine.merge_collinear(0.2, 0);
    auto lines = lines_inside(99, 99, 401, 101);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points.front().x, 100);
    EXPECT_EQ(lines[0]->points.back().x, 400);

    // The sheet frame is a closed outline of pen 6 round everything: it gathers the drawing.
    read_fresh(sample);
    int all = 0;
    for (const auto& p : theEngine.m_pieces) all += p->count();
    theEngine.make_piece();
    ASSERT_EQ(theEngine.piece_count(), 1);
    const Cpiece& p = *theEngine.m_pieces[0];
    EXPECT_EQ(p.outer_first, 1);
    EXPECT_EQ(p.at(0).sp, 6);
    EXPECT_EQ(p.at(0).count(), 5);
    EXPECT_LE(p.count(), all);
}
