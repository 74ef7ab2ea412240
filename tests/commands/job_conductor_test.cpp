// The unattended job without a window: the start file's read, the automatic send to the
// loopback machine, the left-out report, the wait for the worker's USB result and the status
// a "/q" run ends with. The ticks come from the test; the USB wait runs on a held clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "command_fixture.h"
#include "app/command_line.h"
#include "commands/job_conductor.h"
#include "commands/vorn_doc.h"
#include "flows/after_open.h"
#include "machine/transfer_fixture.h"
#include "platform/held_clock.h"
#include "platform/operator.h"
#include "platform/work.h"

namespace {

class JobConductorTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_instance_mode = 2;
        e.m_auto_send = 1;
        e.m_exe_flow = 0;
        e.m_flows[0].rows = 0;
        e.m_usb_send = 0;
        e.m_add_file = 0;
        e.m_special_mode = kSpecialNone;
        e.m_one_page_mode = 0;
        e.m_monitor_plt = e.m_monitor_dxf = e.m_monitor_hpg = 0;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_usb_send_result = kUsbNoResult;
        e.m_usb_send_request = 0;
    }
    void TearDown() override {
        theEngine.m_usb_send = 0;
        theEngine.m_usb_send_result = kUsbNoResult;
        theEngine.m_usb_send_request = 0;
        CommandTest::TearDown();
    }
    JobConductor job{theEngine, &doc};
};

// One "/f" job ticked to its end: what the machine got, the status and the outcome the output
// line carried (which an unattended run also writes to standard error). A refused start file is
// not sent; an empty drawing is told apart from a failed send, each in one line naming why; a
// drawing partly outside the work area goes out in part.
TEST_F(JobConductorTest, StartFileJobEndsWithItsStatus) {
    struct Case {
        const char* name;
        int read;           // the start file reader's result
        int rects;          // 0 none, 1 inside the work area, 2 one inside and one beyond it
        bool machine;       // a machine answers
        bool quit;          // "/q"
        int quits, status;  // the run's end
        size_t sent;        // polylines the machine got
        bool done;          // the job counts as complete at the machine
        const char* outcome;  // the output line that ends the send, "" when nothing was sent
    };
    const Case cases[] = {
        {"sent", 0, 1, true, true, 1, kExitSent, 1, true, "send to net finish"},
        {"refused start file", 1, 1, true, true, 1, kExitUnreadable, 0, false, ""},
        {"nothing to send", 0, 0, true, true, 1, kExitUnreadable, 0, false, "send failed: the drawing is empty"},
        {"no machine", 0, 1, false, true, 1, kExitSendFailed, 0, false, "send failed: "},
        {"sent in part", 0, 2, true, true, 1, kExitSentInPart, 1, true, "sent in part, left out: "},
        {"sent in part without /q", 0, 2, true, false, 0, kExitSentInPart, 1, true, "sent in part, left out: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.m_language = 2;
        std::unique_ptr<vorn_test::MachineSim> sim;
        if (c.machine) {
            sim = std::make_unique<vorn_test::MachineSim>(heads(1));
            ASSERT_TRUE(sim->ok()) << sim->error();
        }
        if (c.rects >= 1) add_rect(10, 10, 50, 20);
        if (c.rects >= 2) add_rect(3000, 10, 3040, 20);
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        JobConductor j(e, &doc);
        j.start_file_read(c.read);
        int run_start_file = 1;
        const size_t lines_before = m_status.lines().size();
        EXPECT_TRUE(j.tick(run_start_file, c.quit));
        EXPECT_EQ(run_start_file, 0);
        EXPECT_EQ(o.quits, c.quits);
        if (c.quits) {
            EXPECT_EQ(o.quit_code, c.status);
        }
        EXPECT_EQ(j.m_job_status, c.status);
        EXPECT_EQ(j.m_job_done, c.done);
        if (sim) {
            EXPECT_EQ(sim->job(1).plines.size(), c.sent);
        }
        // One line tells how the send ended, and a failure no second one.
        std::vector<std::string> said;
        const auto lines = m_status.lines();
        for (size_t i = lines_before; i < lines.size(); ++i) said.push_back(lines[i].text);
        int failed = 0;
        for (const std::string& l : said) failed += l.find("send failed") != std::string::npos;
        if (*c.outcome) {
            EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                    [&](const std::string& l) { return l.find(c.outcome) != std::string::npos; }))
                << testing::PrintToString(said);
        }
        EXPECT_EQ(failed, std::string(c.outcome).rfind("send failed", 0) == 0 ? 1 : 0) << testing::PrintToString(said);
        vorn::set_operator(&op);
        e.close_all_links();
    }
}

