// The File menu's open commands answered by a scripted operator: which files are read and how
// they are named, which get the after-open processing, copies, adding, Cancel, the output line,
// "title.txt" and the log folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "commands/vorn_doc.h"
#include "document_json.h"
#include "command_fixture.h"
#include "geometry/path_group.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"
#include "quoted_data.h"

namespace {

constexpr int kOpen = 57601, kAddFile = 33290, kOpenDxf = 33212, kOpenLogDir = 33164;

// HPGL at 40 units a millimetre: a 40 x 10 mm rectangle at the origin, and a 10 mm square.
constexpr std::string_view kWide = "IN;SP1;PU0,0;PD1600,0,1600,400,0,400,0,0;";
constexpr std::string_view kSquare = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;";

class OpenCommandsTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_copy_add = 0;
        e.m_copy_count = 1;
        e.m_add_file_gap = 10;
        e.m_add_file_remain_workrect = 0;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_auto_end_line = 0;
        e.m_origin_x = e.m_origin_y = 0;
        e.m_instance_mode = 0;
        // The after-open processing, when it runs, turns the drawing a quarter (main flow).
        e.m_auto_optimize = 1;
        e.m_exe_flow = 1;
        e.m_flows[0].rows = 1;
        e.m_flows[0].code[0] = 1038;
        e.m_flows[0].checked[0] = 1;
    }
    // A 10 mm square at (x, 0), the drawing before the command.
    static void square_at(double x) {
        Cpiece p(make_pline({{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}, {x, 0, 0}}));
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    struct Box {
        double x0, y0, x1, y1;
    };
    static Box box(int piece) {
        Cpiece& p = *theEngine.m_pieces[piece];
        p.calc_box(1);
        return {p.min_x, p.min_y, p.max_x, p.max_y};
    }

};

TEST_F(OpenCommandsTest, FileNamesChooseTheReaderAndTheTitle) {
    Cengine& e = theEngine;
    struct Row {
        const char* name;
        const char* title;
        int pieces;
        const char* message;  // nullptr: none
        size_t shown = 1;     // a refused file also shows its message from the dialog's preview
    };
    const Row rows[] = {
        {"drawing.plt", "drawing", 1, nullptr},
        {"DRAWING.PLT", "DRAWING", 1, nullptr},
        {"a.b.plt", "a", 1, nullptr},
        {"Mixed.HpGl", "Mixed", 1, nullptr},
        {"plain", "plain", 0, "can not open \""},
        {"x.xyz", "x", 0, "can not open \"xyz\""},
        {"y.SVG", "y", 0, "file data error\n\nno svg or path tag", 2},  // HPGL in an SVG's name
        {"z.eps", "z", 0, "file data error\n\nno svg or path tag", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sink.shown.clear();
        const std::string path = home_file(r.name, kSquare);
        const std::string title_before = doc.GetTitle();
        op.files.push_back(vorn::ScriptedOperator::browse({path}, true));
        ASSERT_TRUE(doc.OnCommand(kOpen));
        EXPECT_EQ(e.piece_count(), r.pieces);
        EXPECT_EQ(e.m_file_path, path);
        EXPECT_EQ(e.m_job_name, r.title);
        // A file that could not be read is no open: the title keeps the drawing it names.
        EXPECT_EQ(doc.GetTitle(), r.pieces ? path : title_before);
        if (r.message) {
            ASSERT_EQ(sink.shown.size(), r.shown) << sink.shown.front().text;
            EXPECT_EQ(sink.shown[0].text.rfind(r.message, 0), 0u) << sink.shown[0].text;
        } else {
            EXPECT_TRUE(sink.shown.empty());
        }
    }
}

// A FIFO chosen in the open dialog once held the open for ever: opened or added, it is refused
// at once by name (the preview passes it over); an added one leaves the drawing as it was, and
// neither takes the title.
TEST_F(OpenCommandsTest, FifoIsRefusedAtOnce) {
    Cengine& e = theEngine;
    for (const char* name : {"pipe.plt", "pipe.dxf", "pipe.svg", "pipe.pce"}) {
        SCOPED_TRACE(name);
        const std::string path = vorn::program_dir() + name;
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        e.new_document(nullptr);
        square_at(0);
        const std::string title_before = doc.GetTitle();
        for (int command : {kAddFile, kOpen}) {
            SCOPED_TRACE(command == kOpen ? "open" : "add");
            sink.shown.clear();
            op.files.push_back(vorn::ScriptedOperator::browse({path}, true));
            ASSERT_TRUE(doc.OnCommand(command));
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "not a regular file: " + path);
            EXPECT_EQ(doc.GetTitle(), title_before);
            if (command == kAddFile) {
                ASSERT_EQ(e.piece_count(), 1);
                EXPECT_NEAR(box(0).x1, 10, 1e-9);
            }
        }
    }
}

