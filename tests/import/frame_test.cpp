// The import frame: which reader each dispatcher picks, appending beside the old drawing,
// the keep-area shift, the page end line and the pen tables.
#include "import/frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "binary_files.h"
#include "import_fixture.h"

namespace {

constexpr const char* kPlt = "PU0,0;PD400,0;PU;";
constexpr const char* kJson = "{\"Blocks\":[{\"Bound\":{\"Curve\":[0,0,400,0]}}]}";
constexpr const char* kXml = "<cut-list><cut-path layer=\"A\"><point x=\"0\" y=\"0\"/><point x=\"9\" y=\"0\"/></cut-list>";
constexpr const char* kDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n";

int dispatch(const std::string& path, ImportFrom from) {
    return theEngine.read_by_extension(path, static_cast<int>(from));
}

}  // namespace

class FrameTest : public ImportTest {};

TEST_F(FrameTest, ExtensionTables) {
    struct Case {
        const char* name;
        const char* bytes;
        ImportFrom from;
        int rc;  // -2: no reader in that table
    };
    const Case cases[] = {
        {"DRAWING.PLT", kPlt, ImportFrom::open, 0},
        {"a.hpgl", kPlt, ImportFrom::drop, 0},
        {"a.pmd", kPlt, ImportFrom::history, 0},
        {"a.pmd", kPlt, ImportFrom::hot_folder, -2},
        {"a.ppd", kPlt, ImportFrom::command_line, 0},
        {"a.ppd", kPlt, ImportFrom::open, -2},
        {"a.splt", "G0 0 L400 0", ImportFrom::drop, 0},
        {"a.splt", "G0 0 L400 0", ImportFrom::command_line, -2},
        {"a.dxf", kDxf, ImportFrom::batch, 0},
        {"a.hpg", kPlt, ImportFrom::batch, -2},
        {"a.json", kJson, ImportFrom::open, 0},
        {"A.JSON", kJson, ImportFrom::hot_folder, 0},
        {"a.json", kJson, ImportFrom::command_line, -2},
        {"a.xml", kXml, ImportFrom::history, 0},
        {"a.xml", kXml, ImportFrom::hot_folder, -2},
        {"a.xyz", "", ImportFrom::preview, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        EXPECT_EQ(dispatch(fixture(c.name, c.bytes), c.from), c.rc);
        EXPECT_EQ(pieces(), c.rc == 0 ? 1 : 0);
        EXPECT_EQ(theEngine.m_splt, 0);
    }
}

TEST_F(FrameTest, OpenCommandNamesAnUnknownExtension) {
    EXPECT_EQ(dispatch(fixture("notes.Txt", "x"), ImportFrom::open), -2);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "can not open \"txt\"");
    sink.shown.clear();
    EXPECT_EQ(dispatch(fixture("notes.txt", "x"), ImportFrom::drop), -2);
    EXPECT_TRUE(sink.shown.empty());
}

// A start file of a kind the command line does not read ends the run unread: it says why.
// A file too large to be read says so, not that it could not be opened.
TEST_F(FrameTest, CommandLineAndSizeRefusalsSayWhy) {
    for (const char* name : {"job.json", "cut.xml", "p.zzf"}) {
        SCOPED_TRACE(name);
        sink.shown.clear();
        EXPECT_EQ(dispatch(fixture(name, kJson), ImportFrom::command_line), -2);
        ASSERT_EQ(sink.shown.size(), 1u);
        const std::string ext = std::string(name).substr(std::string(name).find('.') + 1);
        EXPECT_EQ(sink.shown[0].text, "can not open \"" + ext + "\" from the command line");
    }
    for (const char* ext : {".plt", ".dxf", ".svg"}) {
        SCOPED_TRACE(ext);
        const std::string path = fixture(std::string("big") + ext, "");
        ASSERT_EQ(::truncate(path.c_str(), (off_t(1) << 30) + 1), 0);  // sparse: the size without the disk
        sink.shown.clear();
        EXPECT_NE(dispatch(path, ImportFrom::open), 0);
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown[0].text, "file too large");
        std::remove(path.c_str());
    }
}

TEST_F(FrameTest, SpltDialectOnlyForSpltFiles) {
    EXPECT_EQ(dispatch(fixture("m.splt", "MK5,5,4000,2000;"), ImportFrom::open), 0);
    EXPECT_EQ(pieces(), 4);
    EXPECT_EQ(dispatch(fixture("m.plt", "MK5,5,4000,2000;"), ImportFrom::open), 1);
    EXPECT_EQ(pieces(), 0);
}