// The start file reaches the job without a window: it names the job and the drawing, and only
// without "/f" do the after-open steps run at once ("/f" leaves them to the first tick, which
// would otherwise process the drawing twice). A file that cannot be read names nothing.
TEST_F(JobConductorTest, StartFileNamesTheJob) {
    const std::string dir = std::filesystem::temp_directory_path() / ("vorn_start_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string plt = dir + "/front.panel.plt";
    std::ofstream(plt) << "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;\n";
    std::vector<AfterOpenStepTime> steps;
    struct Case {
        const char* name;
        std::string path;
        bool f;           // "/f"
        int read;         // the reader's result (0 read)
        bool after_open;  // the after-open steps ran
    };
    const Case cases[] = {
        {"opened", plt, false, 0, true},
        {"opened for /f", plt, true, 0, false},
        {"missing", dir + "/none.plt", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.m_auto_optimize = 1;
        e.m_job_name.clear();
        StartSwitches sw;
        sw.m_run_start_file = c.f;
        JobConductor j(e, &doc);
        steps.clear();
        time_after_open_steps(&steps);
        j.open_start_file(c.path, &sw);
        time_after_open_steps(nullptr);
        EXPECT_EQ(j.m_start_read != 0, c.read != 0);
        EXPECT_EQ(e.m_start_path, c.path);
        EXPECT_EQ(e.m_start_title, c.read ? "none" : "front");
        EXPECT_EQ(e.m_job_name, c.read ? "" : "front.panel");
        EXPECT_EQ(j.m_job_status, c.read ? kExitUnreadable : kExitSent);
        EXPECT_EQ(!steps.empty(), c.after_open);
    }
    std::filesystem::remove_all(dir);
}

// Without "/f" a tick takes nothing; a "/q" run ends only in instance mode 2, and every tick
// after the first asks again (the quit takes effect when the event loop runs).
TEST_F(JobConductorTest, QuitOnlyInInstanceModeTwo) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        theEngine.m_instance_mode = mode;
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        JobConductor j(theEngine, &doc);
        int run_start_file = 0;
        EXPECT_TRUE(j.tick(run_start_file, true));
        EXPECT_TRUE(j.tick(run_start_file, true));
        EXPECT_EQ(o.quits, mode == 2 ? 2 : 0);
        if (mode == 2) {
            EXPECT_EQ(o.quit_code, kExitSent);
        }
        vorn::set_operator(&op);
    }
}

