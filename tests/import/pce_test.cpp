// The PCE reader: files of our own writer read back for every version, hand-built files for
// the layout's corners, appending, and damaged or refused files leaving the drawing as it was.
#include <climits>
#include <cmath>

#include "binary_files.h"
#include "import/frame.h"
#include "import_fixture.h"
#include "platform/status.h"
#include "platform/text.h"

namespace {

class PceTest : public ImportTest {
protected:
    static int read(const Bytes& b, int password = 0) {
        return theEngine.read_pce(fixture("t.pce", b.str()), 0, password);
    }
    // A drawing with arcs, colour tags, an outline-first piece and remarks in two scripts.
    static void sample_drawing() {
        Cengine& e = theEngine;
        Cpiece a;
        a.outer_first = 1;
        Cpline outline = make_pline({{0, 0}, {10, 0, 0.5}, {10, 10}, {0, 0, -0.25}}, 3);
        outline.tag = 7;
        Cpline hole = make_pline({{2, 2}, {4, 4}}, 5);
        hole.tag = 2;
        a.add_pline(outline, 1);
        a.add_pline(hole, 1);
        e.add_piece(a);
        Cpiece b(make_pline({{100, 100}, {150, 120}}, 1));
        e.add_piece(b);
        e.m_remarks.push_back(Cremark{0, 5, 6, 12.5, 30, "尺码 A1"});
        e.m_remarks.push_back(Cremark{1, -3, 4, 8, 0, "x"});
        e.end_edit(1);
    }
};

// A version 4 file: one piece of one polyline, then the remark block.
Bytes v4_one_piece(int32_t remark_version, int32_t remark_count) {
    Bytes b;
    b.i(4).i(0).i(1);
    b.i(1).i(0).i(1);                                   // piece: version, outer-first, polylines
    b.i(3).i(2).i(9).i(2).d(10).d(10).d(0).d(30).d(40).d(1);  // version 3, pen 2, tag 9, 2 points
    b.i(remark_version).i(remark_count);
    return b;
}

Bytes& remark(Bytes& b, double x, double y, std::string_view utf16, int32_t length) {
    return b.d(x).d(y).d(5).d(0).i(length).raw(utf16);
}

TEST_F(PceTest, OurWriterReadBackForEveryVersion) {
    Cengine& e = theEngine;
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        e.new_document(nullptr);
        sample_drawing();
        const std::string path = e.m_exe_dir + "round.pce";
        ASSERT_EQ(e.write_pce(path, version, 0), 0);
        e.new_document(nullptr);
        ASSERT_EQ(e.read_pce(path, 0, 0), 0);
        ASSERT_EQ(pieces(), 2);
        const Cpiece& a = *e.m_pieces[0];
        EXPECT_EQ(a.outer_first, 1);
        ASSERT_EQ(a.count(), 2);
        expect_points(a.at(0), {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        const bool arcs = version >= 2, tags = version == 4;
        EXPECT_EQ(a.at(0).points[1].bulge, arcs ? 0.5 : 0);
        EXPECT_EQ(a.at(0).points[3].bulge, arcs ? -0.25 : 0);
        EXPECT_EQ(a.at(0).sp, 3);
        EXPECT_EQ(a.at(0).tag, tags ? 7 : 0);
        EXPECT_EQ(a.at(1).sp, 5);
        EXPECT_EQ(a.at(1).tag, tags ? 2 : 0);
        EXPECT_EQ(e.m_pieces[1]->outer_first, 0);
        expect_points(e.m_pieces[1]->at(0), {{100, 100}, {150, 120}});
        EXPECT_EQ(e.m_has_arcs, arcs ? 1 : 0);
        e.m_has_arcs = 0;
        if (version < 4) {
            EXPECT_TRUE(e.m_remarks.empty());
            continue;
        }
        ASSERT_EQ(e.m_remarks.size(), 2u);
        const Cremark& r = e.m_remarks[0];
        EXPECT_EQ(r.text, "尺码 A1");
        EXPECT_EQ(r.x, 5);
        EXPECT_EQ(r.y, 6);
        EXPECT_EQ(r.size, 12.5);
        EXPECT_EQ(r.angle, 30);
        EXPECT_EQ(e.m_remarks[1].selected, 0);  // selection is not stored
        EXPECT_EQ(e.m_remarks[1].text, "x");
    }
}

// An odd length reads its whole units only; the next record starts at the byte after them.
// A zero unit ends the text.
// A file read by its counts whose bytes go on (pieces another program appended without
// counting them): the counted pieces are read, and the output line names what was left.
TEST_F(PceTest, BytesPastTheCountedPiecesAreNamed) {
    vorn::RecordingStatus status;
    vorn::set_status_sink(&status);
    Bytes b = v4_one_piece(0, 0);
    const std::string extra(100, 'x');
    b.raw(extra);
    EXPECT_EQ(read(b), 0);
    EXPECT_EQ(pieces(), 1);
    Bytes whole = v4_one_piece(0, 0);
    EXPECT_EQ(read(whole), 0);
    vorn::set_status_sink(nullptr);
    int named = 0;
    for (const auto& l : status.lines())
        if (l.text.find("pce: 100 bytes after the 1 counted pieces are not read") != std::string::npos) ++named;
    EXPECT_EQ(named, 1);
}

TEST_F(PceTest, RemarkTexts) {
    Bytes b;
    b.i(4).i(0).i(0).i(1).i(3);
    remark(b, 1, 2, std::string_view("A\0B\0C\0", 6), 7);
    remark(b, 3, 4, std::string_view("D\0", 2), 2);
    remark(b, 5, 6, std::string_view("E\0\0\0F\0", 6), 6);
    ASSERT_EQ(read(b), 0);
    ASSERT_EQ(theEngine.m_remarks.size(), 3u);
    EXPECT_EQ(theEngine.m_remarks[0].text, "ABC");
    EXPECT_EQ(theEngine.m_remarks[1].text, "D");
    EXPECT_EQ(theEngine.m_remarks[1].x, 3);
    EXPECT_EQ(theEngine.m_remarks[2].text, "E");
}

TEST_F(PceTest, RemarkBlockVersions) {
    // Version 0 with a count: nothing more is read, the file ends normally.
    ASSERT_EQ(read(v4_one_piece(0, 5)), 0);
    EXPECT_EQ(pieces(), 1);
    EXPECT_TRUE(theEngine.m_remarks.empty());
    EXPECT_TRUE(sink.shown.empty());
    // Another version: its message, the remarks left out, the pieces read.
    ASSERT_EQ(read(v4_one_piece(2, 1)), 0);
    EXPECT_TRUE(sink.saw("remark version error rmkver!=1"));
    ASSERT_EQ(pieces(), 1);
    EXPECT_EQ(pline(0).tag, 9);
    EXPECT_EQ(pline(0).sp, 2);
    EXPECT_EQ(pline(0).points[1].bulge, 1);
}

TEST_F(PceTest, PasswordIsComparedOnlyWhenExpected) {
    const Bytes b = Bytes().i(3).i(77).i(1).i(1).i(0).i(1).i(1).i(4).i(2).d(0).d(0).d(10).d(0);
    ASSERT_EQ(read(b, 0), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {10, 0}});
    EXPECT_EQ(pline(0).sp, 4);
    EXPECT_EQ(read(b, 77), 0);
    const DrawingLook before = DrawingLook::take();
    EXPECT_EQ(read(b, 5), 1);
    EXPECT_TRUE(sink.saw("pce file passwd mismatch"));
    EXPECT_EQ(DrawingLook::take(), before);
}

TEST_F(PceTest, VersionMessageInBothLanguages) {
    Cengine& e = theEngine;
    e.m_pce_version = 4;
    old_drawing();
    const DrawingLook before = DrawingLook::take();
    EXPECT_EQ(read(Bytes().i(5).i(0).i(0)), 1);
    EXPECT_TRUE(sink.saw("pce file version error,please update to new version"));
    e.m_language = 0;
    EXPECT_EQ(read(Bytes().i(5).i(0).i(0)), 1);
    EXPECT_TRUE(sink.saw("当前pce文件版本:5 > 支持的最高版本:4\n\n请用新版本软件打开这个文件"));
    EXPECT_EQ(read(Bytes().i(0)), 1);
    EXPECT_TRUE(sink.saw("当前pce文件版本:0 > 支持的最高版本:4\n\n请用新版本软件打开这个文件"));
    EXPECT_EQ(DrawingLook::take(), before);
}

TEST_F(PceTest, EmptyPolylinesAndPiecesAreLeftOutSinglePointsDoubled) {
    Bytes b;
    b.i(1).i(3);
    b.i(1).i(0).i(2).i(1).i(1).i(0).i(1).i(6).i(1).d(3).d(4);  // an empty and a one-point polyline
    b.i(1).i(0).i(1).i(1).i(1).i(0);                           // nothing but an empty polyline
    b.i(1).i(0).i(0);                                          // no polyline at all
    ASSERT_EQ(read(b), 0);
    ASSERT_EQ(pieces(), 1);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 1);
    expect_points(pline(0), {{3, 4}, {3, 4}});
    EXPECT_EQ(pline(0).sp, 6);
}

