// Start points, inner sorts and forward cut on drawings other programs wrote
// (tests/data/import): each result is compared with the dump tool's JSON committed in
// tests/data/geometry/start_sort_compensation, and its key facts are checked on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "document_golden.h"
#include "document_json.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "test_data.h"

namespace {

const std::string kStartSortGolden = std::string(VORN_TEST_DATA) + "/geometry/start_sort_compensation/";
const char* const kStartSortFiles[] = {"ezdxf_sample.dxf", "pstoedit_sample.hpgl"};

class RealFileStepsTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_up_angle = 60;
        theEngine.m_sort_weight = 6;
        theEngine.m_overcut_dist = -3.5;
        theEngine.m_overcut_angle = 110;
        theEngine.m_comp_pen_min = 1;  // the files' pens are 1, 3, 5 and 6
        theEngine.m_comp_pen_max = 8;
    }

    static void read(const std::string& name) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(kImportData + name, static_cast<int>(ImportFrom::open)), 0);
    }

    // All polylines gathered into the first piece, as an inner sort would see one piece.
    static Cpiece& merged() {
        auto& pieces = theEngine.m_pieces;
        for (size_t i = 1; i < pieces.size(); ++i) pieces[0]->merge(*pieces[i]);
        pieces.resize(1);
        return *pieces[0];
    }

    // Compares the document with the golden of this file and step (make_goldens.sh there
    // writes them with VORN_UPDATE_GOLDEN=1).
    static void expect_golden(const std::string& file, const std::string& step) {
        expect_document_golden(kStartSortGolden, file.substr(0, file.find('.')) + "." + step);
    }
};

struct Shape {
    int closed;
    int count;
    double length;
};

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    for (auto& pc : theEngine.m_pieces)
        for (auto& pl : pc->plines) out.push_back({pl->is_closed(1), pl->count(), pl->length()});
    return out;
}

}  // namespace

TEST_F(RealFileStepsTest, StartPoints) {
    for (const char* file : kStartSortFiles) {
        for (int type : {11, 20, 32}) {
            SCOPED_TRACE(testing::Message() << file << " type " << type);
            read(file);
            std::vector<Shape> before = shapes();
            for (auto& pc : theEngine.m_pieces) pc->change_start(type, 0);
            expect_golden(file, "start" + std::to_string(type));
            // A start moves round a closed path: it stays closed, as long, with at most one
            // vertex more; open paths are not touched.
            std::vector<Shape> after = shapes();
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(after[i].closed, before[i].closed) << i;
                EXPECT_NEAR(after[i].length, before[i].length, 1e-6) << i;
                EXPECT_LE(after[i].count, before[i].count + 1) << i;
                if (!before[i].closed) {
                    EXPECT_EQ(after[i].count, before[i].count) << i;
                }
            }
        }
    }
    // The plotter file's rectangle (25.4, 25.4)-(76.2, 50.8), drawn from its lower-left corner.
    read("pstoedit_sample.hpgl");
    Cpline& rect = pline(0);
    ASSERT_EQ(rect.change_start(11), 0);
    EXPECT_NEAR(rect.points[0].x, 25.4, 0.025);
    EXPECT_NEAR(rect.points[0].y, 38.1, 0.025);  // the middle of the left edge
    read("pstoedit_sample.hpgl");
    ASSERT_EQ(pline(0).change_start(20), 0);
    EXPECT_NEAR(pline(0).points[0].x, 50.8, 0.025);  // the middle of the long bottom edge
    EXPECT_NEAR(pline(0).points[0].y, 25.4, 0.025);
    read("pstoedit_sample.hpgl");
    EXPECT_EQ(pline(0).change_start(32), 1);  // already on a corner
}

TEST_F(RealFileStepsTest, InnerSorts) {
    for (const char* file : kStartSortFiles) {
        for (int criterion : {0, 7}) {
            SCOPED_TRACE(testing::Message() << file << " criterion " << criterion);
            read(file);
            Cpiece& pc = merged();
            const int count = pc.count();
            const int points = pc.count_points();
            pc.sort_inner(criterion, theEngine.m_sort_weight, 1);
            expect_golden(file, "sort" + std::to_string(criterion));
            EXPECT_EQ(pc.count(), count);
            EXPECT_EQ(pc.count_points(), points);
            if (criterion == 7) {
                for (const auto& pl : pc.plines) EXPECT_TRUE(pl->sort_key == 0 || pl->sort_key == 1);
            }
        }
    }
}

TEST_F(RealFileStepsTest, ForwardCut) {
    for (const char* file : kStartSortFiles) {
        SCOPED_TRACE(file);
        read(file);
        std::vector<Shape> before = shapes();
        for (auto& pc : theEngine.m_pieces) pc->forward_cut(0);
        expect_golden(file, "forward_cut");
        std::vector<Shape> after = shapes();
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += after[i].count != before[i].count;
        EXPECT_GT(changed, 0);
    }
    // The zig-zag's two 90-degree turns are each pulled back along their incoming segment.
    read("pstoedit_sample.hpgl");
    Cpline zig = pline(1);
    theEngine.m_pieces[1]->forward_cut(0);
    const Cpline& cut = pline(1);
    EXPECT_EQ(cut.points.front().x, zig.points.front().x);
    EXPECT_EQ(cut.points.back().x, zig.points.back().x);
    EXPECT_GT(cut.count(), zig.count());
}
