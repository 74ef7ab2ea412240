// The side panel's files, log and custom pages in the running application, driven with clicks:
// the history store across restarts, the two logs and the machine log's buttons at the
// loopback machine, and the custom page's jobs, flow rows and counters.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "app/machine_log.h"
#include "app/ui/history_pages.h"
#include "app/ui/side_panel.h"
#include "commands/ui/param_form.h"
#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "flows/ui/custom_page.h"
#include "loopback.h"
#include "machine/link.h"
#include "machine/my_eth.h"
#include "machine/feedback.h"
#include "machine_sim.h"
#include "platform/text.h"
#include "settings_bytes.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

namespace {

namespace fs = std::filesystem;
using vorn_test::MachineSim;

// Ends in a slash so that tests can append relative paths directly.
const std::string kData = std::string(VORN_TEST_DATA) + "/";

// The page pointers are borrowed from the side panel and are valid only while the running program
// lives; restart() has to look them up again through find_pages().
class SidePagesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Cengine& e = theEngine;
        // Fixes the switches these pages depend on, so that no test inherits a value left in the
        // shared engine by an earlier one.
        e.m_history_on = 1;
        e.m_auto_optimize = 0;
        e.m_add_file = 0;
        e.m_copy_add = 0;
        e.m_special_mode = 0;
        e.m_usb_send = 0;
        e.m_show_machine_window = 0;
        e.m_param_prompt = 1;
        // Needs the base SetUp() to have run, as the folder is placed beneath the engine's program
        // folder. The trailing slash lets tests append file names.
        dir = e.m_exe_dir + "drawings/";
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Links are closed while the base fixture's surroundings still exist, so this comes before
        // its TearDown().
        theEngine.close_all_links();
        UiTest::TearDown();
    }
    // Starts the program with its side panel; the four pages are the panel's own.
    void start_with_pages() {
        ASSERT_EQ(start(), 1);
        // The sink is the frame that start() has just made, so it cannot be set any earlier.
        vorn::set_status_sink(&frame());
        frame().show();
        find_pages();
    }
    // Fetches the pages by the same indices that show_tab() uses. qobject_cast yields null for a
    // page of another class, so a changed page order stops here rather than in a later test step.
    void find_pages() {
        Cedit* panel = frame().m_side_panel;
        ASSERT_NE(panel, nullptr);
        custom = qobject_cast<Cedit5*>(panel->page(4));
        files = qobject_cast<Cedit7*>(panel->page(6));
        glog = qobject_cast<Cedit8*>(panel->page(7));
        mlog = qobject_cast<Cedit9*>(panel->page(8));
        ASSERT_TRUE(custom && files && glog && mlog);
        qt_app().processEvents();
    }
    // Shows the page of tab index, as a click on its tab does.
    void show_tab(int index) {
        frame().m_side_panel->tabs()->setCurrentIndex(index);
        qt_app().processEvents();
    }
    // The program ends and starts again.
    void restart() {
        // The sink points at the frame, so it is cleared before the program that holds the frame
        // is destroyed.
        vorn::set_status_sink(nullptr);
        app.reset();
        start_with_pages();
    }
    static std::vector<std::string> items(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and not
    // to the list widget. The row must exist, since its item is passed on unchecked.
    static void click_row(QListWidget* list, int row) {
        QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        qt_app().processEvents();
    }
    std::string pane1() const { return frame_ref().m_panes[kPaneGeneral]->full_text().toStdString(); }
    const CMainFrame& frame_ref() const { return *app->m_frame; }
    std::vector<std::string> message_texts() const {
        std::vector<std::string> out;
        for (const auto& m : msgs.shown) out.push_back(m.text);
        return out;
    }
    std::string store_file(int n) const {
        std::string s;
        if (vorn::read_file(theEngine.m_log_dir + std::to_string(n) + ".txt", &s) != vorn::ReadResult::ok) return "<none>";
        return s;
    }

    std::string dir;
    Cedit5* custom = nullptr;
    Cedit7* files = nullptr;
    Cedit8* glog = nullptr;
    Cedit9* mlog = nullptr;
};

// ---- files page ----