TEST_F(PceTest, AppendingMovesPiecesAndRemarksTogether) {
    Cengine& e = theEngine;
    old_drawing();
    e.m_add_file = 1;
    Bytes b;
    b.i(4).i(0).i(1).i(1).i(0).i(1).i(3).i(1).i(0).i(2).d(10).d(10).d(0).d(30).d(40).d(0);
    b.i(1).i(1);
    remark(b, 15, 12, std::string_view("R\0", 2), 2);
    ASSERT_EQ(read(b), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{105, 20}, {125, 50}});
    ASSERT_EQ(e.m_remarks.size(), 2u);
    EXPECT_EQ(e.m_remarks[0].x, 50);  // the old remark stays
    EXPECT_DOUBLE_EQ(e.m_remarks[1].x, 110);
    EXPECT_DOUBLE_EQ(e.m_remarks[1].y, 22);
}

// Remarks without a piece are placed by their own corner, not thrown 4e7 away.
TEST_F(PceTest, AppendedRemarksWithoutPieces) {
    Cengine& e = theEngine;
    Bytes b;
    b.i(4).i(0).i(0).i(1).i(2);
    remark(b, 500, 600, std::string_view("a\0", 2), 2);
    remark(b, 510, 650, std::string_view("b\0", 2), 2);
    old_drawing();
    e.m_add_file = 1;
    ASSERT_EQ(read(b), 0);
    ASSERT_EQ(e.m_remarks.size(), 3u);
    EXPECT_DOUBLE_EQ(e.m_remarks[1].x, 105);
    EXPECT_DOUBLE_EQ(e.m_remarks[1].y, 20);
    EXPECT_DOUBLE_EQ(e.m_remarks[2].x, 115);
    EXPECT_DOUBLE_EQ(e.m_remarks[2].y, 70);
    // Onto an empty document nothing is placed: the remarks keep the file's coordinates.
    e.new_document(nullptr);
    ASSERT_EQ(read(b), 0);
    ASSERT_EQ(e.m_remarks.size(), 2u);
    EXPECT_EQ(e.m_remarks[0].x, 500);
}

