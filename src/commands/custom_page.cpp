// The custom page's commands: "to USB", "save usb", "exe one", the two counter buttons, and
// the ".opl" read of the flow pages.
#include "commands/custom_page.h"

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"

namespace vorn {
namespace {

// Does nothing when no operator is attached.
void focus_and_redraw() {
    if (Operator* o = the_operator()) {
        o->redraw();
        o->focus_view();
    }
}

}  // namespace

// A missing operator and an empty choice count as a cancel. Just the first chosen file is read.
int read_opl_file(Cengine& e) {
    FileDialog d;
    d.filter = "opl File (*.opl)";
    Operator* o = the_operator();
    if (!o || !o->choose_file(d) || d.chosen.empty()) return 1;
    e.read_flow_file(d.chosen.front(), 100);
    e.save_flows();
    return 0;
}

void custom_to_usb(CvornDoc& doc, int ticked) {
    Cengine& e = theEngine;
    e.m_usb_send = ticked ? 1 : 0;
    if (!ticked || !e.m_show_machine_window) return;
    e.m_show_machine_window = 0;
    // Saved before the program ends, or the next start would show the machine window again.
    e.save_params(0);
    doc.QuitForRestart("need reopen: the machine window is not shown, restart the program", "不显示机器操作窗口需要重启软件");
}

void custom_save_usb(CvornDoc& doc) {
    Cengine& e = theEngine;
    if (!e.m_usb_send) {
        e.message("please check [to usb]!", "要先勾上 [发到USB]");
        return;
    }
    // The job is made before the file is asked for, so a failed send ends the command without a
    // dialog.
    if (doc.SendToMachine(1, 2) != 0) return;
    FileDialog d;
    d.open = false;
    d.filter = "plt Files (*.plt)";
    d.default_suffix = "plt";
    d.default_name = e.m_job_name;
    Operator* o = the_operator();
    if (o && o->choose_file(d) && !d.chosen.empty()) {
        const std::string& path = d.chosen.front();
        // A job that did not reach the disk is not reported as written.
        if (write_file_atomic(path, e.m_usb_job)) show_status("create usb plt: " + path, 0);
        else e.message(("save file failed: " + path).c_str(), ("保存文件失败: " + path).c_str());
    }
    // Reached after a cancelled dialog and a failed write too.
    focus_and_redraw();
}

void custom_exe_one(CvornDoc& doc, int row) {
    if (row < 0) {
        theEngine.message("please click one row", "没有高亮显示的行");
        return;
    }
    doc.RunOperationList(row, 1);
}

void custom_query_counters(Cengine& e) {
    // The box is skipped on failure, so counters from an earlier query are not shown as new ones.
    if (e.query_que(1, 1, 16) != 0) return;
    const int* c = e.m_machine_counters;
    message_box(c_format(e.lang_text("since power on: %d,\ntotal: %d,\n\n1: %d, \n2: %d, \n3: %d,\n\n4: %d, \n5: %d, \n6: %d",
                                     "这次开机: %d,\n总数: %d,\n\n一: %d, \n二: %d, \n三: %d,\n\n四: %d, \n五: %d, \n六: %d"),
                         c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
}

// Without the prompt the station stays 0 and the command is sent as cmd(1028,0). A cancelled
// prompt sends nothing.
void custom_clear_counter(Cengine& e) {
    double station = 0;
    if (e.m_param_prompt) {
        Cpar1 d;
        d.value_captions[0] = e.lang_text("pos", "要清零那个工位(填1或者2)");
        d.values[0] = 0;
        if (d.DoModal() != IDOK) return;
        station = d.values[0];
    }
    int n = 0;
    // The 0.1 keeps a value just under a whole number from falling to the one below: 1.9999
    // becomes 2.0999 and gives 2. A value that cannot be converted sends nothing.
    if (!typed_to_int(station + 0.1, &n)) return;
    const std::string cmd = c_format("cmd(1028,%d)", n);
    // The length includes the closing null: cmd(1028,1) has 11 characters and is passed as 12.
    e.send_machine_cmd(cmd.c_str(), static_cast<int>(cmd.size()) + 1, 0);
}

}  // namespace vorn