TEST_F(SidePagesTest, HistoryKeepsFifteenAcrossARestartAndAddsOnlyANewFirstEntry) {
    start_with_pages();
    // New entries go on top, and a path equal to the present top one is not added again. A, B, A,
    // A therefore leaves A, B, A: the third add counts because B was on top, the fourth does not.
    for (const char* p : {"/x/A.plt", "/x/B.plt", "/x/A.plt", "/x/A.plt"}) files->add_entry(p);
    EXPECT_EQ(items(files->m_list), (std::vector<std::string>{"/x/A.plt", "/x/B.plt", "/x/A.plt"}));
    // Store file 0 holds the top entry as UTF-16LE after the FF FE mark.
    EXPECT_EQ(store_file(0), "\xFF\xFE" + vorn::utf8_to_utf16le("/x/A.plt"));
    EXPECT_EQ(files->m_list->currentRow(), 0);

    for (int i = 0; i < 16; ++i) files->add_entry(dir + "f" + std::to_string(i) + ".plt");
    // The 3 entries from above plus 16 new ones: the list on screen is not cut while the program
    // runs, and the limit of 15 shows only after the restart.
    EXPECT_EQ(files->m_list->count(), 19);
    restart();
    ASSERT_EQ(files->m_list->count(), 15);
    EXPECT_EQ(files->m_list->item(0)->text().toStdString(), dir + "f15.plt");
    // Selected by the program, nothing was opened.
    EXPECT_EQ(frame().m_doc->GetTitle().find("history"), std::string::npos);
}

TEST_F(SidePagesTest, ClickOpensAMissingFileAsAnEmptyDrawingAndASecondClickNothing) {
    start_with_pages();
    add_rect(0, 0, 10, 10);
    const std::string gone = dir + "gone.dxf";
    files->add_entry(gone);
    // A second entry pushes the missing file down to row 1, so that clicking it really changes the
    // selection.
    files->add_entry(dir + "other.dxf");
    click_row(files->m_list, 1);
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_EQ(frame().m_doc->GetTitle(), gone);
    EXPECT_EQ(theEngine.m_start_title, "gone");
    EXPECT_NE(pane1().find("history file \"" + gone + "\"(dX="), std::string::npos) << pane1();
    // The same entry again is no change of the selection.
    theEngine.m_start_path.clear();
    // The start path was emptied just before, so any text in it after this click would mean the
    // file had been opened again.
    click_row(files->m_list, 1);
    EXPECT_TRUE(theEngine.m_start_path.empty());
    EXPECT_EQ(items(files->m_list).front(), dir + "other.dxf");  // not moved to the top
}

TEST_F(SidePagesTest, GbrFromTheHistoryReadsInTheNcDialect) {
    start_with_pages();
    const std::string gbr = dir + "board.gbr";
    fs::copy_file(kData + "import/handwritten_gbr.gbr", gbr);
    theEngine.new_document(nullptr);
    // The same file is read directly with 0 and then with 1 as the second argument. The result for
    // 0 is the reference that the click in the history has to reproduce.
    theEngine.read_nc_gerber_cut(gbr, 0, 1.0);
    const std::string nc_dialect = document_json(theEngine);
    theEngine.new_document(nullptr);
    theEngine.read_nc_gerber_cut(gbr, 1, 1.0);
    ASSERT_NE(document_json(theEngine), nc_dialect);  // the fixture tells the dialects apart

    files->add_entry(gbr);
    files->add_entry(dir + "other.plt");
    click_row(files->m_list, 1);
    EXPECT_EQ(document_json(theEngine), nc_dialect);
}

TEST_F(SidePagesTest, DeletingTheThirdOfFiveRewritesTheStore) {
    start_with_pages();
    // Added from e4 down to e0, so e0 ends on top and row 2 is e2.
    for (int i = 4; i >= 0; --i) files->add_entry(dir + "e" + std::to_string(i) + ".plt");
    click_row(files->m_list, 2);
    QTest::mouseClick(files->m_del, Qt::LeftButton);
    const std::vector<std::string> left = {dir + "e0.plt", dir + "e1.plt", dir + "e3.plt", dir + "e4.plt"};
    EXPECT_EQ(items(files->m_list), left);
    // The store closes the gap: file 2 now holds e3, file 3 holds e4, and the former last file is
    // gone.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(store_file(n), "\xFF\xFE" + vorn::utf8_to_utf16le(left[n])) << n;
    EXPECT_EQ(store_file(4), "<none>");
    // Nothing selected: del does nothing.
    QTest::mouseClick(files->m_del, Qt::LeftButton);
    EXPECT_EQ(files->m_list->count(), 4);
}

