// Timer 1 tick by tick: the start file of "/f", the monitor folder, the automatic send to the
// loopback machine, the end of a "/q" run and its status, and the second device's keys.
#include <QApplication>

#include <fcntl.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <thread>

#include "commands/job_starts.h"
#include "commands/vorn_doc.h"
#include "machine/commands.h"
#include "machine/label_out.h"
#include "machine/label_steps.h"
#include "command_fixture.h"
#include "app/worker.h"
#include "machine/my_eth.h"
#include "machine/transfer_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/ticks.h"
#include "view/vorn_view.h"
#include "widgets_app.h"

namespace fs = std::filesystem;

namespace {

// A drawing dropped into the monitor folder by a writer done three seconds ago: the hot folder
// takes only files that stood still for 2 s.
void drop_settled(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(vorn::write_file_atomic(path, bytes));
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec t[2] = {{now.tv_sec - 3, now.tv_nsec}, {now.tv_sec - 3, now.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
}

// A 40 x 10 mm rectangle, HPGL at 40 units a millimetre.
constexpr const char* kWideTimer1 = "IN;SP1;PU0,0;PD1600,0,1600,400,0,400,0,0;";

class Timer1Test : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        widgets_app();
        Cengine& e = theEngine;
        e.m_instance_mode = 2;
        e.m_auto_send = 0;
        e.m_auto_optimize = 0;
        e.m_exe_flow = 0;
        e.m_flows[0].rows = 0;
        e.m_usb_send = 0;
        e.m_add_file = 0;
        e.m_add_monitored = 0;
        e.m_add_file_remain_workrect = 0;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_monitor_plt = 1;
        e.m_monitor_dxf = 0;
        e.m_monitor_hpg = 0;
        e.m_del_monitor = 0;
        e.m_print_type = 0;
        e.m_delete_after_send = 0;
        e.m_auto_save_after_send = 0;
        e.m_log_path = ".\\logfile";
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_close_to_axis = 0;
        e.m_one_page_mode = 0;
        e.m_sync_projector = 0;
        fs::remove_all(e.m_monitor_dir);
        fs::create_directories(e.m_old_dir);
        theMyEth().m_connected = 0;
        theMyEth().m_pending = 0;
    }
    void TearDown() override {
        view.reset();
        CommandTest::TearDown();
    }
    // The view as the application makes it, with these switches and start file.
    void start(int quit, int run, const std::string& file) {
        sw.m_quit_after_job = quit;
        sw.m_run_start_file = run;
        sw.m_start_file = file;
        view = std::make_unique<CvornView>(&doc);
        view->m_switches = &sw;
        view->OnInitialUpdate("vorn", file);
        view->m_timer1.stop();  // the ticks come from the test
        view->m_timer3.stop();
    }
    // A three-page job sent to one head that runs its pages, with continuous cutting on: the
    // view's ticks carry it on from here, the worker's pass (the calls returned) polling between.
    void start_conti_run(vorn_test::MachineSim& sim, bool track, WorkerCalls* calls) {
        sim.set_cutter_script(1, vorn_test::page_runner(2, 4));
        Cengine& e = theEngine;
        e.m_instance_mode = 1;
        e.m_close_to_axis = 1;
        e.m_paging_on = 1;
        e.m_one_page_send = 1;
        e.m_feedback = 1;
        e.m_run_display = track ? 1 : 0;
        e.m_page_len_setting = 0;
        e.reset_page_state();
        start(0, 0, "");
        for (int k = 0; k < 3; ++k) add_rect(10 + 2400.0 * k, 10, 1000 + 2400.0 * k, 100);
        ASSERT_EQ(doc.SendToMachine(0, 0), 0);
        e.m_wait_start[0] = 1;
        e.m_conti_cutting = 1;
        calls->poll_machines = [](int force) { return theEngine.poll_machines(force); };
        calls->sleep_ms = [](int) {};
    }
    static std::string job_file(const std::string& name, const std::string& bytes = kWideTimer1) {
        return home_file(name, bytes);
    }
    static void box(double* w, double* h) {
        theEngine.update_extents(1);
        *w = theEngine.m_ext_max_x - theEngine.m_ext_min_x;
        *h = theEngine.m_ext_max_y - theEngine.m_ext_min_y;
    }

    StartSwitches sw;
    std::unique_ptr<CvornView> view;
};

// "/f job.plt /q" in instance mode 2 with automatic sending: processed once, sent and ended in
// the first tick, status 0. With "auto optimize" on, the main flow (a quarter turn) runs once.
TEST_F(Timer1Test, StartFileProcessedOnceSentAndQuitInOneTick) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_auto_send = 1;
    e.m_auto_optimize = 1;
    e.m_exe_flow = 1;
    e.m_flows[0].rows = 1;
    e.m_flows[0].code[0] = 1038;
    e.m_flows[0].checked[0] = 1;
    start(1, 1, job_file("job.plt"));
    double w = 0, h = 0;
    box(&w, &h);
    EXPECT_NEAR(w, 40, 1e-6);  // not yet turned: the tick processes it
    view->OnTimer1();
    EXPECT_EQ(op.quits, 1);
    EXPECT_EQ(op.quit_code, 0);
    EXPECT_EQ(sw.m_run_start_file, 0);
    box(&w, &h);
    EXPECT_NEAR(w, 10, 1e-6);
    EXPECT_NEAR(h, 40, 1e-6);
    EXPECT_EQ(sim.job(1).plines.size(), 1u);
}