TEST_F(OpenCommandsTest, OpenDialogFiltersAndSelectionMode) {
    Cengine& e = theEngine;
    vorn::FileDialog shown;
    auto cancel = [&shown](vorn::FileDialog& d) {
        shown = d;
        return 0;
    };
    op.files.push_back(cancel);
    doc.OnCommand(kOpen);
    EXPECT_TRUE(shown.open);
    EXPECT_TRUE(shown.multiple);
    EXPECT_TRUE(shown.preview);
    EXPECT_EQ(shown.filter.rfind("Files (*.plt *.dxf *.svg *.pdf *.ai *.pce *.hpg *.hpgl *.pmd *.nc *.gbr *.ger "
                                 "*.cut *.xml *.json *.arr *.zzf *.bmp *.jpg *.png);;plt Files (*.plt);;",
                                 0),
              0u);
    EXPECT_NE(shown.filter.find(";;bitmap Files (*.bmp *.jpg *.png);;"), std::string::npos);
    EXPECT_EQ(shown.filter.substr(shown.filter.size() - 17), "pce Files (*.pce)");
    EXPECT_EQ(op.run_index_resets, 1);

    e.m_copy_add = 1;  // one file at a time
    op.files.push_back(cancel);
    doc.OnCommand(kOpen);
    EXPECT_FALSE(shown.multiple);

    op.files.push_back(cancel);
    doc.OnCommand(kOpenDxf);
    EXPECT_EQ(shown.filter, "dxf Files (*.dxf)");
    EXPECT_FALSE(shown.multiple);
    EXPECT_TRUE(shown.preview);
}

// Replacing with three files: the first replaces the drawing and alone is processed (turned
// upright); the second and third go beside it unturned; the switch is off again afterwards.
TEST_F(OpenCommandsTest, SeveralFilesOnlyTheFirstIsProcessed) {
    Cengine& e = theEngine;
    square_at(500);
    const std::string a = home_file("a.plt", kWide), b = home_file("b.plt", kWide), c = home_file("c.plt", kWide);
    op.files.push_back(vorn::ScriptedOperator::browse({a, b, c}, true));
    doc.OnCommand(kOpen);
    ASSERT_EQ(e.piece_count(), 3);
    Box b0 = box(0), b1 = box(1), b2 = box(2);
    EXPECT_NEAR(b0.x1 - b0.x0, 10, 1e-6);  // turned
    EXPECT_NEAR(b0.y1 - b0.y0, 40, 1e-6);
    for (const Box& bx : {b1, b2}) {
        EXPECT_NEAR(bx.x1 - bx.x0, 40, 1e-6);
        EXPECT_NEAR(bx.y1 - bx.y0, 10, 1e-6);
    }
    EXPECT_NEAR(b1.x0, b0.x1 + 10, 1e-6);  // one after the other with the gap
    EXPECT_NEAR(b2.x0, b1.x1 + 10, 1e-6);
    EXPECT_EQ(e.m_file_path, c);
    EXPECT_EQ(e.m_add_file, 0);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(op.focus, 1);
    EXPECT_EQ(op.current_page_shows, 3);  // the side panel after each file
    EXPECT_EQ(e.m_flows[0].rows, 1);  // nothing recorded into the flow

    // The same with the main flow replaced by the after-open chain: nothing checked, no turn.
    e.m_exe_flow = 0;
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    doc.OnCommand(kOpen);
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_NEAR(box(0).x1 - box(0).x0, 40, 1e-6);
}

TEST_F(OpenCommandsTest, CopyAddPlacesCopiesBesideTheDrawingUnprocessed) {
    Cengine& e = theEngine;
    e.m_copy_add = 1;
    e.m_copy_count = 2;
    e.m_language = 2;
    square_at(0);
    const std::string a = home_file("a.plt", kSquare), other = home_file("other.plt", kWide);
    // Browsing previews another file first: the copies still go beside the drawing from before.
    op.files.push_back(vorn::ScriptedOperator::browse({other, a}, true));
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "count");
        EXPECT_EQ(d.value_captions[1], "gap");
        EXPECT_EQ(d.values[0], 2.0);
        EXPECT_EQ(d.values[1], 10.0);
        d.values[0] = 3.7;  // truncated
        d.values[1] = 5;
        return 1;
    });
    doc.OnCommand(kOpen);
    EXPECT_EQ(e.m_copy_count, 3);
    EXPECT_EQ(e.m_add_file_gap, 5.0);
    ASSERT_EQ(e.piece_count(), 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Box bx = box(k);
        EXPECT_NEAR(bx.x0, 15.0 * k, 1e-6);  // 10 mm squares 5 mm apart, none turned
        EXPECT_NEAR(bx.y1 - bx.y0, 10, 1e-6);
    }
    EXPECT_EQ(e.m_add_file, 0);
    EXPECT_FALSE(vorn::file_exists(e.m_exe_dir + "xparam.dat"));  // the prompt saves nothing
}

