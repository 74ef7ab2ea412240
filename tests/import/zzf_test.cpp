// The ZZF path-list reader: records into pen-4 pieces, appending and mirroring, the path list
// emptied first, and damaged files refused with the drawing as it was.
#include <climits>

#include "binary_files.h"
#include "import/frame.h"
#include "import_fixture.h"

namespace {

// Version 1001, the count, then (kind, x, y) records.
Bytes zzf(int32_t count, std::initializer_list<std::tuple<int, double, double>> records) {
    Bytes b;
    b.i(1001).i(count);
    for (const auto& [kind, x, y] : records) b.i(kind).d(x).d(y);
    return b;
}

class ZzfTest : public ImportTest {
protected:
    static int read(const Bytes& b) { return theEngine.read_zzf(fixture("t.zzf", b.str())); }
};

TEST_F(ZzfTest, RecordsBecomeOnePieceOfPen4) {
    ASSERT_EQ(read(zzf(3, {{0, 10, 10}, {1, 50, 10}, {1, 50, 40}})), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{10, 10}, {50, 10}, {50, 40}});
    EXPECT_EQ(pline(0).sp, 4);
    EXPECT_TRUE(theEngine.m_lines.empty());
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(ZzfTest, AFirstCutStartsAtTheOrigin) {
    ASSERT_EQ(read(zzf(2, {{1, 5, 0}, {1, 5, 5}})), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {5, 0}, {5, 5}});
}

// Records a send or spool write left in the path list must not come back as pieces.
TEST_F(ZzfTest, CountZeroAndStalePathListRecords) {
    Cengine& e = theEngine;
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        e.m_lines.assign(3, Cline{0, 1, 2, 0, 0, 0, 300, 300});
        e.m_lines[0].kind = 0;
        ASSERT_EQ(read(n == 0 ? zzf(0, {}) : zzf(1, {{1, 7, 0}})), 0);
        ASSERT_EQ(pieces(), n);
        if (n) expect_points(pline(0), {{0, 0}, {7, 0}});
        EXPECT_TRUE(e.m_lines.empty());
    }
}

TEST_F(ZzfTest, AppendsBesideTheOldDrawing) {
    old_drawing();
    theEngine.m_add_file = 1;
    ASSERT_EQ(read(zzf(3, {{0, 10, 10}, {1, 50, 10}, {1, 50, 40}})), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{105, 20}, {145, 20}, {145, 50}});
    EXPECT_EQ(theEngine.m_remarks.size(), 1u);
}

TEST_F(ZzfTest, SpecialHandlingTurnsAppendingOffAndMirrors) {
    Cengine& e = theEngine;
    for (int mode : {15, 16}) {
        SCOPED_TRACE(mode);
        old_drawing();
        e.m_add_file = 1;
        e.m_special_mode = mode;
        ASSERT_EQ(read(zzf(2, {{0, 10, 10}, {1, 50, 20}})), 0);
        EXPECT_EQ(e.m_add_file, 0);
        ASSERT_EQ(pieces(), 1);
        if (mode == 15) expect_points(pline(0), {{10, -10}, {50, -20}});
        else expect_points(pline(0), {{-10, 10}, {-50, 20}});
        EXPECT_TRUE(e.m_remarks.empty());
    }
}

// Damaged files are refused whole: nothing of the drawing, the path list or the undo ring
// changes, and no move to (0, 0) is made for records that are not there.
TEST_F(ZzfTest, RefusedFilesLeaveTheDrawing) {
    const std::string good = zzf(2, {{0, 1, 1}, {1, 2, 2}}).str();
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"version 1000", Bytes().i(1000).i(1).i(1).d(1).d(1).str(), "version error"},
        {"empty file", "", "version error"},
        {"no count", Bytes().i(1001).str(), "file data error"},
        {"count beyond the records", zzf(INT_MAX, {{0, 1, 1}, {1, 2, 2}}).str(), "file data error"},
        {"negative count", zzf(-1, {}).str(), "file data error"},
        {"short last record", good.substr(0, good.size() - 1), "file data error"},
        {"coordinate no number", zzf(1, {{1, std::nan(""), 0}}).str(), "file data error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theEngine.new_document(nullptr);
        old_drawing();
        sink.shown.clear();
        const DrawingLook before = DrawingLook::take();
        EXPECT_EQ(theEngine.read_zzf(fixture("t.zzf", c.bytes)), 1);
        EXPECT_EQ(DrawingLook::take(), before);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.message);
    }
}

TEST_F(ZzfTest, MissingFileAndDispatch) {
    EXPECT_EQ(theEngine.read_zzf(theEngine.m_exe_dir + "none.zzf"), -1);
    EXPECT_TRUE(sink.saw("open file failed"));
    const std::string path = fixture("job.ZZF", zzf(2, {{0, 1, 1}, {1, 2, 2}}).str());
    for (ImportFrom from : {ImportFrom::open, ImportFrom::drop, ImportFrom::history, ImportFrom::hot_folder}) {
        theEngine.new_document(nullptr);
        EXPECT_EQ(theEngine.read_by_extension(path, static_cast<int>(from)), 0);
        EXPECT_EQ(pieces(), 1);
    }
    EXPECT_EQ(theEngine.read_by_extension(path, static_cast<int>(ImportFrom::command_line)), -2);
}

}  // namespace