TEST_F(FrameTest, AppendPlacesBesideTheOldDrawing) {
    theEngine.m_add_file = 1;
    // Onto an empty drawing: the joint box starts at the origin, no gap.
    ASSERT_EQ(read_hpgl_text("PU400,800;PD800,800;PU;"), 0);
    expect_points(pline(0), {{0, 0}, {10, 0}});
    // A second read goes right of it with the gap, at its minimum y.
    ASSERT_EQ(read_hpgl_text("PU400,800;PD800,1200;PU;"), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{15, 0}, {25, 10}});
}

TEST_F(FrameTest, KeepAreaShiftsAndDeletes) {
    Cpline in = make_pline({{100, 100}, {200, 100}});
    Cpline left = make_pline({{-30, 0}, {-10, 0}});
    Cpline out = make_pline({{100, 100}, {5000, 100}});
    theEngine.add_pline(in);
    theEngine.add_pline(left);
    theEngine.add_pline(out);
    theEngine.end_edit(1);
    theEngine.m_add_file = 1;
    theEngine.m_add_file_remain_workrect = 1;
    theEngine.m_add_file_gap = 50;
    // HPGL keeps its own coordinates after the shift.
    ASSERT_EQ(read_hpgl_text("PU4000,4000;PD8000,4000;PU;"), 0);
    ASSERT_EQ(pieces(), 4);
    expect_points(pline(0), {{50, 100}, {150, 100}});
    expect_points(pline(1), {{-80, 0}, {-60, 0}});
    expect_points(pline(2), {{0, 0}, {50, 0}});
    expect_points(pline(3), {{100, 100}, {200, 100}});
}

TEST_F(FrameTest, PageEndLineAfterRead) {
    theEngine.m_auto_end_line = 1;
    theEngine.m_end_line_gap = 5;
    theEngine.m_end_line_sp = 4;
    ASSERT_EQ(read_hpgl_text("PU0,4000;PD4000,12000;PU;"), 0);
    ASSERT_EQ(pieces(), 2);
    const Cpiece& end = *theEngine.m_pieces[1];
    ASSERT_EQ(end.count(), 2);
    expect_points(end.at(0), {{105, 200}, {105, 300}});  // the upper segment is cut first
    expect_points(end.at(1), {{105, 202}, {105, 100}});
    EXPECT_EQ(end.at(0).sp, 4);
}