// Broken records and counts beyond the file are refused before the drawing is touched, also
// when appending.
TEST_F(PceTest, BrokenFilesLeaveTheDrawing) {
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"piece record version 2", Bytes().i(1).i(1).i(2).i(0).i(0).str(), "pc version error pcver!=1"},
        {"polyline record version 4", Bytes().i(2).i(1).i(1).i(0).i(1).i(4).i(1).i(0).str(), "pl version error"},
        {"polyline record version 0", Bytes().i(2).i(1).i(1).i(0).i(1).i(0).i(1).i(0).str(), "pl version error"},
        {"piece count beyond the file", Bytes().i(1).i(INT_MAX).i(1).i(0).i(0).str(), "file data error"},
        {"negative piece count", Bytes().i(1).i(-1).str(), "file data error"},
        {"point count beyond the file", Bytes().i(2).i(1).i(1).i(0).i(1).i(2).i(1).i(2).d(1).d(1).d(0).str(),
         "file data error"},
        {"polyline count beyond the file", Bytes().i(1).i(1).i(1).i(0).i(1000).str(), "file data error"},
        {"remark count beyond the file", Bytes().i(4).i(0).i(0).i(1).i(INT_MAX).str(), "file data error"},
        {"text beyond the file", remark(Bytes().i(4).i(0).i(0).i(1).i(1), 0, 0, "A", 400).str(), "file data error"},
        {"negative text length", remark(Bytes().i(4).i(0).i(0).i(1).i(1), 0, 0, "", -2).str(), "file data error"},
        {"coordinate no number", Bytes().i(1).i(1).i(1).i(0).i(1).i(1).i(0).i(1).d(INFINITY).d(0).str(),
         "file data error"},
    };
    Cengine& e = theEngine;
    for (int append : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (append ? ", appending" : ""));
            e.new_document(nullptr);
            old_drawing();
            e.m_add_file = append;
            sink.shown.clear();
            const DrawingLook before = DrawingLook::take();
            EXPECT_EQ(e.read_pce(fixture("t.pce", c.bytes), 0, 0), 1);
            EXPECT_EQ(DrawingLook::take(), before);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
        }
    }
}