// Over USB the worker sends after the tick: the run waits for its result, from the cell or
// handed over by timer 3, until the bound passes; a stale result from before is not taken.
TEST_F(JobConductorTest, UsbRunWaitsForTheWorkersAnswer) {
    struct Case {
        const char* name;
        int result;      // what the worker reports; kUsbNoResult none
        bool timer3;     // timer 3 took it from the cell first
        int status;
        bool done;
    };
    const Case cases[] = {{"sent", kUsbSent, false, kExitSent, true},
                          {"failed", kUsbFailed, false, kExitSendFailed, false},
                          {"sent, taken by timer 3", kUsbSent, true, kExitSent, true},
                          {"failed, taken by timer 3", kUsbFailed, true, kExitSendFailed, false},
                          {"no answer within the bound", kUsbNoResult, false, kExitSendFailed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::HeldClock clock;
        Cengine& e = theEngine;
        e.new_document(nullptr);
        add_rect(10, 10, 50, 20);
        e.m_usb_send = 1;
        e.m_usb_send_result = 7;  // an earlier transfer's result
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        JobConductor j(e, &doc);
        j.m_usb_wait_limit = 1000;
        j.start_file_read(0);
        int run_start_file = 1;
        EXPECT_TRUE(j.tick(run_start_file, true));
        EXPECT_EQ(e.m_usb_send_request, 1);
        EXPECT_EQ(j.m_usb_wait, 1);
        EXPECT_EQ(o.quits, 0);
        clock.advance(999);
        EXPECT_TRUE(j.tick(run_start_file, true));
        EXPECT_EQ(o.quits, 0);
        // The worker takes the request and answers.
        e.m_usb_send_request = 0;
        e.m_usb_send_result = c.result;
        if (c.timer3) j.usb_result_taken(e.m_usb_send_result.exchange(kUsbNoResult));
        if (c.result == kUsbNoResult) clock.advance(1);
        EXPECT_TRUE(j.tick(run_start_file, true));
        EXPECT_EQ(o.quits, 1);
        EXPECT_EQ(o.quit_code, c.status);
        EXPECT_EQ(j.m_job_done, c.done);
        EXPECT_EQ(j.m_usb_wait, 0);
        vorn::set_operator(&op);
    }
}

// Only a run that ends with its tick (a "/q" run of instance mode 2 that awaits no USB answer)
// processes the drawing without an undo snapshot; in any other the operator's undo gives back
// the drawing as it was read, bit for bit.
TEST_F(JobConductorTest, ProcessingIsUndoableWhereTheRunGoesOn) {
    struct Case {
        const char* name;
        bool quit;
        int mode, usb;
        bool undo;  // the processing can be undone
    };
    const Case cases[] = {{"/q in mode 2", true, 2, 0, false},
                          {"without /q", false, 2, 0, true},
                          {"/q in mode 1", true, 1, 0, true},
                          {"/q over USB", true, 2, 1, true}};
    // A doubled corner and a point halfway along a side, which the processing takes out.
    const std::initializer_list<Cpt> corners = {{10, 10}, {30, 10}, {50, 10}, {50, 10.001}, {50, 20}, {10, 20}, {10, 10}};
    const std::vector<Cpt> read(corners);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.m_auto_del_near = e.m_smooth_del_mid = 1;
        e.m_near_dist = 0.1;
        e.m_instance_mode = c.mode;
        e.m_usb_send = c.usb;
        e.m_auto_send = c.usb;  // only a USB send, which no machine has to answer
        Cpiece p(make_pline(corners));
        e.add_piece(p);
        e.end_edit(1);
        vorn::ScriptedOperator o;
        vorn::set_operator(&o);
        JobConductor j(e, &doc);
        j.start_file_read(0);
        int run_start_file = 1;
        EXPECT_TRUE(j.tick(run_start_file, c.quit));
        ASSERT_EQ(e.m_pieces.size(), 1u);
        EXPECT_LT(e.m_pieces[0]->at(0).points.size(), read.size());
        EXPECT_EQ(e.undo_available(), c.undo ? 1 : 0);
        doc.OnEditUndo();
        const std::vector<Cpt>& now = e.m_pieces[0]->at(0).points;
        if (c.undo) {
            ASSERT_EQ(now.size(), read.size());
            for (size_t k = 0; k < read.size(); ++k) {
                EXPECT_EQ(std::bit_cast<uint64_t>(now[k].x), std::bit_cast<uint64_t>(read[k].x)) << k;
                EXPECT_EQ(std::bit_cast<uint64_t>(now[k].y), std::bit_cast<uint64_t>(read[k].y)) << k;
            }
        } else {
            EXPECT_LT(now.size(), read.size());
            for (const UndoSnapshot& slot : e.m_undo_pieces) EXPECT_TRUE(slot.empty());
        }
        EXPECT_EQ(e.m_undo_unseen, 0);
        vorn::set_operator(&op);
    }
}

// A stop ends the tick before anything is taken: the start file stays unprocessed and unsent,
// and the run is not ended from here (the event loop ends it with the stop's status).
TEST_F(JobConductorTest, StopTakesNothing) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 50, 20);
    job.start_file_read(0);
    int run_start_file = 1;
    vorn::request_stop(15);
    EXPECT_FALSE(job.tick(run_start_file, true));
    vorn::clear_stop();
    EXPECT_EQ(run_start_file, 1);
    EXPECT_EQ(op.quits, 0);
    EXPECT_EQ(sim.job(1).handshakes, 0);
}

// With the single-page continuous run on, the automatic send is the machine window's: the
// conductor hands it over and sends nothing itself.
TEST_F(JobConductorTest, SinglePageRunIsHandedToTheWindow) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 50, 20);
    theEngine.m_one_page_mode = 1;
    int handed = 0;
    job.one_page_continue = [&handed] { ++handed; };
    job.start_file_read(0);
    int run_start_file = 1;
    EXPECT_TRUE(job.tick(run_start_file, false));
    theEngine.m_one_page_mode = 0;
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(sim.job(1).handshakes, 0);
}

// What a send showed and what the machine heard, as comparable texts: the boxes, the output
// lines of the link without their time stamps, and the requests in arrival order.
struct SendTrace {
    std::vector<std::string> boxes, lines, heard;
    bool operator==(const SendTrace&) const = default;
};

std::ostream& operator<<(std::ostream& o, const SendTrace& t) {
    for (const auto* list : {&t.boxes, &t.lines, &t.heard}) {
        o << "[";
        for (const std::string& s : *list) o << " \"" << s << "\"";
        o << " ] ";
    }
    return o;
}