// A "/f" job is processed, sent and ended as soon as the event loop runs, before timer 1's
// first 300 ms tick (the test's timer never ticks); the next tick finds nothing left to do.
TEST_F(Timer1Test, StartFileSentWithoutWaitingForTheFirstTick) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_auto_send = 1;
    start(1, 1, job_file("job.plt"));
    EXPECT_EQ(op.quits, 0);
    const uint32_t t0 = vorn::ticks_ms();
    while (op.quits == 0 && !vorn::ticks_passed(t0, 120000)) QApplication::processEvents();
    EXPECT_EQ(op.quits, 1);
    EXPECT_EQ(op.quit_code, 0);
    EXPECT_EQ(sim.job(1).plines.size(), 1u);
    view->OnTimer1();
    EXPECT_EQ(sim.job(1).handshakes, 1);
}

// Without "/f" nothing runs before the first tick: a file in the monitor folder waits for it.
TEST_F(Timer1Test, HotFilesWaitForTheTickWithoutStartFile) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_auto_send = 1;
    start(0, 0, "");
    view->OnTimer1();  // the baseline
    drop_settled(e.m_monitor_dir + "a.plt", kWideTimer1);
    for (int k = 0; k < 20; ++k) QApplication::processEvents();
    EXPECT_EQ(sim.job(1).handshakes, 0);
    EXPECT_TRUE(fs::exists(e.m_monitor_dir + "a.plt"));
    view->OnTimer1();
    EXPECT_EQ(sim.job(1).handshakes, 1);
    EXPECT_EQ(op.quits, 0);
}

// Without "/f" the initial update reads the start file and gives it the after-open choice
// itself; the ticks then leave it alone.
TEST_F(Timer1Test, StartFileWithoutRunSwitchIsProcessedByTheInitialUpdate) {
    Cengine& e = theEngine;
    e.m_auto_optimize = 1;
    e.m_exe_flow = 1;
    e.m_flows[0].rows = 1;
    e.m_flows[0].code[0] = 1038;
    e.m_flows[0].checked[0] = 1;
    start(0, 0, job_file("job.plt"));
    double w = 0, h = 0;
    box(&w, &h);
    EXPECT_NEAR(w, 10, 1e-6);
    EXPECT_EQ(view->m_job.m_start_read, 0);
    view->OnTimer1();
    box(&w, &h);
    EXPECT_NEAR(w, 10, 1e-6);
    EXPECT_NE(doc.m_shell_text.find("job.plt"), std::string::npos);
}

TEST_F(Timer1Test, QuitOnlyInInstanceModeTwo) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        theEngine.m_instance_mode = mode;
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        start(1, 0, "");
        view->OnTimer1();
        view->OnTimer1();
        EXPECT_EQ(o.quits, mode == 2 ? 2 : 0);
        if (mode == 2) {
            EXPECT_EQ(o.quit_code, 0);
        }
        view.reset();
        vorn::set_operator(&op);
    }
}

