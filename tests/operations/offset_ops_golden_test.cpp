// Offsets and booleans on drawings other programs wrote (tests/data/import): offset in and
// out, three concentric copies, and the difference of an outline and a circle inside it,
// each compared with the dump tool's JSON committed in tests/data/operations, with its key
// facts (counts, pens, areas) checked on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "document_golden.h"
#include "document_json.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "ops_golden.h"
#include "platform/files.h"
#include "test_data.h"

namespace {

const char* const kOffsetFiles[] = {"ezdxf_sample.dxf", "pstoedit_sample.hpgl"};

class OffsetOpsRealFiles : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_chord_tol = 0.02;
        theEngine.m_sort_weight = 6;
        theEngine.m_penup_link_gap = 20;
    }

    static void read(const std::string& name) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(kImportData + name, static_cast<int>(ImportFrom::open)), 0);
        // The offsets treat pens above 1 only; the plotter file draws with pen 1.
        for (auto& pc : theEngine.m_pieces)
            for (auto& pl : pc->plines)
                if (pl->sp <= 1) pl->sp = 3;
        theEngine.end_edit(1);
    }

    // Compares the document with the golden of this file and operation. VORN_UPDATE_GOLDEN=1
    // writes the golden instead (tests/data/operations/make_offset_ops_goldens.sh).
    static void expect_golden(const std::string& file, const std::string& op) {
        expect_document_golden(kOpsData, "offset_ops." + file.substr(0, file.find('.')) + "." + op);
    }

    // The closed polylines of pen above 1 and their total absolute area.
    static int closed_treated(double* area) {
        int n = 0;
        *area = 0;
        for (auto& pc : theEngine.m_pieces)
            for (auto& pl : pc->plines)
                if (pl->sp > 1 && pl->is_closed(1)) ++n, *area += std::fabs(pl->area());
        return n;
    }
};

}  // namespace

// In shrinks and out grows every closed outline; the sources stay as pen 0.
TEST_F(OffsetOpsRealFiles, OffsetInAndOut) {
    for (const char* file : kOffsetFiles)
        for (double d : {-1.5, 1.5}) {
            SCOPED_TRACE(testing::Message() << file << " " << d);
            read(file);
            theEngine.smash_arcs(0);
            double area_before;
            const int closed_before = closed_treated(&area_before);
            ASSERT_GT(closed_before, 0);
            for (auto& pc : theEngine.m_pieces) pc->select(1);
            EXPECT_EQ(theEngine.offset_pieces(d, 0, 2, 1, 1, 0, 0, 0, 0), 1);
            theEngine.end_edit(1);
            double area_after;
            const int closed_after = closed_treated(&area_after);
            EXPECT_GT(closed_after, 0);
            if (d < 0) {
                EXPECT_LT(area_after, area_before);
            } else {
                EXPECT_GT(area_after, area_before);
            }
            expect_golden(file, d < 0 ? "offset_in" : "offset_out");
        }
}

// Three copies inward with the source kept in the same piece (keep 0): every result piece
// holds copies of the source's pen, and each source piece is gone.
TEST_F(OffsetOpsRealFiles, ConcentricCopies) {
    for (const char* file : kOffsetFiles) {
        SCOPED_TRACE(file);
        read(file);
        theEngine.smash_arcs(0);
        for (auto& pc : theEngine.m_pieces) pc->select(1);
        const int pieces = theEngine.piece_count();
        EXPECT_EQ(theEngine.offset_pieces(-1.5, 0, 2, 0, 1, 0, 0, 0, 3), 1);
        theEngine.end_edit(1);
        EXPECT_LE(theEngine.piece_count(), pieces);
        for (auto& pc : theEngine.m_pieces)
            for (auto& pl : pc->plines) EXPECT_NE(pl->sp, 0);
        expect_golden(file, "concentric");
    }
}

// The largest closed outline minus a circle at its centre: the outline and the hole, pen 6,
// added as one piece.
TEST_F(OffsetOpsRealFiles, DifferenceOfAnOutlineAndItsCircle) {
    for (const char* file : kOffsetFiles) {
        SCOPED_TRACE(file);
        read(file);
        Cpline* outline = nullptr;
        double best = 0;
        for (auto& pc : theEngine.m_pieces)
            for (auto& pl : pc->plines) {
                if (!pl->is_closed(1)) continue;
                pl->calc_box(1);
                double a = (pl->max_x - pl->min_x) * (pl->max_y - pl->min_y);
                if (a > best) best = a, outline = pl.get();
            }
        ASSERT_NE(outline, nullptr);
        const double cx = (outline->min_x + outline->max_x) / 2, cy = (outline->min_y + outline->max_y) / 2;
        const double r = std::min(outline->max_x - outline->min_x, outline->max_y - outline->min_y) / 4;
        Cpiece subject(*outline), circle, out;
        circle.add_circle(4, cx, cy, r, 72);
        EXPECT_EQ(theEngine.clip_difference(&subject, &circle, &out, 1), 2);
        ASSERT_EQ(out.count(), 2);
        double areas[2];
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(out.at(k).sp, 6);
            EXPECT_TRUE(out.at(k).is_closed(0));
            areas[k] = std::fabs(out.at(k).area());
        }
        EXPECT_NEAR(std::min(areas[0], areas[1]), kPi * r * r, kPi * r * r * 0.01);
        EXPECT_EQ(theEngine.add_piece(out), 0);
        theEngine.end_edit(1);
        expect_golden(file, "difference");
    }
}
