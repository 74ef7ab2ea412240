// The File menu's saving and export commands, answered by a scripted operator: the empty
// drawing, Cancel, what the save prompt offers, the file each writes and the line it shows,
// the old-PCE save with arcs and in companion mode, the export commands and failed writes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "geometry/cline.h"
#include "machine/outputs.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"
#include "written_files.h"

namespace {

// The save commands, by id, with what their prompt offers and the message of an empty drawing.
struct SaveCommand {
    int id;
    // Written without its dot: the default name is built as "job7." plus this, and the prompt must
    // return the same bare text as its default suffix.
    const char* suffix;
    const char* filter;
    // The whole message of an empty drawing, compared exactly. Language 1 expects the Chinese
    // field below, language 2 this one.
    const char* empty_en;
    const char* empty_zh;
};
// Both PCE saves, 57603 and 33342, offer the same prompt, so only what they write and the line
// they show tell them apart. 32887 is the one entry with two filters; its default suffix stays
// plt.
const SaveCommand kSaves[] = {
    {57603, "pce", "pce Files (*.pce)", "have no graph", "have no graph 没图形"},
    {57604, "arr", "arr Files (*.arr)", "the drawing is empty", "没图形"},
    {33342, "pce", "pce Files (*.pce)", "have no graph", "have no graph 没图形"},
    {32913, "plt", "plt Files (*.plt)", "have no graph", "have no graph 没图形"},
    {32887, "plt", "plt Files (*.plt);;dxf Files (*.dxf)", "the drawing is empty", "没图形"},
};

}  // namespace

// Fixture that puts a scripted operator and a recording status sink in place of the real ones and
// gives the engine one piece of two polylines. A test queues its answers first, then sends a
// command id through doc.OnCommand, then looks at the files, the messages in sink.shown, the
// status panes and what the operator was asked. theEngine is shared global state, hence the
// settings pinned in SetUp.
class SaveCommandsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        vorn::set_operator(&op);
        fresh_status();
        Cengine& e = theEngine;
        e.m_job_name = "job7";
        // The byte comparison of 57603 writes its reference as version 4, so the two must agree.
        e.m_pce_version = 4;
        e.m_special_mode = 0;
        // Zero keeps the old-PCE save out of companion mode; the test of that mode sets it to 1.
        e.m_ask_on_exit = 0;
        e.m_beams = 0;
        e.m_paging_on = 0;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_close_to_axis = 0;
        e.m_first_page = 1;
        e.m_auto_save_after_send = 0;
        e.reset_page_state();
        vorn::make_dir(e.m_usb_dir);
        // A square of pen 1 and an open line of pen 3 with an arc, inside the work area.
        auto piece = std::make_unique<Cpiece>();
        // Polyline 0 ends on its starting point (0,10), which closes the square. Its point (10,10)
        // is the one looked for later in the HPGL text.
        piece->plines.push_back(std::make_unique<Cpline>(
            make_pline({{0, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}, {0, 10, 0}}, 1)));
        // Polyline 1 carries the only arc: the third number is the bulge, so points[1].bulge is
        // 0.5. The tests read it there to see whether arcs were kept or flattened.
        piece->plines.push_back(std::make_unique<Cpline>(make_pline({{20, 10, 0}, {40, 10, 0.5}, {50, 15, 0}}, 3)));
        piece->calc_box(1);
        e.m_pieces.push_back(std::move(piece));
        // The piece is pushed straight into m_pieces, so its box and this flag are set by hand.
        e.m_has_arcs = 1;
        e.end_edit(1);
        // Must come after end_edit, so that building the drawing leaves no undo step. The old-PCE
        // test counts on this: after one undo nothing more may be available.
        e.reset_undo();
    }
    void TearDown() override {
        // Both globals point at members of this fixture, so they are cleared before the fixture is
        // destroyed; otherwise they would dangle into the next test.
        vorn::set_status_sink(nullptr);
        vorn::set_operator(nullptr);
        EngineTest::TearDown();
    }

    // The next file prompt answers with this path (or cancels when empty).
    void answer(const std::string& path) {
        // The path is captured by value because the handler runs later, inside OnCommand, when the
        // argument of answer may be gone.
        op.files.push_back([path](vorn::FileDialog& d) {
            if (path.empty()) return 0;
            d.chosen = {path};
            return 1;
        });
    }
    std::vector<std::string> pane_texts() const {
        std::vector<std::string> out;
        for (const auto& l : status().panes()) out.push_back(l.text);
        return out;
    }
    // The general status line ends with this text (after its time stamp).
    bool shown_line(const std::string& text) const {
        // The size test has to come first: with a pane shorter than the text the unsigned
        // subtraction would wrap to a huge position and compare would throw.
        for (const std::string& t : pane_texts())
            if (t.size() >= text.size() && t.compare(t.size() - text.size(), text.size(), text) == 0) return true;
        return false;
    }

    vorn::ScriptedOperator op;
    // A status sink with no lines yet.
    void fresh_status() {
        status_ = std::make_unique<vorn::RecordingStatus>();
        // The sink is registered again on each call, since the assignment above destroyed the one
        // registered before.
        vorn::set_status_sink(status_.get());
    }
    const vorn::RecordingStatus& status() const { return *status_; }

    std::unique_ptr<vorn::RecordingStatus> status_;
    CvornDoc doc;
};