// A plain file with "/q" but without "/f": opened, neither processed nor sent, and the run ends.
TEST_F(Timer1Test, PlainFileWithQuitIsOpenedNotSent) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_auto_send = 1;
    start(1, 0, job_file("plain.plt"));
    EXPECT_EQ(theEngine.piece_count(), 1);
    view->OnTimer1();
    EXPECT_EQ(op.quits, 1);
    EXPECT_EQ(sim.job(1).handshakes, 0);
}

// The exit status of a "/q" run: the start file unreadable, the send refused or no machine.
TEST_F(Timer1Test, FailedJobEndsWithNonZeroStatus) {
    struct Case {
        const char* name;
        bool sim;
        vorn_test::JobFault fault;
        std::string bytes;
        const char* ext;
        int status;
    };
    const Case cases[] = {
        {"sent", true, vorn_test::JobFault::none, kWideTimer1, "plt", 0},
        {"handshake refused", true, vorn_test::JobFault::bad_handshake, kWideTimer1, "plt", 1},
        {"link dropped", true, vorn_test::JobFault::tcp_close, kWideTimer1, "plt", 1},
        {"no machine", false, vorn_test::JobFault::none, kWideTimer1, "plt", 1},
        // A drawing that could not be read, or held nothing to send, is told apart from a
        // send that failed.
        {"no reader for the file", true, vorn_test::JobFault::none, kWideTimer1, "xyz", 3},
        {"nothing to send", true, vorn_test::JobFault::none, "IN;SP1;", "plt", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<vorn_test::MachineSim> sim;
        if (c.sim) {
            sim = std::make_unique<vorn_test::MachineSim>(heads(1));
            ASSERT_TRUE(sim->ok()) << sim->error();
            // The link stays down for every try of the transfer.
            if (c.fault != vorn_test::JobFault::none)
                for (int k = 0; k < 40; ++k) sim->set_job_fault(k, c.fault);
        }
        theEngine.new_document(nullptr);
        theEngine.m_auto_send = 1;
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        start(1, 1, job_file(std::string("job.") + c.ext, c.bytes));
        view->OnTimer1();
        EXPECT_EQ(o.quits, 1);
        EXPECT_EQ(o.quit_code, c.status);
        view.reset();
        vorn::set_operator(&op);
        theEngine.close_all_links();
    }
}

// A start file that is refused (a value that is no number, a cut file) or holds nothing is no
// job: nothing reaches the machine, the run ends with the unreadable status, and no open line
// is printed.
TEST_F(Timer1Test, RefusedOrEmptyStartFileSendsNothing) {
    const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n40\n21\n0\n";
    const std::pair<const char*, std::string> cases[] = {
        {"bad number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnan\n20\n0\n11\n40\n21\n0\n0\nENDSEC\n0\nEOF\n"},
        {"cut short", "0\nSECTION\n2\nENTITIES\n" + line + line},
        {"nothing in it", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        vorn_test::MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        theEngine.new_document(nullptr);
        theEngine.m_auto_send = 1;
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        start(1, 1, job_file("job.dxf", bytes));
        EXPECT_NE(view->m_job.m_start_read, 0);
        EXPECT_EQ(doc.m_shell_text, "");
        view->OnTimer1();
        EXPECT_EQ(o.quits, 1);
        EXPECT_EQ(o.quit_code, kExitUnreadable);
        EXPECT_EQ(sim.job(1).plines.size(), 0u);
        view.reset();
        vorn::set_operator(&op);
        theEngine.close_all_links();
    }
}

// Over USB the worker sends after the tick: the run waits for its result, within the bound.
// Timer 3, which reports the result and clears it every 60 ms, does not hide it from the run.
TEST_F(Timer1Test, UsbRunEndsOnceTheWorkerAnswered) {
    struct Case {
        const char* name;
        int result;  // what the worker reports; 0 none
        int status;
        bool timer3;  // timer 3 ticks between the report and timer 1
    };
    const Case cases[] = {{"sent", 1, 0, false},
                          {"failed", -1, 1, false},
                          {"no answer", 0, 1, false},
                          {"sent, reported by timer 3", 1, 0, true},
                          {"failed, reported by timer 3", -1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_auto_send = 1;
        theEngine.m_usb_send = 1;
        theEngine.m_usb_send_result = 7;  // a stale result is not taken for this job
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        start(1, 1, job_file("job.plt"));
        view->m_job.m_usb_wait_limit = 200;
        view->OnTimer1();
        EXPECT_EQ(o.quits, 0);
        EXPECT_EQ(theEngine.m_usb_send_request, 1);
        view->OnTimer1();
        EXPECT_EQ(o.quits, 0);
        // The worker takes the request and reports.
        theEngine.m_usb_send_request = 0;
        if (c.result) theEngine.m_usb_send_result = c.result;
        else vorn::sleep_ms(250);
        if (c.timer3) {
            view->OnTimer3();
            EXPECT_EQ(theEngine.m_usb_send_result, 0);
        }
        view->OnTimer1();
        EXPECT_EQ(o.quits, 1);
        EXPECT_EQ(o.quit_code, c.status);
        view.reset();
        vorn::set_operator(&op);
        theEngine.m_usb_send = 0;
    }
}

// Two files arriving within one tick: one read, one automatic send for the tick.
TEST_F(Timer1Test, HotFilesProcessedAndSentOncePerTick) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_auto_send = 1;
    start(0, 0, "");
    drop_settled(e.m_monitor_dir + "base.plt", kWideTimer1);
    view->OnTimer1();  // the baseline
    ASSERT_TRUE(fs::remove(e.m_monitor_dir + "base.plt"));
    drop_settled(e.m_monitor_dir + "a.plt", kWideTimer1);
    drop_settled(e.m_monitor_dir + "b.plt", kWideTimer1);
    view->OnTimer1();
    EXPECT_EQ(sim.job(1).handshakes, 1);
    EXPECT_EQ(sim.job(1).plines.size(), 1u);
    EXPECT_TRUE(fs::exists(e.m_old_dir + "b.plt"));
    EXPECT_EQ(op.quits, 0);
}

// The append switch on, "add monitor" off: after a monitored file the switch is off, so the
// next one replaces the drawing; with "add monitor" on files keep being added.
TEST_F(Timer1Test, AppendSwitchOffForMonitoredFilesUnlessAddMonitor) {
    for (int add_monitored : {0, 1}) {
        SCOPED_TRACE(add_monitored);
        Cengine& e = theEngine;
        e.new_document(nullptr);
        fs::remove_all(e.m_monitor_dir);
        fs::create_directories(e.m_old_dir);
        CvornDoc d;
        view = std::make_unique<CvornView>(&d);
        view->m_switches = &sw;
        drop_settled(e.m_monitor_dir + "base.plt", kWideTimer1);
        view->OnTimer1();
        ASSERT_TRUE(fs::remove(e.m_monitor_dir + "base.plt"));
        drop_settled(e.m_monitor_dir + "a.plt", kWideTimer1);
        ASSERT_EQ(d.ReadMonitorFolders(0), 1);  // a drawing is there before the tick
        e.m_add_file = 1;
        e.m_add_monitored = add_monitored;
        drop_settled(e.m_monitor_dir + "b.plt", kWideTimer1);
        view->OnTimer1();
        EXPECT_EQ(e.m_add_file, add_monitored);
        drop_settled(e.m_monitor_dir + "c.plt", kWideTimer1);
        view->OnTimer1();
        EXPECT_EQ(e.m_add_file, add_monitored);
        EXPECT_EQ(e.piece_count(), add_monitored ? 3 : 1);
        view.reset();
    }
}

// A start file two pages long, sent automatically with two beams and paging on: the machine
// gets the first page's rectangle alone, ended as a job of its own (not as a page of a run
// whose next page it would ask for), and is told it is page 0 of 2.
TEST_F(Timer1Test, TwoBeamsWithPagingSendOnePageAtATime) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_auto_send = 1;
    e.m_paging_on = 1;
    e.m_beams = 2;
    e.m_one_page_send = 0;
    e.m_page_len_setting = 0;
    e.m_close_to_axis = 1;
    e.reset_page_state();
    // 40 x 10 mm at the start and at 3 m, past the 2.4 m work area's first page.
    start(1, 1, job_file("pages.plt", "IN;SP1;PU400,400;PD2000,400,2000,800,400,800,400,400;"
                                      "PU120400,400;PD122000,400,122000,800,120400,800,120400,400;"));
    view->OnTimer1();
    const auto job = sim.job(1);
    ASSERT_EQ(job.handshakes, 1);
    ASSERT_EQ(job.plines.size(), 1u);
    for (const auto& p : job.plines[0].pts) EXPECT_LT(p.x, 100) << p.x;
    ASSERT_EQ(job.trailers.size(), 1u);
    EXPECT_EQ(job.trailers[0].rfind("end", 0), 0u) << job.trailers[0];
    int told = 0;
    for (const auto& r : sim.requests()) told += r.text == machine_cmd_ints(kCmdTransfer, {0, 2});
    EXPECT_EQ(told, 1);
    e.m_paging_on = 0;
    e.m_beams = 0;
}

// A panel key of the cutter is relayed to the second device when it shares the motion.
TEST_F(Timer1Test, PanelKeyRelayedOnlyWithPrintTypeZero) {
    CMyEth& eth = theMyEth();
    const uint32_t ip = eth.m_ip;
    const int ms = eth.m_connect_ms;
    eth.m_ip = vorn_test::test_ip(200);  // nothing listens there
    eth.m_connect_ms = 50;
    for (int print_type : {0, 1}) {
        SCOPED_TRACE(print_type);
        theEngine.m_print_type = print_type;
        start(0, 0, "");
        eth.m_connected = 1;
        eth.m_given_up = 0;
        eth.m_pending = 1005;
        eth.m_x = 50;
        view->OnTimer1();
        EXPECT_EQ(eth.m_pending, print_type == 0 ? 0 : 1005);
        EXPECT_EQ(view->m_eth_pos[0], print_type == 0 ? 50 : 0);
        view.reset();
    }
    eth.m_connected = 0;
    eth.m_pending = 0;
    eth.m_x = 0;
    eth.m_ip = ip;
    eth.m_connect_ms = ms;
    theEngine.m_print_type = 0;
}

}  // namespace

