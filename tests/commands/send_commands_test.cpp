// The send and head commands against the loopback machine: the send command end to end with
// the machine choice, the file-name string, the run display and the delete question; the
// selection sent to one head; the whole drawing to the nearer head; the selection sent close
// to the axes; the USB road and the two switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/job_starts.h"
#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "machine/transfer_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "switch_cases.h"

using vorn_test::MachineSim;

namespace {

class SendCommandsTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_close_to_axis = 0;
        e.m_first_page = 1;
        e.m_auto_save_after_send = 0;
        e.m_log_path = ".\\logfile";
        e.m_file_path.clear();
        e.m_page_len_setting = 0;
        e.m_adjust_last_page = 0;
        e.m_page_notices = 0;
        e.m_special_mode = 0;
        e.m_sync_projector = 0;
        e.m_usb_send = 0;
        e.m_usb_send_request = 0;
        e.m_send_to_several = 0;
        e.m_several_pick_from_list = 0;
        e.m_several_choice = 0;
        e.m_send_name_mode = 0;
        e.m_delete_after_send = 0;
        e.m_run_display = 0;
        e.m_paging_mode = 0;
        e.m_head_distance = 400;
        e.m_head_distance_y = 300;
        e.m_beam2_mode = 0;
        e.m_beam_split = 0.0;
        e.reset_page_state();
    }
    static int selected_count() { return theEngine.count_selected_plines(0); }
    // The texts the machine received, each cut at its first eight characters.
    static std::vector<std::string> texts(const MachineSim& sim) {
        std::vector<std::string> out;
        for (const auto& r : sim.requests()) out.push_back(r.text.substr(0, 8));
        return out;
    }
    // Index of the first received text that starts with prefix, or -1.
    static int first_of(const MachineSim& sim, const std::string& prefix) {
        auto reqs = sim.requests();
        for (size_t i = 0; i < reqs.size(); ++i)
            if (reqs[i].text.rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    // Answers the one-value prompt with v (cancels when cancel is set).
    void type_value(double v, bool cancel = false) {
        op.prompts.push_back([v, cancel](vorn::ParamDialog& d) {
            d.values[0] = v;
            return cancel ? 0 : 1;
        });
    }

};

TEST_F(SendCommandsTest, SendCommandDeliversTheDrawing) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    add_rect(200, 10, 300, 60, 2);
    EXPECT_TRUE(doc.HasCommand(32808));
    doc.OnCommand(32808);
    EXPECT_EQ(sim.job(1).plines.size(), 2u);
    EXPECT_EQ(sim.job(1).trailers, std::vector<std::string>{"end"});
    EXPECT_TRUE(op.asked.empty());  // one machine: no choice asked
    EXPECT_GE(op.redraws, 1);
    EXPECT_GE(op.focus, 1);
}

// A drawing larger than the work area: the box before the send says in English what the
// Chinese says, and after the send the status line counts what was left out and why, in the
// words of an unattended run; a whole send says nothing of the kind.
TEST_F(SendCommandsTest, SendCountsWhatTheWorkAreaLeftOut) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        int language;
        double far_y;
        const char* box;   // "" none
        const char* line;  // "" none
    } cases[] = {
        {2, 1600, "out of range Y+: the part outside will not be sent",
         "sent in part, left out: 1 polyline (5 points) outside the work area"},
        {0, 1600, "有图形超出范围 Y+,超出部分不会发送", "部分发送, 未发送: 工作区外 1 条线 (5 个点)"},
        {2, 1400, "", ""},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        e.new_document(nullptr);
        e.m_language = c.language;
        add_rect(10, 10, 110, 60);
        add_rect(200, c.far_y - 50, 300, c.far_y, 2);
        m_msgs.shown.clear();
        const size_t lines_before = m_status.lines().size();
        doc.OnCommand(32808);
        EXPECT_EQ(m_msgs.saw(c.box), *c.box != 0);
        std::string said;
        const auto lines = m_status.lines();
        for (size_t k = lines_before; k < lines.size(); ++k)
            if (lines[k].text.find(e.m_language > 1 ? "sent in part" : "部分发送") != std::string::npos) said = lines[k].text;
        if (*c.line) EXPECT_NE(said.find(c.line), std::string::npos) << said;
        else EXPECT_EQ(said, "");
        for (const auto& m : m_msgs.shown) EXPECT_EQ(m.text.find("cmd("), std::string::npos) << m.text;
    }
    e.m_language = 2;
}

