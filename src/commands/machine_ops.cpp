// The machine operation window's command buttons over the engine and the document. The window
// keeps no machine state: each button is a few commands to the heads with short gaps, and a
// send failure is reported by the link and does not stop the sends that follow.
#include "commands/machine_ops.h"

#include <initializer_list>
#include <mutex>

#include "commands/conti_commands.h"
#include "commands/handler_common.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/commands.h"
#include "machine/my_eth.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

// Turns a press on the operation window into command texts for the heads. run_machine_button is
// the entry: it picks a function here by button, then gives the view the focus and repaints it.
// Most functions reach the link through send or send_in_turn, which count heads from 0, while
// start_until_running is given 1 or 2 for the same beams. Waits between sends come from
// g_machine_ops_timing, and head positions and laser offsets are copied under m_lock_b before use.
MachineOpsTiming g_machine_ops_timing;

namespace {
using vorn::handlers::two_beams;

void send(Cengine& e, int code, int head) { e.send_machine_text(machine_cmd(code), head); }

// Heads 3 and 4 answer a quicker repeat than the two beams.
int gap_for(int head) { return head < 2 ? g_machine_ops_timing.gap_ms : g_machine_ops_timing.far_gap_ms; }

// One send to each head in turn, gap_ms before every send but the first.
void send_in_turn(Cengine& e, int code, std::initializer_list<int> heads, int gap_ms) {
    // No wait follows the last send, so a caller that chains two lists must add the gap between
    // them itself. {0, 1, 0, 1} with 30 ms makes four sends and three waits, 90 ms in all.
    bool first = true;
    for (int h : heads) {
        if (!first) vorn::sleep_ms(gap_ms);
        send(e, code, h);
        first = false;
    }
}

// A pause of heads 1 or 2 ends a labelling job: its next step would start the head again.
void stop_labelling(Cengine& e) {
    // mfunc_step is reset only when a labelling job was running; otherwise it keeps its value.
    if (!e.m_label_busy) return;
    e.m_label_busy = 0;
    e.mfunc_step = 0;
}

// The print unit's job follows the cutter's pause and cancel, while its link still answers.
void also_print_unit(int (*command)()) {
    CMyEth& eth = theMyEth();
    // With no job started, or after the link was given up, there is neither the wait nor the
    // command.
    if (!eth.m_job_started || eth.m_given_up) return;
    vorn::sleep_ms(g_machine_ops_timing.far_gap_ms);
    command();
}

void redraw() {
    if (vorn::Operator* op = vorn::the_operator()) op->redraw();
}

}  // namespace

void machine_repeat(Cengine& e, int head) { send_in_turn(e, kCmdStart, {head, head}, gap_for(head)); }

void machine_pause(Cengine& e, int head) {
    // The labelling job is ended before the first pause goes out, so no step of it can follow the
    // pause.
    if (head < 2) stop_labelling(e);
    send_in_turn(e, kCmdPause, {head, head}, gap_for(head));
    if (head == 0) also_print_unit(eth_pause);
}

void machine_cancel(Cengine& e, int head) {
    send_in_turn(e, kCmdCancel, {head, head}, gap_for(head));
    if (head == 0) also_print_unit(eth_cancel);
}

void machine_pause_both(Cengine& e) {
    stop_labelling(e);
    const int gap = g_machine_ops_timing.gap_ms;
    // Alternating the heads gives each its first pause before either gets its repeat: head 2 waits
    // one gap of 30 ms, not two.
    send_in_turn(e, kCmdPause, {0, 1, 0, 1}, gap);
    // Heads 3 and 4 of the 2*2 layout keep the beams' gap here.
    if (e.m_beams == 4) {
        // send_in_turn sends its first command at once, so the gap between the two lists is made
        // here.
        vorn::sleep_ms(gap);
        send_in_turn(e, kCmdPause, {2, 3, 2, 3}, gap);
    }
    also_print_unit(eth_pause);
}