// A line or box shown inside a tick lets the event loop run, and timer 1 with it: while a
// failed send is reported, the nested tick takes no hot-folder file (it would replace the
// drawing whose failure is being logged); the next tick takes what arrived meanwhile.
TEST_F(Timer1Test, NestedTickTakesNothing) {
    struct Reentering : vorn::StatusSink {
        CvornView* view = nullptr;
        std::string monitor;
        bool nested = false, taken_inside = true;
        void set_pane(int, const std::string&) override {}
        void insert_line(int, const std::string& text) override {
            if (nested || text.find("send failed") == std::string::npos) return;
            nested = true;
            drop_settled(monitor + "late.plt", kWideTimer1);
            view->OnTimer1();
            taken_inside = !fs::exists(monitor + "late.plt");
        }
    } sink;
    Cengine& e = theEngine;
    e.m_del_monitor = 1;  // every file of the folder is taken, then moved away
    e.m_auto_send = 1;    // to no machine: the send fails
    e.m_language = 2;
    start(0, 0, "");
    sink.view = view.get();
    sink.monitor = e.m_monitor_dir;
    vorn::set_status_sink(&sink);
    drop_settled(e.m_monitor_dir + "a.plt", kWideTimer1);
    view->OnTimer1();
    vorn::set_status_sink(&status);
    ASSERT_TRUE(sink.nested);
    EXPECT_FALSE(sink.taken_inside);
    view->OnTimer1();
    EXPECT_FALSE(fs::exists(e.m_monitor_dir + "late.plt"));
}

