// The send and head commands: the send command with its machine choice and file-name string,
// sending the selection to one head, the selection sent close to the axes, the two switches
// that shape sending and the cut start. The send itself is the driver's
// (src/machine/send_driver.cpp), the cut start in job_starts.cpp.
#include <cstdio>
#include <string>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/feedback.h"
#include "machine/left_out.h"
#include "machine/my_eth.h"
#include "machine/transfer.h"
#include "platform/message.h"
#include "platform/net.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::adjust_arg;
using vorn::handlers::focus_view;

const int kHeadDigit[4] = {1, 10, 100, 1000};



// The head-distance check before a beam's send: 0 when the split is known or not needed.
int check_beam_split(Cengine& e) {
    if (e.m_beam_split != 0.0 || (e.m_beams != 1 && e.m_beams != 3)) return 0;
    if (e.beam_split_position() == 0) return 0;
    e.message("head dist error", "分头出错");
    return 1;
}

// Sending to several single-head machines: the operator picks the machine, which becomes the
// last octet of head 1's address. 0 when set; 1 when cancelled or the octet is no machine's.
int choose_machine(CvornDoc& doc) {
    Cengine& e = theEngine;
    doc.reset_view_interaction();
    int octet = 0;
    if (e.m_several_pick_from_list) {
        Ccombsel1 d;
        d.choice = e.m_several_choice;
        if (d.DoModal() != IDOK) return 1;
        e.m_several_choice = d.choice;
        octet = e.m_several_first_ip + d.choice;
    } else {
        Cpar1 d;
        d.values[0] = e.m_machine_ip[3];
        d.value_captions[0] = vorn::c_format(e.lang_text("cutter IP: 192.168.%d.", "切割机IP: 192.168.%d."),
                                             e.m_machine_ip[2]);
        if (d.DoModal() != IDOK) return 1;
        octet = truncate_typed(d.values[0]);
    }
    // A cutting job must not go to the network or its broadcast, nor may such an octet stay
    // in the setting to be saved.
    const int typed[4] = {e.m_machine_ip[0], e.m_machine_ip[1], e.m_machine_ip[2], octet};
    if (!vorn::host_octets_ok(typed)) {
        const std::string addr = vorn::c_format("%d.%d.%d.%d+0", e.m_machine_ip[0], e.m_machine_ip[1],
                                                e.m_machine_ip[2], octet);
        e.message(("machine IP error: " + addr).c_str(), ("机器IP地址错误: " + addr).c_str());
        return 1;
    }
    e.m_machine_ip[3] = octet;
    return 0;
}

// Send to head k and select and send to k: the selection (or what belongs to beam k) goes to
// head k alone; a job not yet paged is paged instead and the operator sends again.
void send_selection_to_head(CvornDoc& doc, int k, bool select_beam) {
    Cengine& e = theEngine;
    if (select_beam) focus_view();
    if (e.m_paging_on && e.m_page_step < 0.1) {
        if (e.m_paging_mode) e.set_paging_mode(0);
        if (e.split_pages(adjust_arg()) == 0 && e.first_page() == 0) {
            if (select_beam) {
                e.message("page again,please send again", "已经重新分页,请找到你要切割的那一页,再发送一次");
            } else {
                e.message("page again", "已经重新分页,请重新选择线条发送");
                e.clear_selection();
            }
        }
        e.end_edit(kEditSelectionOnly);
        doc.UpdateAllViews();
        focus_view();
        return;
    }
    if (check_beam_split(e) != 0) return;
    e.m_send_heads = kHeadDigit[k - 1];
    if (select_beam) e.assign_beam(k);
    e.m_beam_sel_count[k - 1] = e.count_selected_plines(1);
    e.send_to_net(1, k, 0.0, 0.0);
    if (select_beam) e.end_edit(kEditSelectionOnly);
    doc.UpdateAllViews();
    focus_view();
}

}  // namespace

void CvornDoc::bind_send_commands() {
    bind_commands({
        {32808, &CvornDoc::OnSend},
        {33067, &CvornDoc::OnSendToHead1},
        {33068, &CvornDoc::OnSendToHead2},
        {33401, &CvornDoc::OnSendToHead3},
        {33404, &CvornDoc::OnSendToHead4},
        {33076, &CvornDoc::OnSelectAndSendTo1},
        {33077, &CvornDoc::OnSelectAndSendTo2},
        {33402, &CvornDoc::OnSelectAndSendTo3},
        {33405, &CvornDoc::OnSelectAndSendTo4},
        {33395, &CvornDoc::OnCloseToAxisAndSend},
        {33543, &CvornDoc::OnDeleteAfterSend},
        {33439, &CvornDoc::OnIsFewSendNear},
        {33245, &CvornDoc::OnCut},
    });
}