// Sending to several machines with the typed last octet: the job goes to that machine and
// the octet stays for the next send; an octet that is no machine's address sends nothing.
TEST_F(SendCommandsTest, TypedMachineOctet) {
    Cengine& e = theEngine;
    const int home = e.m_machine_ip[3];
    MachineSim sim(heads(1, 57));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    e.m_send_to_several = 1;

    type_value(57.9);
    doc.OnCommand(32808);
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].values[0], home);
    EXPECT_EQ(op.asked[0].value_captions[0], vorn::c_format("cutter IP: 192.168.%d.", e.m_machine_ip[2]));
    EXPECT_EQ(op.run_index_resets, 1);
    EXPECT_EQ(e.m_machine_ip[3], 57);
    EXPECT_EQ(sim.job(1).plines.size(), 1u);

    struct Case {
        double typed;
        bool cancel;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {58, true, nullptr},
        {0, false, "machine IP error: %d.%d.%d.0+0"},
        {-1, false, "machine IP error: %d.%d.%d.-1+0"},
        {255, false, "machine IP error: %d.%d.%d.255+0"},
        {300, false, "machine IP error: %d.%d.%d.300+0"},
    };
    const int sent = sim.job_messages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_msgs.shown.clear();
        type_value(c.typed, c.cancel);
        doc.OnCommand(32808);
        EXPECT_EQ(e.m_machine_ip[3], 57);
        EXPECT_EQ(sim.job_messages(), sent);
        if (c.message) {
            EXPECT_TRUE(m_msgs.saw(vorn::c_format(c.message, e.m_machine_ip[0], e.m_machine_ip[1], e.m_machine_ip[2])));
        } else {
            EXPECT_TRUE(m_msgs.shown.empty());
        }
    }
}

TEST_F(SendCommandsTest, MachineChosenFromTheList) {
    Cengine& e = theEngine;
    MachineSim sim(heads(1, 62));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    e.m_send_to_several = 1;
    e.m_several_pick_from_list = 1;
    e.m_several_first_ip = 60;
    e.m_several_count = 4;
    e.m_several_choice = 1;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.choice = 2;
        return 1;
    });
    doc.OnCommand(32808);
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].choice, 1);  // the last choice preselected
    EXPECT_EQ(op.asked[0].choices,
              (std::vector<std::string>{"machine 1", "machine 2", "machine 3", "machine 4"}));
    EXPECT_EQ(e.m_several_choice, 2);
    EXPECT_EQ(e.m_machine_ip[3], 62);
    EXPECT_EQ(sim.job(1).plines.size(), 1u);

    // A first octet past the end makes the choice no address: nothing moves, nothing is sent.
    e.m_several_first_ip = 252;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.choice = 3;
        return 1;
    });
    const int sent = sim.job_messages();
    doc.OnCommand(32808);
    EXPECT_EQ(e.m_machine_ip[3], 62);
    EXPECT_EQ(sim.job_messages(), sent);
}