// Continuous cutting from the view's own ticks: timer 1 starts the head on 8, accepts its
// finished page and sends the next; timer 3 leaves a single head alone. The worker's pass
// polls the machine between the ticks.
TEST_F(Timer1Test, ContinuousCuttingFromTheTicks) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    WorkerCalls calls;
    start_conti_run(sim, false, &calls);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 40 && e.m_now_page < 1; ++i) {
        machine_poll_pass(e, calls);
        view->OnTimer1();
        view->OnTimer3();
    }
    EXPECT_EQ(e.m_now_page, 1);
    EXPECT_TRUE(e.m_conti_cutting);
    EXPECT_EQ(sim.completed_jobs(1).size(), 2u);
    EXPECT_EQ(e.m_wait_start[0].load(), 1);
    EXPECT_EQ(view->m_fbk_shown[0], 4);
    // A machine exchange in progress holds the run.
    e.m_link_busy = 1;
    for (int i = 0; i < 3; ++i) {
        machine_poll_pass(e, calls);
        view->OnTimer1();
    }
    e.m_link_busy = 0;
    EXPECT_EQ(view->m_start_wait[0], 0);
}

// A page end the head supervision showed before continuous cutting looked (the poll wrote the
// code between the two reads of one tick) still ends the page: the next page goes out.
TEST_F(Timer1Test, PageEndShownFirstByTheSupervisionStillSwitchesThePage) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    WorkerCalls calls;
    start_conti_run(sim, false, &calls);
    ASSERT_FALSE(HasFatalFailure());
    auto code = [&e] {
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        return e.m_head_status[0].feedback();
    };
    // Page 1 started, and the run has seen it run.
    for (int i = 0; i < 40 && view->m_fbk_shown[0] != 3; ++i) {
        machine_poll_pass(e, calls);
        view->OnTimer1();
    }
    ASSERT_EQ(view->m_fbk_shown[0], 3);
    // It ends between two ticks, and the supervision shows the end first.
    for (int i = 0; i < 40 && code() != 4; ++i) machine_poll_pass(e, calls);
    ASSERT_EQ(code(), 4);
    view->supervise();
    ASSERT_EQ(view->m_fbk_shown[0], 4);
    view->OnTimer1();
    EXPECT_EQ(e.m_now_page, 1);
    EXPECT_TRUE(e.m_conti_cutting);
    EXPECT_EQ(sim.completed_jobs(1).size(), 2u);
}