TEST_F(FrameTest, PenTables) {
    // Colour slots 1, 112, 2, 174 have pens 1..4; others count on from the base pen 4.
    const int colors[] = {1, 5, 7, 112, 9, 11, 13, 15};
    const int pens[] = {1, 5, 6, 2, 7, 8, 9, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(theEngine.pen_for_color(colors[i]), pens[i]) << colors[i];
    EXPECT_EQ(theEngine.pen_for_color(-1), 0);
    theEngine.m_other_colors_one_pen = 1;
    EXPECT_EQ(theEngine.pen_for_color(-1), 4);
    EXPECT_EQ(theEngine.pen_for_color(77), 4);
    // A base pen that pushes the count out of 0..9 gives 0, never an index past a table.
    theEngine.m_other_colors_one_pen = 0;
    theEngine.m_color_pen[0] = 2000000000;
    EXPECT_EQ(theEngine.pen_for_color(78), 0);
    theEngine.m_color_pen[0] = 4;

    struct Code {
        int b0, b1, b2, b3, pen;
    };
    const Code codes[] = {{0, 0, 0, 0x6C, 12}, {0x64, 0, 0, 0, 21}, {0, 0, 0, 0, 0},
                          {0, 0, 9, 0, 0},     {0, 22, 0, 0, 2},    {0, 0, 0, 65, 3}};
    for (const Code& c : codes) EXPECT_EQ(Cengine::pen_from_code(c.b0, c.b1, c.b2, c.b3), c.pen);
}

TEST_F(FrameTest, ImportPenMaps) {
    struct Case {
        int map;
        int pens_after[3];  // for pens 1, 8, 3
    };
    const Case cases[] = {{0, {1, 8, 3}}, {1, {4, 8, 3}}, {2, {4, 4, 4}}, {3, {1, 0, 3}},  {4, {6, 8, 3}},
                          {5, {6, 6, 6}}, {6, {1, 1, 1}}, {7, {0, 8, 3}}, {8, {2, 8, 3}},  {9, {2, 2, 2}},
                          {10, {5, 5, 5}}, {11, {1, 8, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        theEngine.new_document(nullptr);
        for (int pen : {1, 8, 3}) {
            Cpline pl = make_pline({{0, 0}, {1, 0}}, pen);
            theEngine.add_pline(pl);
        }
        theEngine.m_import_pen_map = c.map;
        theEngine.map_pens_on_import();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pline(i).sp, c.pens_after[i]);
    }
}

// Job-group files (".tav", ".arr") are read by the job-group reader from the tables that list
// them; the hot folders and the batch file do not take them.
TEST_F(FrameTest, JobGroupFilesReachTheirReader) {
    Cpline pl;
    pl.add_point(0, 0);
    pl.add_point(10, 0);
    pl.sp = 3;
    theEngine.add_pline(pl);
    theEngine.end_edit(1);
    std::string bytes;
    ASSERT_EQ(theEngine.write_arr(theEngine.m_exe_dir + "job.arr"), 0);
    ASSERT_EQ(vorn::read_file(theEngine.m_exe_dir + "job.arr", &bytes), vorn::ReadResult::ok);
    struct Case {
        const char* name;
        ImportFrom from;
        int rc;
    };
    const Case cases[] = {
        {"JOB.TAV", ImportFrom::open, 0},        {"job.arr", ImportFrom::preview, 0},
        {"job.tav", ImportFrom::drop, 0},        {"job.arr", ImportFrom::command_line, 0},
        {"job.tav", ImportFrom::history, 0},     {"job.arr", ImportFrom::hot_folder, -2},
        {"job.tav", ImportFrom::batch, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        EXPECT_EQ(dispatch(fixture(c.name, bytes), c.from), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(pieces(), 0);
            continue;
        }
        ASSERT_EQ(pieces(), 1);
        EXPECT_EQ(pline(0).sp, 3);
        expect_points(pline(0), {{0, 0}, {10, 0}});
    }
    EXPECT_TRUE(sink.shown.empty());
}

// A FIFO named as a drawing once held its reader, and so the program or a hot folder, for ever.
// Through the dispatcher and through each reader directly, one of every extension is refused at
// once with its name, the drawing as it was.
TEST_F(FrameTest, FifoOfEveryExtensionIsRefusedAtOnce) {
    Cengine& e = theEngine;
    old_drawing();
    const DrawingLook before = DrawingLook::take();
    const std::string dir = vorn::program_dir();
    for (const char* ext : {"plt", "hpgl", "dxf", "pce", "svg", "eps", "ai", "pdf", "json", "xml", "nc", "gbr", "zzf",
                            "arr", "png", "jpg"}) {
        const std::string path = dir + "pipe." + ext;
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        SCOPED_TRACE(path);
        sink.shown.clear();
        EXPECT_NE(dispatch(path, ImportFrom::open), 0);
        EXPECT_TRUE(sink.saw("not a regular file: " + path)) << (sink.shown.empty() ? "" : sink.shown[0].text);
        EXPECT_EQ(DrawingLook::take(), before);
    }
    const std::pair<const char*, std::function<int(const std::string&)>> readers[] = {
        {"plt", [&](const std::string& p) { return e.read_hpgl(p, 0); }},
        {"dxf", [&](const std::string& p) { return e.read_dxf(p); }},
        {"pce", [&](const std::string& p) { return e.read_pce(p, 0, 0); }},
        {"svg", [&](const std::string& p) { return e.read_svg(p); }},
        {"ai", [&](const std::string& p) { return e.read_ai(p); }},
        {"json", [&](const std::string& p) { return e.read_json(p, 0); }},
        {"xml", [&](const std::string& p) { return e.read_xml(p); }},
        {"nc", [&](const std::string& p) { return e.read_nc_gerber_cut(p, 0, 1.0); }},
        {"zzf", [&](const std::string& p) { return e.read_zzf(p); }},
    };
    for (const auto& [ext, read] : readers) {
        const std::string path = dir + "pipe." + ext;
        SCOPED_TRACE(std::string("reader of ") + path);
        sink.shown.clear();
        EXPECT_NE(read(path), 0);
        EXPECT_TRUE(sink.saw("not a regular file: " + path)) << (sink.shown.empty() ? "" : sink.shown[0].text);
        EXPECT_EQ(DrawingLook::take(), before);
    }
    // The guard: a regular file of the same name reads.
    const std::string plain = dir + "plain.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plain, kPlt));
    EXPECT_EQ(dispatch(plain, ImportFrom::open), 0);
}