TEST_F(SidePagesTest, SaveLogOffStoresOnlyTheSwitchAndARestartShowsNothing) {
    start_with_pages();
    files->add_entry(dir + "kept.plt");
    // Brings the settings up to date before the first snapshot, so the difference measured below
    // is the click's alone.
    theEngine.save_params(0);
    const std::string before = settings_bytes();
    QTest::mouseClick(files->m_save_log, Qt::LeftButton);
    EXPECT_EQ(theEngine.m_history_on, 0);
    const std::string after = settings_bytes();
    ASSERT_EQ(after.size(), before.size());
    size_t first = std::string::npos, last = 0;
    // Finds the first and last differing byte. A 32-bit field going from 1 to 0 changes a single
    // byte, which makes the distance 0; changes in two separate fields would normally lie 4 or
    // more bytes apart.
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            if (first == std::string::npos) first = i;
            last = i;
        }
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(last - first, 4u);  // one int32 field

    std::vector<std::string> folder_before;
    for (const auto& f : fs::directory_iterator(theEngine.m_log_dir)) folder_before.push_back(f.path().filename());
    // With the history off this entry must not reach the folder, so store file 0 still holds
    // kept.plt at the end, even though the restarted list shows nothing.
    files->add_entry(dir + "new.plt");
    restart();
    EXPECT_EQ(files->m_list->count(), 0);
    std::vector<std::string> folder_after;
    for (const auto& f : fs::directory_iterator(theEngine.m_log_dir)) folder_after.push_back(f.path().filename());
    EXPECT_EQ(folder_after, folder_before);
    EXPECT_EQ(store_file(0), "\xFF\xFE" + vorn::utf8_to_utf16le(dir + "kept.plt"));
}

TEST_F(SidePagesTest, OpenCommandsAndADropAddTheirFileAndOpenNothingMore) {
    start_with_pages();
    fs::copy_file(kData + "import/ezdxf_sample.dxf", dir + "b.dxf");
    vorn::write_file_atomic(dir + "c.ai", "%!PS-Adobe-3.0\n0 0 m\n72 0 L\n72 72 L\n");
    fs::copy_file(kData + "import/handwritten_nc.nc", dir + "d.nc");
    fs::copy_file(kData + "import/handwritten_cut.cut", dir + "e.cut");
    CvornDoc& doc = *frame().m_doc;
    struct Case {
        std::string path;
        std::function<void()> open;
    } cases[] = {
        {dir + "d.nc", [&] { doc.OnFileOpen(); }},
        {dir + "b.dxf", [&] { doc.OnOpenDxf(); }},
        {dir + "c.ai", [&] { doc.OnOpenPdfAi(); }},
        {dir + "e.cut", [&] { view().OnDropFiles(dir + "e.cut"); }},
    };
    for (const Case& c : cases) {
        // The drop hands over its path itself, while the other three commands ask for one, so only
        // they get an answer prepared for the file dialog.
        if (c.path.find(".cut") == std::string::npos) answer_file_dialog([](QFileDialog&) {}, c.path);
        c.open();
        qt_app().processEvents();
        EXPECT_EQ(items(files->m_list).front(), c.path);
        EXPECT_EQ(files->m_list->currentRow(), 0);
        // Opening a file selects its new row in the list. If that counted as a click, the file
        // would be opened a second time and this text would appear in the pane.
        EXPECT_EQ(pane1().find("history file"), std::string::npos) << pane1();
    }
    EXPECT_EQ(files->m_list->count(), 4);
}

// ---- log pages ----