// A file cut anywhere, even between the pieces and the remark block, is refused whole.
TEST_F(PceTest, EveryPrefixOfAVersion4FileIsRefused) {
    Cengine& e = theEngine;
    sample_drawing();
    const std::string path = e.m_exe_dir + "whole.pce";
    ASSERT_EQ(e.write_pce(path, 4, 0), 0);
    std::string data;
    ASSERT_EQ(vorn::read_file(path, &data), vorn::ReadResult::ok);
    e.new_document(nullptr);
    old_drawing();
    const DrawingLook before = DrawingLook::take();
    for (size_t n = 0; n < data.size(); ++n) {
        SCOPED_TRACE(n);
        sink.shown.clear();
        ASSERT_EQ(vorn::read_pce_data(e, std::string_view(data).substr(0, n), 0, 0), 1);
        ASSERT_EQ(DrawingLook::take(), before);
        ASSERT_EQ(sink.shown.size(), 1u);
    }
    ASSERT_EQ(vorn::read_pce_data(e, data, 0, 0), 0);
    EXPECT_EQ(pieces(), 2);
    EXPECT_EQ(e.m_remarks.size(), 2u);
}

TEST_F(PceTest, MissingFileAndDispatch) {
    Cengine& e = theEngine;
    const std::string missing = e.m_exe_dir + "none.pce";
    EXPECT_EQ(e.read_pce(missing, 0, 0), -1);
    EXPECT_TRUE(sink.saw("open file failed\n\n" + missing));
    sample_drawing();
    const std::string path = e.m_exe_dir + "Job.PCE";
    ASSERT_EQ(e.write_pce(path, 4, 0), 0);
    for (ImportFrom from : {ImportFrom::open, ImportFrom::preview, ImportFrom::command_line, ImportFrom::hot_folder}) {
        e.new_document(nullptr);
        EXPECT_EQ(e.read_by_extension(path, static_cast<int>(from)), 0);
        EXPECT_EQ(pieces(), 2);
    }
    EXPECT_EQ(e.read_by_extension(path, static_cast<int>(ImportFrom::batch)), -2);
}

}  // namespace