// With the machining track on as well, a finished page is advanced once: by continuous
// cutting's page switch, not again by the track's step on the same tick (which would skip a
// page and stop the run on the page mismatch).
TEST_F(Timer1Test, ContinuousCuttingWithTheTrackAdvancesOncePerFinish) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    WorkerCalls calls;
    start_conti_run(sim, true, &calls);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> pages{e.m_now_page};
    for (int i = 0; i < 200 && e.m_conti_cutting && e.m_now_page < 2; ++i) {
        machine_poll_pass(e, calls);
        view->OnTimer1();
        view->OnTimer3();
        if (e.m_now_page != pages.back()) pages.push_back(e.m_now_page);
    }
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(e.m_conti_cutting);
    EXPECT_EQ(sim.completed_jobs(1).size(), 3u);
}

// On a label machine a hot-folder file is labelled and cut: the automatic send is the label
// and cut start, and timer 3 walks the head through the label to the cut start.
TEST_F(Timer1Test, HotFileOnALabelMachineIsLabelledAndCut) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::SimStatus st;
    st.values[4] = 1;
    st.values[23] = 3;
    sim.set_status(1, st);
    sim.set_label_script(1, vorn_test::SimLabelScript{true, 40});
    vorn_test::LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    const uint32_t ip = vorn_test::test_ip(30);
    for (int k = 0; k < 4; ++k) e.m_label_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
    e.m_special_mode = 18;
    e.m_auto_send = 1;
    e.m_label_type = 1;
    e.m_label_link = 0;
    e.m_label_check_status = 0;
    e.m_label_paper_out = 0;
    e.m_label_behind = 0;
    e.m_label_skip_pen = 5;
    e.m_size_decimals = 0;
    g_label_step_timing = LabelStepTiming{80, 30, 2000};
    g_job_start_timing.label_feedback_ms = 150;
    start(0, 0, "");
    view->OnTimer1();
    drop_settled(e.m_monitor_dir + "a.plt", kWideTimer1);
    view->OnTimer1();
    EXPECT_EQ(sim.job(1).handshakes, 1);
    ASSERT_EQ(e.m_label_busy, 1);
    EXPECT_EQ(e.m_label_mode, 1);
    const uint32_t t0 = vorn::ticks_ms();
    while (e.m_label_busy && !vorn::ticks_passed(t0, 120000)) {
        e.poll_machines(1);
        view->OnTimer3();
        vorn::sleep_ms(10);
    }
    EXPECT_EQ(e.m_label_busy, 0);
    std::vector<std::string> cmds;
    for (const auto& r : sim.requests())
        if (r.text.rfind("cmd(", 0) == 0 && (cmds.empty() || cmds.back() != r.text)) cmds.push_back(r.text);
    EXPECT_EQ(cmds, (std::vector<std::string>{"cmd(1086,1,2000,500)", "cmd(1086,2,2000,500)", "cmd(1002)"}));
    EXPECT_EQ(printer.frames(), std::vector<std::string>{label_text_frame("40*10", 0, false)});
    g_label_step_timing = LabelStepTiming{};
    g_job_start_timing = JobStartTiming{};
}