// The board is read, and the link comes up, while the drawing is processed, but the send shows
// and sends what it did when it read the board itself: a send through the conductor against the
// same send run directly, for a machine over TCP and UDP and for a refused connect, which ends
// the run as a failed send.
TEST_F(JobConductorTest, BoardReadAheadLeavesTheSendAsItWas) {
    struct Case {
        const char* name;
        int port;
        bool machine;
        int status;
    } cases[] = {
        {"tcp", 5001, true, kExitSent},
        {"udp", 1234, true, kExitSent},
        {"tcp refused", 5001, false, kExitSendFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        std::unique_ptr<vorn_test::MachineSim> sim;
        if (c.machine) {
            sim = std::make_unique<vorn_test::MachineSim>(heads(1));
            ASSERT_TRUE(sim->ok()) << sim->error();
        }
        auto run = [&](bool conducted) {
            e.new_document(nullptr);
            e.close_all_links();
            e.m_board_ip = 0;  // never read, as in a fresh process
            e.m_port = c.port;
            e.m_auto_del_near = 1;
            add_rect(10, 10, 50, 20);
            m_msgs.shown.clear();
            const size_t lines_before = m_status.lines().size();
            const size_t heard_before = sim ? sim->requests().size() : 0;
            vorn::ScriptedOperator o;
            vorn::set_operator(&o);
            if (conducted) {
                JobConductor j(e, &doc);
                j.start_file_read(0);
                int run_start_file = 1;
                EXPECT_TRUE(j.tick(run_start_file, true));
                EXPECT_EQ(j.m_job_status, c.status);
            } else {
                doc.OnSend();
                EXPECT_EQ(doc.m_send_result == 0, c.status == kExitSent);
            }
            vorn::set_operator(&op);
            e.close_all_links();
            SendTrace t;
            for (const auto& m : m_msgs.shown) t.boxes.push_back(m.text);
            const auto lines = m_status.lines();
            for (size_t i = lines_before; i < lines.size(); ++i) {
                const std::string& l = lines[i].text;
                if (l.find("greg") != std::string::npos || l.find("connect") != std::string::npos ||
                    l.find("sned") != std::string::npos)
                    t.lines.push_back(l.substr(l.find("] ") + 2));
            }
            if (sim) {
                const auto heard = sim->requests();
                // A packet by its index: the processing moves the drawing its points come from.
                for (size_t i = heard_before; i < heard.size(); ++i) {
                    const std::string& h = heard[i].text;
                    t.heard.push_back(h[0] == '[' ? h.substr(0, h.find(']') + 1) : h);
                }
            }
            return t;
        };
        const SendTrace direct = run(false), conducted = run(true);
        EXPECT_EQ(conducted, direct);
        EXPECT_FALSE(direct.lines.empty() && direct.boxes.empty()) << "the send showed nothing";
        if (sim) {
            ASSERT_GE(direct.heard.size(), 3u) << direct;
            EXPECT_EQ(direct.heard[0], "greg(121)");
        }
    }
    theEngine.m_auto_del_near = 0;
}

// While the drawing is held in its processing, the machine already sees the connection and the
// board's two queries; a stop then ends the tick with nothing sent and the early link closed.
TEST_F(JobConductorTest, LinkComesUpWhileTheDrawingIsProcessed) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_board_ip = 0;
    e.m_port = 5001;
    e.m_auto_del_near = 1;
    add_rect(10, 10, 50, 20);
    job.start_file_read(0);
    setenv("VORN_TEST_HOLD_AFTER_OPEN", "1", 1);
    std::atomic<bool> seen{false};
    std::thread watch([&] {
        seen = sim.wait_until(
            [](const std::vector<vorn_test::SimRequest>& r) {
                int greg = 0;
                for (const auto& q : r) greg += q.text == "greg(121)" || q.text == "greg(134)";
                return greg == 2;
            },
            60000);
        vorn::request_stop(15);
    });
    int run_start_file = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(job.tick(run_start_file, true));
    const std::string err = testing::internal::GetCapturedStderr();
    watch.join();
    vorn::clear_stop();
    unsetenv("VORN_TEST_HOLD_AFTER_OPEN");
    e.m_auto_del_near = 0;
    EXPECT_TRUE(seen.load()) << "the board was not read while the drawing was held";
    EXPECT_NE(err.find("held before step 1"), std::string::npos) << err;
    EXPECT_EQ(sim.accepted(), 1);
    EXPECT_EQ(sim.job(1).handshakes, 0);
    EXPECT_EQ(sim.job_messages(), 0);
    uint32_t ip = 0;
    e.head_address(0, &ip);
    EXPECT_LT(e.link_socket({ip, 5001}), 0) << "the link opened for a send that never came stays open";
    EXPECT_FALSE(status_saw("greg")) << "what the early read showed outlived it";
}

}  // namespace