// The file-name string goes to head 1 before the job; a mode changed in its dialog shows the
// dialog again, at most four times in all.
TEST_F(SendCommandsTest, FileNameStringBeforeTheJob) {
    Cengine& e = theEngine;
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    e.m_job_name = "job";
    e.m_send_name = "named";
    e.m_send_name_mode = 2;
    op.send_names.push_back([](vorn::SendNameDialog&) { return 1; });
    doc.OnCommand(32808);
    ASSERT_EQ(op.send_names_shown.size(), 1u);
    const int name = first_of(sim, "set001");
    ASSERT_GE(name, 0);
    EXPECT_EQ(sim.requests()[static_cast<size_t>(name)].text, "set001job");
    EXPECT_LT(name, first_of(sim, "hpgl")) << testing::PrintToString(texts(sim));
    EXPECT_EQ(sim.job(1).plines.size(), 1u);

    // Changed to mode 1 in the dialog: shown again with the set name, then left as it is.
    op.send_names_shown.clear();
    op.send_names.push_back([](vorn::SendNameDialog& d) {
        d.mode = 1;
        d.mode_changed(d);
        return 1;
    });
    op.send_names.push_back([](vorn::SendNameDialog&) { return 1; });
    doc.OnCommand(32808);
    ASSERT_EQ(op.send_names_shown.size(), 2u);
    EXPECT_EQ(op.send_names_shown[1].mode, 1);
    EXPECT_EQ(op.send_names_shown[1].text, "named");

    // A mode flipped at every showing stops after the fourth.
    op.send_names_shown.clear();
    op.send_names.clear();
    for (int k = 0; k < 6; ++k)
        op.send_names.push_back([](vorn::SendNameDialog& d) {
            d.mode = d.mode == 1 ? 2 : 1;
            d.mode_changed(d);
            return 1;
        });
    doc.OnCommand(32808);
    EXPECT_EQ(op.send_names_shown.size(), 4u);
}

TEST_F(SendCommandsTest, RunIndexShownAfterASendUnderSpecialHandling4) {
    Cengine& e = theEngine;
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    for (int special : {0, 4}) {
        SCOPED_TRACE(special);
        e.m_special_mode = special;
        e.m_run_display = 0;
        doc.OnCommand(32808);
        EXPECT_EQ(sim.job(1).plines.size(), 1u);
        EXPECT_EQ(e.m_run_display, special == 4 ? 1 : 0);
    }
}

// The delete question follows a successful send only; Yes removes the drawing's file.
TEST_F(SendCommandsTest, DeleteAfterSend) {
    Cengine& e = theEngine;
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    e.m_delete_after_send = 1;
    e.m_file_path = e.m_exe_dir + "drawing.plt";
    struct Case {
        int answer;
        bool fail;
        bool asked;
        bool kept;
    };
    const Case cases[] = {
        {vorn::kAnswerNo, false, true, true},
        {vorn::kAnswerYes, true, false, true},
        {vorn::kAnswerYes, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " fail " << c.fail);
        ASSERT_TRUE(vorn::write_file_atomic(e.m_file_path, "IN;"));
        m_msgs.shown.clear();
        m_msgs.answers = {c.answer};
        if (c.fail) sim.set_job_fault(sim.job_messages(), vorn_test::JobFault::bad_handshake);
        doc.OnCommand(32808);
        EXPECT_EQ(m_msgs.saw("delete file or not,\n\nyes = delete  ,  no = remain"), c.asked);
        EXPECT_EQ(vorn::file_exists(e.m_file_path), c.kept);
    }
}

// With paging on and the job not paged yet, send to head 2 pages it and asks for a new
// selection; once paged, the selection goes to head 2.
TEST_F(SendCommandsTest, SendToHeadPagesFirst) {
    Cengine& e = theEngine;
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    add_rect(200, 10, 300, 60);
    e.m_paging_on = 1;
    e.select_all();
    doc.OnCommand(33068);
    EXPECT_TRUE(m_msgs.saw("page again"));
    EXPECT_EQ(selected_count(), 0);
    EXPECT_GE(e.m_page_step, 0.1);
    EXPECT_EQ(sim.job_messages(), 0);

    e.m_pieces[1]->select(1);
    doc.OnCommand(33068);
    EXPECT_EQ(e.m_send_heads, 10);
    EXPECT_EQ(e.m_beam_sel_count[1], 1);
    EXPECT_EQ(sim.job(2).plines.size(), 1u);
    EXPECT_TRUE(sim.job(1).plines.empty());
}