TEST_F(SaveCommandsTest, EmptyDrawingShowsItsMessageOnly) {
    for (const SaveCommand& c : kSaves) {
        // Five commands in two languages make ten runs. The drawing is emptied in each, and what
        // was shown and asked is cleared so the counts start from zero.
        for (int lang : {1, 2}) {
            SCOPED_TRACE(c.id);
            theEngine.m_language = lang;
            theEngine.new_document(nullptr);
            sink.shown.clear();
            op.files_asked.clear();
            ASSERT_TRUE(doc.OnCommand(c.id));
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang == 1 ? c.empty_zh : c.empty_en);
            // The emptiness check has to come before the prompt: no file name is asked for a
            // drawing that cannot be saved.
            EXPECT_TRUE(op.files_asked.empty());
        }
    }
}

TEST_F(SaveCommandsTest, PromptOffersNameSuffixAndFilterAndCancelWritesNothing) {
    for (const SaveCommand& c : kSaves) {
        SCOPED_TRACE(c.id);
        op.files_asked.clear();
        op.focus = op.run_index_resets = 0;
        // Starts at -1 so that a handler that never ran cannot pass for one that saw no reset. The
        // handler may capture by reference as it runs within OnCommand below.
        int resets_at_prompt = -1;
        op.files.push_back([&](vorn::FileDialog&) {
            resets_at_prompt = op.run_index_resets;
            return 0;
        });
        ASSERT_TRUE(doc.OnCommand(c.id));
        EXPECT_EQ(resets_at_prompt, 1);  // the run index is dropped before the prompt
        ASSERT_EQ(op.files_asked.size(), 1u);
        const vorn::FileDialog& d = op.files_asked[0];
        EXPECT_FALSE(d.open);
        EXPECT_EQ(d.default_name, std::string("job7.") + c.suffix);
        EXPECT_EQ(d.default_suffix, c.suffix);
        EXPECT_EQ(d.filter, c.filter);
        EXPECT_TRUE(d.confirm_overwrite);
        // Still 1 after the command has returned, so Cancel brings no second reset.
        EXPECT_EQ(op.run_index_resets, 1);
        EXPECT_GE(op.focus, 1);  // the view has the keys again
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_TRUE(status().panes().empty());
    }
    // With no job name (a drawing given on the command line) the drawing's file names the save,
    // in the drawing's folder.
    theEngine.m_job_name.clear();
    theEngine.m_file_path = "/data/cuts/shirt.v2.plt";
    op.files_asked.clear();
    op.files.push_back([](vorn::FileDialog&) { return 0; });
    ASSERT_TRUE(doc.OnCommand(57603));
    ASSERT_EQ(op.files_asked.size(), 1u);
    // Only the last extension is replaced: "shirt.v2.plt" loses ".plt" and keeps ".v2".
    EXPECT_EQ(op.files_asked[0].default_name, "shirt.v2.pce");
    EXPECT_EQ(op.files_asked[0].folder, "/data/cuts");
    // Nothing but the program folder's own files was written.
    for (const char* name : {"job7.pce", "job7.arr", "job7.plt", "job7.dxf"}) EXPECT_FALSE(vorn::file_exists(home(name)));
    EXPECT_EQ(theEngine.m_pieces[0]->at(1).points[1].bulge, 0.5);  // old PCE cancelled: arcs kept
}