void machine_cancel_both(Cengine& e) {
    const bool four = e.m_beams == 4;
    bool first = true;
    for (int round = 0; round < 3; ++round) {
        for (int h = 0; h < (four ? 4 : 2); ++h) {
            // The longer wait falls after the first two sends in both layouts. With two heads that
            // is the start of the second round: sends at 0, 30, 90, 120, 150 and 180 ms. With four
            // heads it is before head 3 in the first round, and the other waits of the twelve
            // sends are gap_ms.
            const bool longer = four ? round == 0 && h == 2 : round == 1 && h == 0;
            if (!first) vorn::sleep_ms(longer ? g_machine_ops_timing.round_ms : g_machine_ops_timing.gap_ms);
            send(e, kCmdCancel, h);
            first = false;
        }
    }
    also_print_unit(eth_cancel);
}

int machine_start_both(Cengine& e) {
    if (e.m_beams == 4) {
        // The 2*2 layout keeps the beams' gap for heads 3 and 4 as well.
        send_in_turn(e, kCmdStart, {1, 0, 1, 0, 2, 3, 2, 3}, g_machine_ops_timing.gap_ms);
        return 0;
    }
    // With a single beam the start is sent twice and 0 is returned without watching whether the
    // head runs.
    if (!two_beams(e)) {
        machine_repeat(e, 0);
        return 0;
    }
    // m_send_heads reads as two decimal digits: units for beam 1, tens for beam 2. So 1 starts
    // beam 1, 10 starts beam 2 and 11 both; another value starts neither and still returns 0.
    const bool to1 = e.m_send_heads == 1 || e.m_send_heads == 11;
    const bool to2 = e.m_send_heads == 10 || e.m_send_heads == 11;
    // Each start is repeated for up to 15 s until its head cuts: the window is served meanwhile,
    // and Cancel ends the repeating (what the heads were sent stays sent).
    vorn::WorkScope work(e.m_language >= 2 ? "start" : "启动", 0, true);
    // The beam started first must be cutting before the second gets its start. A nonzero result
    // returns at once, so the second beam then stays unstarted.
    if (e.m_avoid_beam == 1) {
        if (to1 && start_until_running(e, 1, false, 0) != 0) return 1;
        if (to2 && start_until_running(e, 2, false, 1) != 0) return 1;
    } else {
        if (to2 && start_until_running(e, 2, true, 0) != 0) return 1;
        if (to1 && start_until_running(e, 1, false, 2) != 0) return 1;
    }
    return 0;
}

int warn_out_of_work_area(Cengine& e) {
    // Without paging both axes are checked. Paging along Y leaves only X to check, and paging
    // along X only Y.
    const bool check_x = !e.m_paging_on || e.m_page_along_y;
    const bool check_y = !e.m_paging_on || !e.m_page_along_y;
    int shown = 0;
    auto warn = [&](bool out, const char* en, const char* zh) {
        if (!out) return;
        e.message(en, zh);
        ++shown;
    };
    if (check_x) {
        // The limits themselves are allowed: a drawing that ends exactly at m_work_x gives no
        // warning. The extents are read as they stand, so they must be updated before this call.
        warn(e.m_ext_max_x > e.m_work_x, "the drawing is out of range X+", "图形超出范围X+, out of range X+");
        warn(e.m_ext_min_x < 0, "the drawing is out of range X-", "图形超出范围X-, out of range X-");
    }
    if (check_y) {
        warn(e.m_ext_max_y > e.m_work_y, "the drawing is out of range Y+", "图形超出范围Y+, out of range Y+");
        warn(e.m_ext_min_y < 0, "the drawing is out of range Y-", "图形超出范围Y-, out of range Y-");
    }
    return shown;
}