void CvornDoc::OnSend() {
    Cengine& e = theEngine;
    m_send_result = 0;
    if (e.m_usb_send) {
        m_send_result = SendToMachine(1, 2);
        if (m_send_result != 0) return;
        e.m_usb_send_request = 1;
        show_output_line(e.lang_text("start send to usb", "开始发送图形给USB"));
        e.end_edit(kEditKeepPaging);
        UpdateAllViews();
        focus_view();
        return;
    }
    if (e.m_send_to_several && choose_machine(*this) != 0) {
        m_send_result = -1;  // no machine chosen: nothing went out
        focus_view();
        return;
    }
    // The operator may switch the string's mode in its dialog; the string of the new mode is
    // then shown and sent in turn, a few times at most.
    for (int run = 0; run < 4 && e.m_send_name_mode != 0; ++run) {
        const int mode = e.m_send_name_mode;
        OnSendFileNameString();
        if (e.m_send_name_mode == mode) break;
    }
    job_record().clear();
    m_send_result = SendToMachine(0, 0);
    if (m_send_result == 0) {
        // What the work area or the pages kept back is counted, for the operator and the
        // unattended run alike: the boxes before the send warned, this says how much.
        const std::string left = left_out_report(e, job_record());
        if (!left.empty()) show_output_line(left);
        if (e.m_special_mode == kSpecialShowTrack && !theMyEth().m_job_started && !e.m_one_page_send && !e.m_mark_mode)
            OnShowRunIndex();
        if (e.m_delete_after_send && !e.m_file_path.empty()) {
            int yes = vorn::message_box(e.lang_text("delete file or not,\n\nyes = delete  ,  no = remain",
                                                    "文件已经发送完成,是否需要删除原文件,\n\n是 = 删除  ,  否 = 不删除"),
                                        vorn::kMsgYesNo);
            if (yes == vorn::kAnswerYes) std::remove(e.m_file_path.c_str());
        }
    }
    e.end_edit(kEditKeepPaging);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnSendToHead1() { send_selection_to_head(*this, 1, false); }
void CvornDoc::OnSendToHead2() { send_selection_to_head(*this, 2, false); }
void CvornDoc::OnSendToHead3() { send_selection_to_head(*this, 3, false); }
void CvornDoc::OnSendToHead4() { send_selection_to_head(*this, 4, false); }
void CvornDoc::OnSelectAndSendTo1() { send_selection_to_head(*this, 1, true); }
void CvornDoc::OnSelectAndSendTo2() { send_selection_to_head(*this, 2, true); }
void CvornDoc::OnSelectAndSendTo3() { send_selection_to_head(*this, 3, true); }
void CvornDoc::OnSelectAndSendTo4() { send_selection_to_head(*this, 4, true); }

void CvornDoc::OnCloseToAxisAndSend() {
    Cengine& e = theEngine;
    if (e.m_beams >= 1) {
        e.message("headtype error", "单头机器才能发送选中的");
        return;
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    e.selected_plines_box(x0, y0, x1, y1);
    if (x1 - x0 > e.m_work_x || y1 - y0 > e.m_work_y) {
        e.message("out of workrect", "选中的图形超出幅面大小");
        return;
    }
    // The transfer checks the job against the work area; the moved selection fits, so the
    // area is widened for the send and paging kept out of it.
    const int paging = e.m_paging_on, work_x = e.m_work_x, work_y = e.m_work_y;
    e.m_paging_on = 0;
    e.m_work_x *= 50;
    e.m_work_y *= 20;
    e.m_page_step = 0.0;
    e.send_to_net(1, 1, -x0, -y0);
    e.m_paging_on = paging;
    e.m_work_x = work_x;
    e.m_work_y = work_y;
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnDeleteAfterSend() {
    Cengine& e = theEngine;
    e.m_delete_after_send = !e.m_delete_after_send;
    e.save_params(0);
    UpdateAllViews();
}

void CvornDoc::OnIsFewSendNear() {
    Cengine& e = theEngine;
    e.m_few_send_near = !e.m_few_send_near;
    UpdateAllViews();
}

// The start shows its own message when it fails.
void CvornDoc::OnCut() {
    StartCut();
    UpdateAllViews();
}