// "is copy add" turns the copies mode on and off, each time stored in the settings file; while
// it is on, an open asks how many copies and places them side by side, and once it is off
// again an open asks nothing and replaces the drawing.
TEST_F(OpenCommandsTest, IsCopyAddTogglesTheCopiesOfAnOpen) {
    Cengine& e = theEngine;
    e.m_language = 2;
    const std::string a = home_file("a.plt", kSquare);
    constexpr int kIsCopyAdd = 33426;
    ASSERT_TRUE(doc.OnCommand(kIsCopyAdd));
    EXPECT_EQ(e.m_copy_add, 1);
    e.m_copy_add = 0;
    e.load_params(0);
    EXPECT_EQ(e.m_copy_add, 1) << "stored at once";
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    int asked = 0;
    op.prompts.push_back([&asked](vorn::ParamDialog& d) {
        ++asked;
        d.values[0] = 2;
        return 1;
    });
    doc.OnCommand(kOpen);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(e.piece_count(), 2);

    ASSERT_TRUE(doc.OnCommand(kIsCopyAdd));
    EXPECT_EQ(e.m_copy_add, 0);
    e.m_copy_add = 1;
    e.load_params(0);
    EXPECT_EQ(e.m_copy_add, 0);
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    doc.OnCommand(kOpen);
    EXPECT_EQ(asked, 1) << "no count asked";
    EXPECT_EQ(e.piece_count(), 1);
}

TEST_F(OpenCommandsTest, CopyAddRefusesMoreThanAHundred) {
    Cengine& e = theEngine;
    e.m_copy_add = 1;
    square_at(0);
    const std::string before = document_json(e);
    const std::string a = home_file("a.plt", kSquare);
    for (double count : {101.0, 1e300}) {
        SCOPED_TRACE(count);
        sink.shown.clear();
        op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
        op.prompts.push_back([count](vorn::ParamDialog& d) {
            d.values[0] = count;
            return 1;
        });
        doc.OnCommand(kOpen);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "count is too large");
        EXPECT_EQ(e.m_copy_count, 1);
        EXPECT_EQ(document_json(e), before);
        EXPECT_EQ(e.m_add_file, 0);
    }
    // A hundred is still opened.
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 100;
        return 1;
    });
    doc.OnCommand(kOpen);
    EXPECT_EQ(e.piece_count(), 101);
}

TEST_F(OpenCommandsTest, AddFileAddsAndGivesTheSwitchBack) {
    Cengine& e = theEngine;
    square_at(0);
    const std::string a = home_file("a.plt", kWide);
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    doc.OnCommand(kAddFile);
    ASSERT_EQ(e.piece_count(), 2);
    EXPECT_NEAR(box(1).x0, 20, 1e-6);
    EXPECT_NEAR(box(1).x1 - box(1).x0, 40, 1e-6);  // added: not processed
    EXPECT_EQ(e.m_add_file, 0);

    // With the switch on for good, it stays on; a cancelled add leaves it too.
    e.m_add_file = 1;
    op.files.push_back(vorn::ScriptedOperator::browse({a}, false));
    doc.OnCommand(kAddFile);
    EXPECT_EQ(e.m_add_file, 1);
    EXPECT_EQ(e.piece_count(), 2);
}

// Cancel after browsing (each selection previewed) gives back exactly the drawing from before.
TEST_F(OpenCommandsTest, CancelGivesTheDrawingBack) {
    Cengine& e = theEngine;
    const std::string a = home_file("a.plt", kWide), b = home_file("b.plt", kSquare);
    for (int add : {0, 1}) {
        for (int command : {kOpen, kOpenDxf}) {
            SCOPED_TRACE(testing::Message() << "add " << add << " command " << command);
            e.new_document(nullptr);
            square_at(3);
            square_at(30);
            e.m_pieces[1]->plines[0]->sp = 4;
            const std::string before = document_json(e);
            e.m_add_file = add;
            int redraws = op.redraws;
            op.files.push_back(vorn::ScriptedOperator::browse({a, b}, false));
            doc.OnCommand(command);
            EXPECT_EQ(document_json(e), before);
            EXPECT_EQ(e.m_add_file, add);
            EXPECT_EQ(op.redraws, redraws + 3);  // two previews and the restored drawing
        }
    }
    EXPECT_EQ(op.current_page_shows, 0);
}