int machine_set_zero(Cengine& e, int head) {
    if (!two_beams(e)) {
        send(e, kCmdSetZero, head);
        return 0;
    }
    auto refuse = [&](const char* en, const char* zh) {
        e.message(en, zh);
        return 1;
    };
    if (e.m_conti_cutting) return refuse("Continuous cutting runs: zero cannot be set", "单页连版过程中,不能定零点");
    double pos[2], laser[2];
    int paused[2];
    {
        // One lock covers all the reads, so positions, offsets and pause states belong to the same
        // moment. It is released before a message box or a send can take time.
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        for (int k = 0; k < 2; ++k) {
            // k is an axis for pos and laser (0 is X, 1 is Y) but a head for paused.
            pos[k] = e.m_head_pos[k];
            laser[k] = e.m_laser_offset[k];
            paused[k] = e.m_head_status[k].paused();
        }
    }
    // m_head_busy counts beams from 1, while paused counts them from 0.
    if (e.m_head_busy[1] || paused[0])
        return refuse("Beam 1 is cutting or paused: zero cannot be set", "横梁 1 正在加工或暂停,不能定零点");
    if (e.m_head_busy[2] || paused[1])
        return refuse("Beam 2 is cutting or paused: zero cannot be set", "横梁 2 正在加工或暂停,不能定零点");
    // The beams' zero is where the laser pointer stands; a head short of it moves back first.
    if (pos[0] - laser[0] < 0) {
        // With the head at X 50 and a laser offset of 80 the zero would lie at -30, so it is
        // refused and the X move is sent with 80. Zero is not taken afterwards by itself: the
        // button must be pressed again. Y is looked at only once X passes.
        refuse("the drawing is out of range X-", "图形超出范围X-, out of range X-");
        e.send_machine_text(machine_cmd_mm(kCmdMoveX, {laser[0]}), 0);
        return 1;
    }
    if (pos[1] - laser[1] < 0) {
        refuse("the drawing is out of range Y-", "图形超出范围Y-, out of range Y-");
        e.send_machine_text(machine_cmd_mm(kCmdMoveY, {laser[1]}), 0);
        return 1;
    }
    take_beam_zero(e, g_machine_ops_timing.gap_ms);
    redraw();
    return 0;
}

void take_beam_zero(Cengine& e, int gap_ms) {
    e.query_que(1, 0, 10);
    e.close_to_axis();
    e.end_edit(430);
    // The extents are renewed after close_to_axis has shifted the drawing and before the warnings
    // read them; in another order the warnings would judge the old place. The warnings do not hold
    // back the zero.
    e.update_extents(1);
    warn_out_of_work_area(e);
    vorn::sleep_ms(gap_ms);
    send(e, kCmdZeroTaken, 1);
    vorn::sleep_ms(gap_ms);
    send(e, kCmdZeroTaken, 0);
}

namespace {

void go_to_beam_zero(Cengine& e) {
    double laser[2];
    {
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        laser[0] = e.m_laser_offset[0];
        laser[1] = e.m_laser_offset[1];
    }
    // The target is offset plus origin on each axis: an X offset of 80 and an X origin of 20 give
    // 100.
    e.send_machine_text(machine_cmd_mm(kCmdGoTo, {laser[0] + e.m_origin_x, laser[1] + e.m_origin_y}), 0);
}

}  // namespace

void machine_to_zero(Cengine& e, int head) {
    // m_beams 0 and 1 both mean one beam. In the other layouts the chosen head is ignored and the
    // move goes to head 1.
    if (e.m_beams == 0 || e.m_beams == 1) send(e, kCmdToZero, head);
    else go_to_beam_zero(e);
}

void machine_to_laser(Cengine& e, int head) {
    if (e.m_beams == 0 || e.m_beams == 1) send(e, kCmdToLocating, head);
    else go_to_beam_zero(e);
}

int machine_free_cmd(Cengine& e, const std::string& text) {
    int n = 0;
    if (!vorn::parse_int(text, &n)) {
        const std::string why = vorn::own_text(vorn::Own::enter_integer, e.m_language);
        // own_text has already picked the language, so the same text serves as both arguments.
        e.message(why.c_str(), why.c_str(), vorn::kMsgWarning);
        return 1;
    }
    // The flag is set before the send and does not depend on its outcome; other numbers leave it
    // as it is.
    if (n == 42) e.m_conti_extra_wait = 1;
    e.send_machine_text(machine_cmd_ints(kCmdExtended, {n}), 0);
    return 0;
}