TEST_F(SidePagesTest, LogPagesTakeStampedLinesFromEitherThreadUntilCleared) {
    // A line shown before the panel exists reaches the pane only.
    vorn::set_status_sink(nullptr);
    show_status("before the panel", 0);
    start_with_pages();
    show_status("stamped", 0);
    // A status line shown with 1 stays out of the general log, which is why only two entries are
    // expected there. The head line shown with 1 does enter the machine log, with a stamp.
    show_status("bare", 1);
    show_head_line(2, "head bare", 1);
    // The thread is joined before processEvents(), so whatever it queued for the window is already
    // waiting when the events are handled.
    std::thread([] { show_status("from the worker", 0); }).join();
    qt_app().processEvents();
    const auto g = items(glog->m_list);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NE(g[0].find("] from the worker"), std::string::npos);
    EXPECT_EQ(g[1].substr(0, 1), "[");
    // The stamp fills 10 characters including its brackets, so the text follows from index 10. In
    // the machine log "2 " stands in front, which moves it to 12.
    EXPECT_EQ(g[1].substr(10), " stamped");
    const auto m = items(mlog->m_list);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].substr(0, 3), "2 [");
    EXPECT_EQ(m[0].substr(12), " head bare");
    QTest::mouseClick(glog->m_clear, Qt::LeftButton);
    QTest::mouseClick(mlog->m_clear, Qt::LeftButton);
    EXPECT_EQ(glog->m_list->count(), 0);
    EXPECT_EQ(mlog->m_list->count(), 0);
}

TEST_F(SidePagesTest, MachineLogCaptionsFollowTheLanguage) {
    theEngine.m_language = 3;  // no "lang.ini": every key is its own caption
    start_with_pages();
    show_tab(8);
    EXPECT_EQ(mlog->m_absorb->text(), "absorb");
    theEngine.m_language = 1;
    // Changing the language alone leaves the captions as they are; showing the page again makes it
    // fetch them anew.
    frame().m_side_panel->ShowCurrentPage();
    EXPECT_EQ(mlog->m_absorb->text(), "吸风");
    EXPECT_EQ(mlog->m_conti->text(), "单页连版");
}

// "conti" runs the one-page-continue menu command, whichever handler that id has: here one
// that says so on the status line.
TEST_F(SidePagesTest, ContiRunsTheOnePageContinueCommand) {
    start_with_pages();
    frame().m_doc->bind_commands({{vorn::kOnePageContinueId, &CvornDoc::OnExeOperateList}});
    // Emptied so that the text looked for below can come only from this click.
    frame().m_panes[kPaneGeneral]->set_full_text("");
    QTest::mouseClick(mlog->m_conti, Qt::LeftButton);
    EXPECT_NE(pane1().find("] optimisation took "), std::string::npos) << pane1();
}

class MachinePagesTest : public SidePagesTest {
protected:
    void SetUp() override {
        SidePagesTest::SetUp();
        // The order matters: the local address is chosen and old links are closed before the
        // engine is pointed at the simulator's address, the same one that head1() listens on.
        vorn_test::use_test_local_address();
        theEngine.close_all_links();
        theEngine.m_port = 1234;
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(theEngine.m_machine_ip, ip);
        theEngine.m_beams = 0;
        // The print unit's link is one global object, so its state from an earlier test is reset
        // here.
        theMyEth().m_connected = 0;
        theMyEth().m_given_up = 0;
    }
    static MachineSim::Options head1() {
        MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        return o;
    }
};