// Select and send to k picks what belongs to beam k itself: here by pen, pen 1 to beam 2.
TEST_F(SendCommandsTest, SelectAndSendToEachBeam) {
    Cengine& e = theEngine;
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(10, 10, 110, 60);
    add_rect(200, 10, 300, 60, 2);
    add_rect(400, 10, 500, 60, 2);
    e.m_beams = 2;
    e.m_beam2_mode = 2;
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const int focus = op.focus;
        doc.OnCommand(k == 1 ? 33076 : 33077);
        EXPECT_EQ(e.m_send_heads, k == 1 ? 1 : 10);
        EXPECT_GE(op.focus, focus + 1);
    }
    EXPECT_EQ(sim.job(1).plines.size(), 2u);
    ASSERT_EQ(sim.job(2).plines.size(), 1u);
    EXPECT_EQ(sim.job(2).plines[0].pen, 1);

    // Paging first: the page is set up, the selection left for the operator.
    e.m_beams = 0;
    e.m_paging_on = 1;
    e.reset_page_state();
    const int sent = sim.job_messages();
    doc.OnCommand(33076);
    EXPECT_TRUE(m_msgs.saw("page again,please send again"));
    EXPECT_EQ(sim.job_messages(), sent);
}

// An arrangement that needs the beam split and cannot find it sends nothing and leaves the
// view as it was.
TEST_F(SendCommandsTest, HeadDistanceFailureSendsNothing) {
    Cengine& e = theEngine;
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(3000, 10, 3100, 60);  // outside the work area: no line to split at
    e.m_beams = 1;
    for (int id : {33067, 33068, 33076, 33077}) {
        SCOPED_TRACE(id);
        m_msgs.shown.clear();
        e.m_beam_split = 0.0;
        e.select_all();
        const int redraws = op.redraws;
        doc.OnCommand(id);
        EXPECT_TRUE(m_msgs.saw("head dist error"));
        EXPECT_EQ(op.redraws, redraws);
    }
    EXPECT_EQ(sim.job_messages(), 0);
}

// The whole drawing goes to the head with less travel; an equal distance goes to head 2.
TEST_F(SendCommandsTest, AllSendNearTieGoesToHead2) {
    Cengine& e = theEngine;
    struct Case {
        double x0, x1;
        int head;
    };
    const Case cases[] = {{999, 1400, 1}, {1000, 1400, 2}, {1500, 1900, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        MachineSim sim(heads(2));
        ASSERT_TRUE(sim.ok()) << sim.error();
        e.new_document(nullptr);
        add_rect(c.x0, 10, c.x1, 60);
        doc.OnCommand(33079);
        EXPECT_EQ(e.m_send_heads, c.head == 1 ? 1 : 10);
        EXPECT_EQ(sim.job(c.head).plines.size(), 1u);
        EXPECT_TRUE(sim.job(3 - c.head).plines.empty());
    }
}

TEST_F(SendCommandsTest, SelectionSentCloseToTheAxes) {
    Cengine& e = theEngine;
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(500, 300, 600, 350);
    add_rect(900, 300, 1000, 350);
    e.m_pieces[0]->select(1);
    e.m_paging_on = 1;
    doc.OnCommand(33395);
    auto job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u);
    ASSERT_FALSE(job.plines[0].pts.empty());
    double min_x = 1e9, min_y = 1e9;
    for (const auto& p : job.plines[0].pts) min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
    EXPECT_NEAR(min_x, 0.0, 0.05);
    EXPECT_NEAR(min_y, 0.0, 0.05);
    // The widened work area and the paging switch are the operator's again.
    EXPECT_EQ(e.m_work_x, 2400);
    EXPECT_EQ(e.m_work_y, 1500);
    EXPECT_EQ(e.m_paging_on, 1);
    EXPECT_DOUBLE_EQ(e.m_pieces[0]->min_x, 500);  // the drawing itself does not move

    // Refusals: a machine with beams, a selection larger than the work area.
    const int sent = sim.job_messages();
    e.m_beams = 2;
    doc.OnCommand(33395);
    EXPECT_TRUE(m_msgs.saw("headtype error"));
    e.m_beams = 0;
    e.m_work_x = 50;
    doc.OnCommand(33395);
    EXPECT_TRUE(m_msgs.saw("out of workrect"));
    EXPECT_EQ(sim.job_messages(), sent);
}