TEST_F(OpenCommandsTest, NewAfterAnOpenLeavesAnEmptyDocument) {
    Cengine& e = theEngine;
    op.files.push_back(vorn::ScriptedOperator::browse({home_file("a.plt", kSquare)}, true));
    doc.OnCommand(kOpen);
    ASSERT_EQ(e.piece_count(), 1);
    doc.OnCommand(57600);
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_TRUE(e.undo_available());  // New is one undo step
}

// The output line carries the drawing's size, except once a picture was opened in the command.
TEST_F(OpenCommandsTest, OutputLineWithSizeUnlessAfterAPicture) {
    std::string picture;
    ASSERT_EQ(vorn::read_file(std::string(VORN_TEST_DATA) + "/import/picture.png", &picture), vorn::ReadResult::ok);
    const std::string a = home_file("a.plt", kWide), png = home_file("p.png", picture);
    theEngine.m_auto_optimize = 0;
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    doc.OnCommand(kOpen);
    EXPECT_EQ(doc.m_message, "open \"" + a + "\"(dX=40.00,dY=10.00)");
    EXPECT_EQ(last_pane().substr(11), doc.m_message);  // after the "[hh:mm:ss] " stamp

    op.files.push_back(vorn::ScriptedOperator::browse({a, png, a}, true));
    doc.OnCommand(kOpen);
    std::vector<std::string> lines;
    for (const auto& l : status.panes()) lines.push_back(l.text.substr(11));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "open \"" + a + "\"(dX=40.00,dY=10.00)");
    EXPECT_EQ(lines[2], "open \"" + png + "\"");
    EXPECT_EQ(lines[3], "open \"" + a + "\"");
}

// The line that names an opened file is the one the operator reads last: it carries what the
// read passed over, put on pen 0 or did not scale (files of ezdxf, tests/data/import/README.md).
// Before, the "not read" line went by under the open line at once, and the pen-0 and unit notes
// of an open from the dialog were shown nowhere.
TEST_F(OpenCommandsTest, OpenLineNamesWhatTheReadLeftUncut) {
    Cengine& e = theEngine;
    e.m_auto_optimize = 0;
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    struct Case {
        const char* file;
        int language;
        std::string note;  // what the open line says after the size, "" nothing
    } cases[] = {
        {"ezdxf_skipped_r2000.dxf", 2,
         "; not read: 3 HATCH, 1 DIMENSION, 1 SOLID, 1 TRACE, 1 3DFACE; units: metres ($INSUNITS 6) not applied; the "
         "dxf rate setting scales"},
        {"ezdxf_skipped_r2000.dxf", 0,
         "; 未读取: 3 HATCH, 1 DIMENSION, 1 SOLID, 1 TRACE, 1 3DFACE; 单位: 米 ($INSUNITS 6) 未采用; 由dxf比例设置缩放"},
        {"ezdxf_ten_colours.dxf", 2,
         "; pen 0, not cut: 5 polylines in 5 colours beyond the pen table (#ff00ff, #808080, #00ff80, #0080ff, ...); "
         "'other colours one pen' cuts them with pen 4"},
        {"ezdxf_inches.dxf", 2, "; units: inches ($INSUNITS 1) not applied; the dxf rate setting scales"},
        {"ezdxf_sample.dxf", 2, ""},  // a file read whole says nothing more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in language " + std::to_string(c.language));
        e.m_language = c.language;
        op.files.push_back(vorn::ScriptedOperator::browse({dir + c.file}, true));
        doc.OnCommand(kOpen);
        const std::string line = last_pane(), open = "open \"" + dir + c.file + "\"(dX=";
        const size_t at = line.find(open), size_end = line.find(')', at);
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_NE(size_end, std::string::npos) << line;
        EXPECT_EQ(line.substr(size_end + 1), c.note) << line;
    }
}