TEST_F(MachinePagesTest, ButtonsSendTheirCommandsToHeadOne) {
    MachineSim sim(head1());
    ASSERT_TRUE(sim.ok());
    vorn_test::EthSim printer(vorn_test::test_ip(30), 5169);
    ASSERT_TRUE(printer.ok());
    theMyEth().m_ip = vorn_test::test_ip(30);
    start_with_pages();
    struct Case {
        QPushButton* button;
        const char* cmd;
        bool printer_linked;
        // A running total over all cases, because the simulator keeps every frame it has received:
        // pause brings it to 1 and cancel to 2. Repeat and absorb add none although the link is
        // up.
        size_t printer_frames;
    } cases[] = {
        {mlog->m_repeat, "cmd(1002)", true, 0},  {mlog->m_absorb, "cmd(1047)", true, 0},
        {mlog->m_pause, "cmd(1005)", false, 0},  {mlog->m_cancel, "cmd(1006)", false, 0},
        {mlog->m_pause, "cmd(1005)", true, 1},   {mlog->m_cancel, "cmd(1006)", true, 2},
    };
    for (const Case& c : cases) {
        if (c.printer_linked) {
            ASSERT_EQ(theMyEth().Connect(), 0);
        } else {
            theMyEth().Close();
        }
        // Counted before the click, so waiting for one more request ensures that back() is the
        // answer to this click and not to the previous case.
        const size_t before = sim.requests().size();
        const uint32_t t0 = vorn::ticks_ms();
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_TRUE(sim.wait_requests(before + 1, vorn_test::kLoopbackWaitMs)) << c.cmd;
        const vorn_test::SimRequest r = sim.requests().back();
        EXPECT_EQ(r.text, c.cmd);
        // One byte more than the nine characters of the text, the same length that is passed to
        // send_machine_cmd() for such a command elsewhere.
        EXPECT_EQ(r.bytes, 10u);
        size_t frames = 0;  // a link opened and closed again leaves an empty one
        for (const std::string& f : printer.frames()) frames += !f.empty();
        EXPECT_EQ(frames, c.printer_frames) << c.cmd;
        // The print unit's command came at least 10 ms after the cutter's.
        if (c.printer_frames) {
            EXPECT_GE(vorn::ticks_ms() - t0, 10u);
        }
    }
}

TEST_F(MachinePagesTest, CountersShowOnlyOnTheirMachineAndOnlyWhenTheQueryAnswers) {
    MachineSim sim(head1());
    ASSERT_TRUE(sim.ok());
    start_with_pages();
    show_tab(4);
    EXPECT_FALSE(custom->m_query->isVisible());
    EXPECT_FALSE(custom->m_clear_counter->isEnabled());
    theEngine.m_special_mode = 10075;
    // The page reads the special mode when it becomes active, so the new value shows only after
    // this call.
    custom->OnSetActive();
    qt_app().processEvents();
    ASSERT_TRUE(custom->m_query->isVisible());
    EXPECT_EQ(custom->m_query->text(), "query");

    // A query that fails shows only what the query itself says, and no counters.
    for (vorn_test::SimFault fault : {vorn_test::SimFault::no_reply, vorn_test::SimFault::malformed}) {
        // Cleared in each round, so the single message expected after the loop belongs to the last
        // fault, the malformed reply.
        msgs.shown.clear();
        sim.push_fault(fault);
        QTest::mouseClick(custom->m_query, Qt::LeftButton);
        for (const std::string& t : message_texts()) EXPECT_EQ(t.find("since power on"), std::string::npos) << t;
    }
    EXPECT_EQ(message_texts(), std::vector<std::string>{"the machine's status reply could not be read"});

    msgs.shown.clear();
    vorn_test::SimStatus st = sim.status(1);
    st.que[16] = {7, 70, 1, 2, 3, 4, 5, 6};
    sim.set_status(1, st);
    QTest::mouseClick(custom->m_query, Qt::LeftButton);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text,
              "since power on: 7,\ntotal: 70,\n\n1: 1, \n2: 2, \n3: 3,\n\n4: 4, \n5: 5, \n6: 6");
}

TEST_F(MachinePagesTest, ClearCounterSendsTheTruncatedStation) {
    MachineSim sim(head1());
    ASSERT_TRUE(sim.ok());
    theEngine.m_special_mode = 10075;
    start_with_pages();
    // 1.9 is sent as 2 but 1.5 as 1, so the conversion is neither a plain cut nor the usual
    // rounding. Text that is no number must be refused with a message box and send nothing.
    struct Case {
        const char* typed;
        const char* sent;  // nullptr: nothing
    } cases[] = {{"1.9", "cmd(1028,2)"}, {"1.5", "cmd(1028,1)"}, {"abc", nullptr}};
    for (const Case& c : cases) {
        const size_t before = sim.requests().size();
        bool driven = false;
        bool refused = false;
        when_shown<ParamForm>(&driven, [&](ParamForm& f) {
            f.value_edits[0]->setText(c.typed);
            // Armed before accept(), since a message box would block inside that call. For valid
            // input no box is open when the timer fires, the cast gives null and refused stays
            // false.
            QTimer::singleShot(0, [&refused] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    refused = true;
                    box->accept();
                }
            });
            f.accept();
            if (f.isVisible()) f.reject();  // refused: the operator gives up
        });
        QTest::mouseClick(custom->m_clear_counter, Qt::LeftButton);
        EXPECT_TRUE(driven);
        EXPECT_EQ(refused, c.sent == nullptr) << c.typed;
        if (c.sent) {
            ASSERT_TRUE(sim.wait_requests(before + 1, vorn_test::kLoopbackWaitMs)) << c.typed;
            EXPECT_EQ(sim.requests().back().text, c.sent);
        } else {
            // Proving that nothing was sent takes the full 300 ms of waiting.
            EXPECT_FALSE(sim.wait_requests(before + 1, 300)) << c.typed;
        }
    }
}