// The USB road raises the worker's request; a driver that fails touches nothing, and its
// outcome line says why.
TEST_F(SendCommandsTest, UsbRoad) {
    Cengine& e = theEngine;
    e.m_usb_send = 1;
    doc.OnCommand(32808);  // no drawing: the driver refuses
    EXPECT_TRUE(m_msgs.saw("the drawing is empty"));
    EXPECT_EQ(e.m_usb_send_request, 0);
    EXPECT_EQ(op.redraws, 0);
    ASSERT_EQ(m_status.panes().size(), 1u);
    EXPECT_TRUE(m_status.panes().back().text.ends_with("] send failed: the drawing is empty")) << m_status.panes().back().text;

    add_rect(10, 10, 110, 60);
    doc.OnCommand(32808);
    EXPECT_EQ(e.m_usb_send_request, 1);
    ASSERT_FALSE(m_status.panes().empty());
    const std::string line = m_status.panes().back().text;
    EXPECT_EQ(line.substr(line.find("] ") + 2), "start send to usb") << line;
    EXPECT_GE(op.redraws, 1);
}

// The cut command: the job reaches the cutter and is started, or nothing is sent to a cutter
// that is not ready.
TEST_F(SendCommandsTest, CutFromTheMenu) {
    Cengine& e = theEngine;
    g_job_start_timing.start_wait_ms = 1000;
    struct Case {
        int print_type;
        int cutsts;
        const char* start;    // the command that starts the job after it was sent
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {2, 0, "cmd(1002)", nullptr},  // the inkjet start needs no ready cutter
        {0, 3, "cmd(1049)", nullptr},
        {0, 7, nullptr, "the cutter is not ready: it is paused; make it ready at the machine and try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.print_type * 100 + c.cutsts);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        vorn_test::SimStatus st;
        st.values[23] = c.cutsts;
        sim.set_status(1, st);
        vorn_test::SimCutterScript script;
        script.cutsts_after_1049 = 5;
        sim.set_cutter_script(1, script);
        e.new_document(nullptr);
        add_rect(10, 10, 110, 60);
        e.m_print_type = c.print_type;
        m_msgs.shown.clear();
        const int redraws = op.redraws;
        doc.OnCommand(33245);
        EXPECT_GT(op.redraws, redraws);
        if (c.message) {
            EXPECT_TRUE(m_msgs.saw(c.message));
            EXPECT_EQ(sim.job_messages(), 0);
            continue;
        }
        EXPECT_TRUE(m_msgs.shown.empty()) << m_msgs.shown[0].text;
        EXPECT_EQ(sim.job(1).plines.size(), 1u);
        const int started = first_of(sim, c.start);
        EXPECT_GT(started, first_of(sim, "end")) << testing::PrintToString(texts(sim));
    }
    g_job_start_timing = JobStartTiming{};
}

TEST_F(SendCommandsTest, SwitchesAndEnabledEntries) {
    expect_switches(doc, {{33543, &Cengine::m_delete_after_send, true}, {33439, &Cengine::m_few_send_near, false}});
    for (int id : {32808, 33067, 33068, 33401, 33404, 33076, 33077, 33402, 33405, 33079, 33395, 33245})
        EXPECT_TRUE(doc.HasCommand(id)) << id;
}

}  // namespace