void machine_free_cmd_twice(Cengine& e, int number) {
    const std::string cmd = machine_cmd_ints(kCmdExtended, {number});
    e.send_machine_text(cmd, 0);
    vorn::sleep_ms(g_machine_ops_timing.gap_ms);
    e.send_machine_text(cmd, 0);
}

void machine_send(CvornDoc& doc, int which) {
    Cengine& e = theEngine;
    const bool one_beam = e.m_beams == 0 || e.m_beams == 1;
    switch (which) {
    case 1:
        // With more than one beam the document's own command does the whole job, and returning
        // here skips the end_edit below.
        if (!one_beam) return doc.OnSelectAndSendTo1();
        doc.SendToMachine(0, 0);
        break;
    case 2:
        if (!one_beam) return doc.OnSelectAndSendTo2();
        // The first argument of SendToMachine is 0 for button 1 but 2 for button 2, so it is not
        // the head index used elsewhere here.
        doc.SendToMachine(2, 0);
        break;
    case 12:
        if (!one_beam) return doc.OnSend();
        doc.SendToMachine(0, 0);
        vorn::sleep_ms(g_machine_ops_timing.send_gap_ms);
        doc.SendToMachine(2, 0);
        break;
    case 3:
    case 4:
        if (e.m_beams == 4) return which == 3 ? doc.OnSelectAndSendTo3() : doc.OnSelectAndSendTo4();
        doc.SendToMachine(which, 0);
        break;
    // An unknown number sends nothing and does not end the edit.
    default: return;
    }
    e.end_edit(kEditKeepPaging);
}

void run_machine_button(CvornDoc& doc, MachineButton b, int head, const std::string& cmd_text) {
    Cengine& e = theEngine;
    using B = MachineButton;
    // Buttons with a number in their name fix their own head; the head argument counts only for
    // the others, such as set_zero, clamp or roll.
    switch (b) {
    case B::repeat1: machine_repeat(e, 0); break;
    case B::repeat2: machine_repeat(e, 1); break;
    case B::repeat12: machine_start_both(e); break;
    case B::repeat3: machine_repeat(e, 2); break;
    case B::repeat4: machine_repeat(e, 3); break;
    case B::pause1: machine_pause(e, 0); break;
    case B::pause2: machine_pause(e, 1); break;
    case B::pause12: machine_pause_both(e); break;
    case B::pause3: machine_pause(e, 2); break;
    case B::pause4: machine_pause(e, 3); break;
    case B::cancel1: machine_cancel(e, 0); break;
    case B::cancel2: machine_cancel(e, 1); break;
    case B::cancel12: machine_cancel_both(e); break;
    case B::cancel3: machine_cancel(e, 2); break;
    case B::cancel4: machine_cancel(e, 3); break;
    // The result can be dropped, since a refusal has already shown its message.
    case B::set_zero: machine_set_zero(e, head); break;
    case B::to_range: send(e, kCmdFrame, head); break;
    case B::absorb: send(e, kCmdSuction, head); break;
    case B::origin: send(e, kCmdHome, head); break;
    case B::to_zero: machine_to_zero(e, head); break;
    case B::to_laser: machine_to_laser(e, head); break;
    case B::fast_slow: send(e, kCmdFastSlow, head); break;
    case B::clamp: send(e, kCmdClamp, head); break;
    case B::conti2: send(e, kCmdRepeatAlways, head); break;
    case B::roll: send(e, kCmdPull, head); break;
    case B::send1: machine_send(doc, 1); break;
    case B::send2: machine_send(doc, 2); break;
    case B::send12: machine_send(doc, 12); break;
    case B::send3: machine_send(doc, 3); break;
    case B::send4: machine_send(doc, 4); break;
    case B::conti_one: return doc.OnOnePageContinue();
    case B::cmd:
    case B::cmd30:
    case B::cmd34:
        if (b == B::cmd) machine_free_cmd(e, cmd_text);
        else machine_free_cmd_twice(e, b == B::cmd30 ? 30 : 34);
        if (vorn::Operator* op = vorn::the_operator()) op->focus_view();
        return;
    }
    if (vorn::Operator* op = vorn::the_operator()) op->focus_view();
    redraw();
}