TEST_F(MachinePagesTest, ToUsbWithTheMachineWindowEndsTheProgramForARestart) {
    MachineSim sim(head1());
    ASSERT_TRUE(sim.ok());
    theEngine.m_port = 5001;
    theEngine.m_show_machine_window = 1;
    start_with_pages();
    // Establishes the link first, so that there is a connection on which the "init2" expected
    // below can arrive.
    ASSERT_EQ(theEngine.send_machine_cmd("cmd(1002)", 10, 0), 0);  // the persistent link is up
    theEngine.m_sock_connected = 1;
    QTest::mouseClick(custom->m_to_usb, Qt::LeftButton);
    EXPECT_EQ(theEngine.m_usb_send, 1);
    EXPECT_EQ(theEngine.m_show_machine_window, 0);
    EXPECT_EQ(frame().m_quit_posted, 1);
    EXPECT_EQ(frame().m_quit_code, 0);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text, "need reopen: the machine window is not shown, restart the program");
    ASSERT_TRUE(sim.wait_until([](const auto& rs) { return !rs.empty() && rs.back().text == "init2"; }, vorn_test::kLoopbackWaitMs));
    // The next start reads the setting without the machine window.
    theEngine.m_show_machine_window = 1;
    // Memory holds 1 just before this call, so the 0 found afterwards must have been read from the
    // saved settings.
    theEngine.load_params(0);
    EXPECT_EQ(theEngine.m_show_machine_window, 0);
}

// ---- custom page ----

TEST_F(SidePagesTest, SaveUsbWritesTheJobOnlyWhenToUsbIsTickedAndTheFileWritten) {
    start_with_pages();
    add_rect(0, 0, 20, 10);
    QTest::mouseClick(custom->m_save_usb, Qt::LeftButton);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text, "please check [to usb]!");

    QTest::mouseClick(custom->m_to_usb, Qt::LeftButton);  // machine window off: no restart
    ASSERT_EQ(theEngine.m_usb_send, 1);
    EXPECT_EQ(frame().m_quit_posted, 0);
    const std::string out = dir + "job.plt";
    answer_file_dialog([](QFileDialog&) {}, out);
    QTest::mouseClick(custom->m_save_usb, Qt::LeftButton);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(out, &bytes), vorn::ReadResult::ok);
    EXPECT_FALSE(bytes.empty());
    // The file must be the engine's job byte for byte, not merely something that is not empty.
    EXPECT_EQ(bytes, theEngine.m_usb_job);
    EXPECT_EQ(pane1().find("create usb plt: " + out) == std::string::npos, false) << pane1();

    // A folder where no file can be made, whoever runs the test.
    msgs.shown.clear();
    // The successful save above left its "create usb plt" line here, which would spoil the check
    // that the failed one writes none.
    frame().m_panes[kPaneGeneral]->set_full_text("");
    answer_file_dialog([](QFileDialog&) {}, "/proc/job.plt");
    QTest::mouseClick(custom->m_save_usb, Qt::LeftButton);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text, "save file failed: /proc/job.plt");
    EXPECT_EQ(pane1().find("create usb plt"), std::string::npos);
}