TEST_F(SaveCommandsTest, EachSaveWritesItsWritersBytesAndShowsItsLine) {
    Cengine& e = theEngine;
    struct Case {
        int id;
        const char* name;
        const char* prefix;
        std::string (*expected)();  // the writer's own output for the drawing as it stands
    };
    // Runs a writer into one scratch file, overwritten by each call, and returns its bytes. The
    // writer must report 0 for success.
    auto ref = [](int (*write)(const std::string&)) {
        const std::string path = home("ref.out");
        EXPECT_EQ(write(path), 0);
        return slurp(path);
    };
    // Case::expected is a plain function pointer, so its lambdas cannot capture. A static pointer
    // can be used in them without a capture, and that is how they reach ref.
    static decltype(ref)* r = &ref;
    const Case cases[] = {
        {57603, "a.pce", "save pce \"",
         [] { return (*r)([](const std::string& p) { return theEngine.write_pce(p, 4, 0); }); }},
        {57604, "a.arr", "save \"", [] { return (*r)([](const std::string& p) { return theEngine.write_arr(p); }); }},
        {32887, "a.plt", "save machine plt \"", [] {
             // write_plt is preceded by a fresh path list, as the drawing alone does not bring the
             // list up to date for the reference.
             return (*r)([](const std::string& p) {
                 theEngine.build_path_list(0, 0);
                 return theEngine.write_plt(p, 0);
             });
         }},
        {32887, "a.DXF", "save machine dxf \"",
         [] { return (*r)([](const std::string& p) { return theEngine.write_dxf(p); }); }},
        {32913, "b.plt", "save plt \"", [] {
             // This expected text comes from the lines in memory, not from a reference file. The
             // false asks for the plain number format; special mode 9 is compared with true.
             theEngine.build_path_list(0, 0);
             return hpgl_save_text(theEngine.m_lines, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home(c.name);
        answer(path);
        ASSERT_TRUE(doc.OnCommand(c.id));
        // Each prefix already holds the opening quote, so only the path and the closing quote are
        // added.
        EXPECT_EQ(doc.m_message, c.prefix + path + "\"");
        EXPECT_TRUE(shown_line(doc.m_message));
        // The reference is made after the command has run, from the drawing as the save left it.
        EXPECT_EQ(slurp(path), c.expected());
        EXPECT_TRUE(sink.shown.empty());
    }
    // The configured version decides the PCE written.
    e.m_pce_version = 2;
    answer(home("v2.pce"));
    doc.OnCommand(57603);
    EXPECT_EQ(slurp(home("v2.pce")), (*r)([](const std::string& p) { return theEngine.write_pce(p, 2, 0); }));
    // The file starts with the version as a four-byte little-endian number. The length 4 is given
    // because a string built from the literal alone would stop at the first zero byte.
    EXPECT_EQ(slurp(home("v2.pce")).substr(0, 4), std::string("\x02\0\0\0", 4));
}

TEST_F(SaveCommandsTest, MachinePltPicksTheWriterByExtension) {
    struct Case {
        const char* name;
        const char* starts;  // "" for nothing written
    };
    // The extension is matched whatever its case, as "a.DXF" and "b.Dxf" show. An unknown one
    // writes nothing, and so does "plt", which is a bare name without a dot.
    const Case cases[] = {{"a.plt", "IN;"}, {"a.DXF", "  0\nSECTION"}, {"b.Dxf", "  0\nSECTION"}, {"a.txt", ""},
                          {"plt", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_status();
        doc.m_message.clear();
        answer(home(c.name));
        doc.OnCommand(32887);
        if (*c.starts) {
            // rfind with position 0 can match only at the start, so this is a starts-with test.
            EXPECT_EQ(slurp(home(c.name)).rfind(c.starts, 0), 0u);
            EXPECT_FALSE(doc.m_message.empty());
        } else {
            // An extension that picks no writer ends quietly: no file, no status line, no success
            // message and, by the check after the loop, no message box.
            EXPECT_FALSE(vorn::file_exists(home(c.name)));
            EXPECT_TRUE(status().panes().empty());
            EXPECT_TRUE(doc.m_message.empty());
        }
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(SaveCommandsTest, OldPceFlattensArcsInOneUndoStep) {
    Cengine& e = theEngine;
    const int before = e.m_pieces[0]->at(1).count();
    answer(home("old.pce"));
    doc.OnCommand(33342);
    EXPECT_EQ(doc.m_message, "save old pce \"" + home("old.pce") + "\"");
    const Cpline& arc = e.m_pieces[0]->at(1);
    // Flattening replaces the arc by straight segments, so the point count grows while every bulge
    // becomes 0.
    EXPECT_GT(arc.count(), before);
    for (const Cpt& p : arc.points) EXPECT_EQ(p.bulge, 0);
    const std::string file = slurp(home("old.pce"));
    EXPECT_EQ(file.substr(0, 4), std::string("\x01\0\0\0", 4));
    ASSERT_EQ(e.write_pce(home("ref.pce"), 1, 0), 0);
    EXPECT_EQ(file, slurp(home("ref.pce")));  // the flattened drawing, as version 1
    // The command must close the edit it opened for the flattening; only then is it a finished
    // step that undo can take back.
    EXPECT_EQ(e.m_pending_edit, 0);
    ASSERT_TRUE(e.undo_available());
    e.undo();
    EXPECT_EQ(e.m_pieces[0]->at(1).count(), before);
    EXPECT_EQ(e.m_pieces[0]->at(1).points[1].bulge, 0.5);
    // Nothing is left after one undo, so the whole flattening was a single step.
    EXPECT_FALSE(e.undo_available());
}

TEST_F(SaveCommandsTest, OldPceInCompanionMode) {
    Cengine& e = theEngine;
    e.m_ask_on_exit = 1;
    // Kept to show that the save moves m_projector_path to the chosen folder but leaves
    // m_projector_dir, where spool files go, as it was.
    const std::string spool = e.m_projector_dir;
    // The folder's name holds the file name: the folder is still the whole directory part.
    const std::string dir = home("jobs/a.pce.d");
    ASSERT_TRUE(vorn::make_dir(home("jobs")) && vorn::make_dir(dir));
    // A relative path with backslashes; the prompt is expected to get it resolved against the
    // program folder, as home("jobs/").
    e.m_projector_path = ".\\jobs\\";
    answer(dir + "/a.pce");
    doc.OnCommand(33342);
    ASSERT_EQ(op.files_asked.size(), 1u);
    EXPECT_FALSE(op.files_asked[0].confirm_overwrite);
    EXPECT_EQ(op.files_asked[0].folder, home("jobs/"));
    EXPECT_TRUE(vorn::file_exists(dir + "/a.pce"));
    // The job name keeps its extension here, and the stored folder keeps its closing slash.
    EXPECT_EQ(e.m_job_name, "a.pce");
    EXPECT_EQ(e.m_projector_path, dir + "/");
    EXPECT_EQ(e.m_projector_dir, spool);

    // A start folder that does not exist is not offered; Cancel leaves the settings alone.
    e.m_projector_path = ".\\nowhere\\";
    answer("");
    doc.OnCommand(33342);
    // Index 1 is the second prompt: files_asked was not cleared after the first save.
    EXPECT_EQ(op.files_asked[1].folder, "");
    EXPECT_EQ(e.m_projector_path, ".\\nowhere\\");
    EXPECT_EQ(e.m_job_name, "a.pce");
}

TEST_F(SaveCommandsTest, FailedWriteSaysSoAndShowsNoSuccessLine) {
    const std::string dir = theEngine.m_exe_dir;
    const struct {
        // 32887 appears twice so that a failure is met in both the PLT and the DXF writer.
        int id;
        const char* name;
    } cases[] = {{57603, "a.pce"}, {57604, "a.arr"}, {33342, "b.pce"}, {32913, "a.plt"}, {32887, "b.plt"}, {32887, "a.dxf"}};
    for (int lang : {1, 2}) {
        theEngine.m_language = lang;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            fresh_status();
            sink.shown.clear();
            doc.m_message = "save pce \"earlier\"";
            const std::string path = unwritable_path(dir, c.name);
            answer(path);
            doc.OnCommand(c.id);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, (lang == 1 ? "保存文件失败: " : "save file failed: ") + path);
            // Success lines quote the path, so no pane may contain it. Other lines, such as one
            // announcing the start of a save, are allowed.
            for (const std::string& t : pane_texts()) EXPECT_EQ(t.find(path), std::string::npos) << t;
            EXPECT_FALSE(vorn::file_exists(path));
        }
    }
}

TEST_F(SaveCommandsTest, BuiltInHpglSave) {
    Cengine& e = theEngine;
    EXPECT_TRUE(doc.HasCommand(32913));
    // Special mode 9 writes two decimals.
    e.m_special_mode = 9;
    answer(home("two.plt"));
    doc.OnCommand(32913);
    e.build_path_list(0, 0);
    EXPECT_EQ(slurp(home("two.plt")), hpgl_save_text(e.m_lines, true));
    // Coordinates are written at 40 units per drawing unit: the square's corner (10,10) becomes 10
    // * 40 = 400 on both axes, with two decimals in this mode.
    EXPECT_NE(slurp(home("two.plt")).find("PD400.00,400.00;\n"), std::string::npos);
    EXPECT_TRUE(shown_line("start create plt file"));

    // An empty path list: no prompt, nothing written.
    e.new_document(nullptr);
    auto piece = std::make_unique<Cpiece>();
    // A polyline without points: the drawing has a piece, so it does not count as empty, yet it
    // yields no lines to plot.
    piece->plines.push_back(std::make_unique<Cpline>());
    e.m_pieces.push_back(std::move(piece));
    op.files_asked.clear();
    doc.OnCommand(32913);
    EXPECT_TRUE(op.files_asked.empty());

    // A coordinate that is no number is refused before the prompt.
    e.new_document(nullptr);
    auto bad = std::make_unique<Cpiece>();
    // The NaN sits in the middle point, between two good ones, so looking at the first or last
    // point alone would miss it.
    bad->plines.push_back(std::make_unique<Cpline>(
        make_pline({{0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 5, 0}, {9, 9, 0}}, 1)));
    e.m_pieces.push_back(std::move(bad));
    sink.shown.clear();
    // Queued although no prompt is expected: if the check came too late, this answer would let the
    // save go on and the file would show it.
    answer(home("nan.plt"));
    doc.OnCommand(32913);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "graph data error");
    EXPECT_TRUE(op.files_asked.empty());
    EXPECT_FALSE(vorn::file_exists(home("nan.plt")));
}

TEST_F(SaveCommandsTest, ToProjectorWritesTheSpoolFile) {
    Cengine& e = theEngine;
    e.m_projector_count = 1;
    e.m_spool_counter = 0;
    op.redraws = op.focus = 0;
    ASSERT_TRUE(doc.OnCommand(33137));
    // With the counter at 0 the first file is numbered 001, in the subfolder 1 of the spool
    // folder.
    EXPECT_TRUE(vorn::file_exists(e.m_projector_dir + "1/prf001.arr"));
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);
}

TEST_F(SaveCommandsTest, ToUsbDisk) {
    Cengine& e = theEngine;
    // Two beams cannot, in either language; no prompt is shown.
    e.m_beams = 2;
    for (int lang : {1, 2}) {
        e.m_language = lang;
        sink.shown.clear();
        doc.OnCommand(33175);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, lang == 1 ? "双横梁机器不能导出U盘加工文件" : "two beam can not");
    }
    EXPECT_TRUE(op.asked.empty());
    e.m_beams = 0;

    struct Case {
        double value;
        int lang;
        const char* refused;  // "" when accepted
    };
    // Both ends, 0 and 9, are accepted. 9.5 is refused as it stands rather than cut down to 9.
    const Case cases[] = {{9, 2, ""}, {9.5, 2, "0--9"}, {-1, 1, "编号要0--9"}, {-1, 2, "0--9"}, {0, 1, ""}};
    e.m_param_prompt = 0;  // asked whatever the ask-parameters switch says
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        e.m_language = c.lang;
        // A value unlike any entered below: it shows that a refusal leaves the stored number
        // alone, and that the prompt starts at 0 rather than at the last number used.
        e.m_usb_file_number = 5;
        sink.shown.clear();
        op.asked.clear();
        const double v = c.value;
        op.prompts.push_back([v](vorn::ParamDialog& d) {
            d.values[0] = v;
            return 1;
        });
        doc.OnCommand(33175);
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].values[0], 0.0);
        EXPECT_EQ(op.asked[0].value_captions[0], c.lang == 1 ? "文件编号(0-9)" : "0--9");
        for (const std::string& cap : op.asked[0].check_captions) EXPECT_EQ(cap, "");
        const std::string file = vorn::join_path(e.m_usb_dir, vorn::c_format("ufile_%d.ufl", int(v)));
        if (*c.refused) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.refused);
            // The file itself is not checked here: int(9.5) is 9, and ufile_9.ufl already exists
            // from the first case.
            EXPECT_EQ(e.m_usb_file_number, 5);
        } else {
            EXPECT_TRUE(sink.shown.empty()) << sink.shown[0].text;
            EXPECT_EQ(e.m_usb_file_number, int(v));
            EXPECT_TRUE(vorn::file_exists(file));
        }
    }

    // Cancel: the view has the keys, nothing else happens.
    op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    op.focus = 0;
    // The last accepted case wrote ufile_0.ufl, so it has to go before its absence can prove that
    // Cancel wrote nothing.
    std::remove(vorn::join_path(e.m_usb_dir, "ufile_0.ufl").c_str());
    doc.OnCommand(33175);
    EXPECT_EQ(op.focus, 1);
    EXPECT_FALSE(vorn::file_exists(vorn::join_path(e.m_usb_dir, "ufile_0.ufl")));
}

TEST_F(SaveCommandsTest, ToUsbDiskEndsTheEditKeepingThePick) {
    Cengine& e = theEngine;
    e.m_pick_piece = 0;
    e.m_pick_pline = 1;
    // Accepts the prompt with its value untouched, which is 0, hence ufile_0.ufl below.
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    op.redraws = op.focus = 0;
    // Leaves an edit open on purpose: the command has to end it, and ending it must not drop the
    // picked piece and polyline.
    e.begin_edit(310);
    doc.OnCommand(33175);
    EXPECT_TRUE(vorn::file_exists(vorn::join_path(e.m_usb_dir, "ufile_0.ufl")));
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_pick_piece, 0);
    EXPECT_EQ(e.m_pick_pline, 1);
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);
}

TEST_F(SaveCommandsTest, OpenUsbDirAsksTheDesktopOnce) {
    op.focus = 0;
    ASSERT_TRUE(doc.OnCommand(33176));
    // Comparing with a one-element list checks both the folder and that it was opened just once.
    EXPECT_EQ(op.opened_folders, std::vector<std::string>{theEngine.m_usb_dir});
    EXPECT_EQ(op.focus, 1);
}