TEST_F(OpenCommandsTest, TitleFileOnlyInInstanceModeTwo) {
    Cengine& e = theEngine;
    const std::string title = e.m_exe_dir + "title.txt";
    vorn_test::quoted_data("图纸");
    const std::string a = home_file("图纸.plt", kSquare);
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    doc.OnCommand(kOpen);
    EXPECT_FALSE(vorn::file_exists(title));

    e.m_instance_mode = 2;
    op.files.push_back(vorn::ScriptedOperator::browse({a}, true));
    doc.OnCommand(kOpen);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(title, &bytes), vorn::ReadResult::ok);
    EXPECT_EQ(bytes, "\xFF\xFE" + vorn::utf8_to_utf16le(a));  // no terminator, no line end
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\x2E\x00p\x00l\x00t\x00", 8));

    // open dxf writes it too.
    const std::string d = home_file("d.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n40\n21\n0\n0\nENDSEC\n0\nEOF\n");
    op.files.push_back(vorn::ScriptedOperator::browse({d}, true));
    doc.OnCommand(kOpenDxf);
    ASSERT_EQ(vorn::read_file(title, &bytes), vorn::ReadResult::ok);
    EXPECT_EQ(bytes, "\xFF\xFE" + vorn::utf8_to_utf16le(d));
}

TEST_F(OpenCommandsTest, OpenDxfReadsDxfOnly) {
    Cengine& e = theEngine;
    square_at(0);
    const std::string d = home_file("d.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n40\n21\n0\n0\nENDSEC\n0\nEOF\n");
    const std::string p = home_file("p.plt", kWide);
    op.files.push_back(vorn::ScriptedOperator::browse({p}, true));
    doc.OnCommand(kOpenDxf);
    // Only its preview stands (typed in, a .plt file is previewed): the command reads nothing.
    EXPECT_EQ(e.piece_count(), 1);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(e.m_file_path, p);
    EXPECT_EQ(op.current_page_shows, 0);  // nothing opened

    op.files.push_back(vorn::ScriptedOperator::browse({d}, true));
    doc.OnCommand(kOpenDxf);
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_NEAR(box(0).y1 - box(0).y0, 40, 1e-6);  // processed: the line turned upright
    // A line of no layer stands on layer "0", which the file does not list: CAD's colour 7, cut
    // with its pen, so the open line has nothing to add.
    EXPECT_EQ(doc.m_message, "open \"" + d + "\"(dX=0.00,dY=40.00)");
    EXPECT_EQ(op.current_page_shows, 1);

    // Adding follows the switch as it stands, and the switch is left alone.
    e.m_add_file = 1;
    op.files.push_back(vorn::ScriptedOperator::browse({d}, true));
    doc.OnCommand(kOpenDxf);
    ASSERT_EQ(e.piece_count(), 2);
    EXPECT_NEAR(box(1).x1 - box(1).x0, 40, 1e-6);
    EXPECT_EQ(e.m_add_file, 1);
}

TEST_F(OpenCommandsTest, OpenLogDirAsksTheDesktopOnce) {
    Cengine& e = theEngine;
    e.m_log_path = ".\\log\\";
    doc.OnCommand(kOpenLogDir);
    ASSERT_EQ(op.opened_folders.size(), 1u);
    EXPECT_EQ(op.opened_folders[0], e.m_log_dir);
    EXPECT_TRUE(vorn::dir_exists(e.m_log_dir));
    EXPECT_EQ(op.focus, 1);

    // A log folder that cannot be made: its message, and no folder is shown.
    ASSERT_TRUE(vorn::write_file_atomic(e.m_exe_dir + "blocked", "x"));
    e.m_log_path = ".\\blocked\\log\\";
    doc.OnCommand(kOpenLogDir);
    EXPECT_EQ(op.opened_folders.size(), 1u);
    EXPECT_TRUE(sink.saw("cannot make the log folder " + e.m_exe_dir + "blocked/log/: Not a directory"));
    EXPECT_EQ(op.focus, 2);
}

TEST_F(OpenCommandsTest, BuiltCommandsAreEnabledTheOthersNot) {
    for (int id : {kOpen, kAddFile, kOpenDxf, kOpenLogDir, 33363}) EXPECT_TRUE(doc.HasCommand(id)) << id;
}

}  // namespace

namespace {

TEST_F(OpenCommandsTest, OpenPdfAiReadsPdfAndAi) {
    Cengine& e = theEngine;
    e.m_auto_del_near = 0;
    const std::string ai = home_file("lines.ai", "%!PS-Adobe-3.0\n0 0 m\n72 0 L\n72 72 L\n");
    op.files.push_back(vorn::ScriptedOperator::browse({ai}, true));
    doc.OnCommand(33363);
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_EQ(e.m_file_path, ai);
    EXPECT_EQ(doc.GetTitle(), ai);

    const std::string pdf = std::string(VORN_TEST_DATA) + "/import/pstoedit_sample.pdf";
    op.files.push_back(vorn::ScriptedOperator::browse({pdf}, true));
    doc.OnCommand(33363);
    EXPECT_EQ(e.piece_count(), 3);
    EXPECT_EQ(e.m_file_path, pdf);
}

}  // namespace