TEST_F(SidePagesTest, RowsRunOneOrAllCheckedAndReadReplacesTheFlow) {
    Cengine& e = theEngine;
    e.m_flows[0] = flow_table{};
    e.flow_add(4001, 1.5);
    e.flow_add(4003, 2.5);
    // Both start values differ from the rows' 1.5 and 2.5, so it shows which rows ran: 4001 sets
    // the first and 4003 the second.
    e.m_near_dist = 0.2;
    e.m_overcut_dist = -3.5;
    start_with_pages();
    custom->OnSetActive();
    ASSERT_EQ(custom->m_list->rowCount(), 2);
    EXPECT_EQ(custom->m_list->item(1, 2)->text(), "2.5");

    QTest::mouseClick(custom->m_exe_one, Qt::LeftButton);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text, "please click one row");

    // Unticking a row changes the flow in memory only.
    custom->m_list->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(e.m_flows[0].checked[1], 0);
    // Only row 0 is still ticked, so the first value becomes 1.5 while the second keeps its -3.5.
    QTest::mouseClick(custom->m_exe_all, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(e.m_near_dist, 1.5);
    EXPECT_DOUBLE_EQ(e.m_overcut_dist, -3.5);
    EXPECT_NE(pane1().find("] optimisation took "), std::string::npos) << pane1();
    EXPECT_EQ(pane1().substr(pane1().size() - 3), " ms");

    // "exe one" runs the selected row whatever its box says.
    custom->m_list->selectRow(1);
    QTest::mouseClick(custom->m_exe_one, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(e.m_overcut_dist, 2.5);

    answer_file_dialog([](QFileDialog&) {}, kData + "flows/golden_v101.opl");
    QTest::mouseClick(custom->m_read, Qt::LeftButton);
    // Taken from the engine after reading, so the table is checked against the flow actually
    // loaded and not against a fixed number.
    const int rows = e.m_flows[0].rows;
    EXPECT_EQ(custom->m_list->rowCount(), rows);

    const std::string bad = dir + "bad.opl";
    vorn::write_file_atomic(bad, "not a flow file");
    // A copy of the flow just read; the refused file must leave the row count and the whole code
    // array as they were.
    const flow_table kept = e.m_flows[0];
    msgs.shown.clear();
    answer_file_dialog([](QFileDialog&) {}, bad);
    QTest::mouseClick(custom->m_read, Qt::LeftButton);
    EXPECT_FALSE(msgs.shown.empty());
    EXPECT_EQ(e.m_flows[0].rows, kept.rows);
    EXPECT_EQ(std::memcmp(e.m_flows[0].code, kept.code, sizeof kept.code), 0);
}

TEST_F(SidePagesTest, ToUsbCaptionByLanguage) {
    struct Case {
        int language;
        const char* caption;
    } cases[] = {{3, "to usb"}, {2, "to USB"}, {0, "发到USB"}};
    start_with_pages();
    // No translation of the key: the start may have seeded the language file.
    fs::remove(theEngine.m_exe_dir + "lang.ini");
    for (const Case& c : cases) {
        // Language 3 falls back on the key itself, "to usb", which differs from the built-in
        // English "to USB" only in its capitals, hence the exact comparison.
        theEngine.m_language = c.language;
        custom->OnSetActive();
        EXPECT_EQ(custom->m_to_usb->text().toStdString(), c.caption) << c.language;
    }
}

TEST_F(SidePagesTest, ScreenshotsOfTheFourPages) {
    // Set before the start so that the custom page is pictured with its counter controls.
    theEngine.m_special_mode = 10075;
    start_with_pages();
    files->add_entry(dir + "a very long folder name/and a drawing.dxf");
    show_status("a status line", 0);
    show_head_line(1, "a head line", 0);
    qt_app().processEvents();
    QDir().mkpath("screenshots");
    for (int language : {0, 2}) {
        theEngine.m_language = language;
        // Every page is activated again after the language changes, so that none is pictured with
        // captions of the previous one.
        custom->OnSetActive();
        mlog->OnSetActive();
        files->OnSetActive();
        glog->OnSetActive();
        qt_app().processEvents();
        const char* tag = language ? "en" : "zh";
        // Each page as its tab shows it, at the panel's size.
        for (int tab : {4, 6, 7, 8}) {
            show_tab(tab);
            QWidget* page = frame().m_side_panel->page(tab);
            // Page name and language tag make the file names distinct, eight pictures in all. The
            // check covers only that each could be saved, not what it shows.
            EXPECT_TRUE(page->grab().save(QString("screenshots/side_%1_%2.png").arg(page->objectName(), tag)));
        }
    }
}

}  // namespace
