// The text batch file: its record syntax, the stacking of the copies in columns, a file that
// adds nothing, and the append switch and gap it leaves set.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_fixture.h"
#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// A 10 x 10 mm square (HPGL, 40 units a millimetre) and the same as a DXF polyline.
constexpr const char* kSquarePlt = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;";
constexpr const char* kSquareDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n"
    "10\n0\nENDSEC\n0\nEOF\n";

class TxtBatchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_add_file_gap = 5;
        e.m_add_file_remain_workrect = 0;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_work_y = 1500;
        e.m_origin_x = e.m_origin_y = 0;
        dir = e.m_projector_dir;
        fs::create_directories(dir);
        put("a.plt", kSquarePlt);
        put("b.plt", kSquarePlt);
        put("A.DXF", kSquareDxf);
        put("x.pce", "not read");
    }
    void put(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(dir + name).parent_path());
        ASSERT_TRUE(vorn::write_file_atomic(dir + name, bytes));
    }
    int run(const std::string& batch) {
        const std::string path = theEngine.m_exe_dir + "batch.txt";
        EXPECT_TRUE(vorn::write_file_atomic(path, batch));
        return theEngine.run_txt_batch(path);
    }
    std::string dir;
};

TEST_F(TxtBatchTest, RecordSyntax) {
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f') + "/" +
                             std::string(200, 'g') + "/" + std::string(200, 'h') + "/" + std::string(190, 'i') + ".plt";
    put(deep, kSquarePlt);
    struct Case {
        const char* name;
        std::string batch;
        int pieces;
    };
    const Case cases[] = {
        {"N=1 loads nothing", "F=a.plt N=1\n", 0},
        {"no N loads nothing", "F=a.plt G=5\n", 0},
        {"two records on a line", "F=a.plt N=2;F=b.plt N=3\n", 5},
        {"no final line end", "F=a.plt N=2", 0},
        {"ending compared in lower case", "F=A.DXF N=2 G=0\n", 2},
        {"a .pce record is skipped, the next runs", "F=x.pce N=2\nF=a.plt N=2\n", 2},
        {"F without =", "F a.plt N=2\n", 0},
        {"carriage return ends the name", "F=a.plt\r N=3\r\n", 3},
        {"name of 1200 bytes held whole", "F=" + deep + " N=2\n", 2},
        {"huge N saturates and is skipped", "F=a.plt N=99999999999\n", 0},
        {"N above the bound is skipped", "F=a.plt N=10001\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_add_file = 0;
        EXPECT_EQ(run(c.batch), 0);
        EXPECT_EQ(theEngine.piece_count(), c.pieces);
    }
}

// A work width of 1500, a piece 400 high at y 0 and a gap of 100: three in the first column,
// two in the next one at x + w + 100.
TEST_F(TxtBatchTest, CopiesStackAlongYThenStartANewColumn) {
    put("tall.plt", "IN;SP1;PU0,0;PD8000,0,8000,16000,0,16000,0,0;");  // 200 x 400
    ASSERT_EQ(run("F=tall.plt N=5 G=100\n"), 0);
    ASSERT_EQ(theEngine.piece_count(), 5);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    theEngine.m_pieces[0]->get_box(x0, y0, x1, y1);
    const double base_x = x0, base_y = y0;
    const double want[5][2] = {{0, 0}, {0, 500}, {0, 1000}, {300, 0}, {300, 500}};
    for (int i = 0; i < 5; ++i) {
        theEngine.m_pieces[i]->calc_box(1);
        theEngine.m_pieces[i]->get_box(x0, y0, x1, y1);
        EXPECT_NEAR(x0 - base_x, want[i][0], 1e-6) << i;
        EXPECT_NEAR(y0 - base_y, want[i][1], 1e-6) << i;
    }
}

// A file that adds nothing repeats nothing: the piece already there is not copied.
TEST_F(TxtBatchTest, EmptyDrawingCopiesNoOlderPiece) {
    put("empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(run("F=a.plt N=2\n"), 0);
    ASSERT_EQ(theEngine.piece_count(), 2);
    EXPECT_EQ(run("F=empty.dxf N=4\n"), 0);
    EXPECT_EQ(theEngine.piece_count(), 2);
}

TEST_F(TxtBatchTest, AppendSwitchAndGapStaySet) {
    ASSERT_EQ(run("F=a.plt N=2 G=7\n"), 0);
    EXPECT_EQ(theEngine.m_add_file, 1);
    EXPECT_EQ(theEngine.m_add_file_gap, 7);
    // Also for a record then skipped.
    theEngine.m_add_file = 0;
    ASSERT_EQ(run("F=missing.plt N=3 G=9\n"), 0);
    EXPECT_EQ(theEngine.m_add_file, 1);
    EXPECT_EQ(theEngine.m_add_file_gap, 9);
}

TEST_F(TxtBatchTest, MissingBatchFileIsReported) {
    EXPECT_EQ(theEngine.run_txt_batch(theEngine.m_exe_dir + "none.txt"), 1);
    EXPECT_TRUE(sink.saw("open file failed\n\n" + theEngine.m_exe_dir + "none.txt"));
    EXPECT_EQ(theEngine.piece_count(), 0);
}

}  // namespace
