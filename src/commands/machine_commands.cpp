// The File menu's machine commands: the machine's parameter block and register editor, the
// four table-height commands and the two layout switches that take effect after a restart.
// The height map itself is src/machine/height_map.cpp; the dialogs are the operator's.
#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/link.h"
#include "platform/operator.h"
#include "platform/message.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::focus_view;


// The register editor needs controller firmware of generation 6 or 10 from this date on.
constexpr int kRegisterBoardDate = 240911;
constexpr int kBoardDateDigits = 1000000;  // the date is the code's last six digits

bool register_firmware_ok(int code) {
    const int type = code / kBoardDateDigits;
    return code % kBoardDateDigits >= kRegisterBoardDate && (type == 6 || type == 10);
}

}  // namespace

void CvornDoc::bind_machine_commands() {
    bind_commands({
        {33091, &CvornDoc::OnMachineParam},
        {33491, &CvornDoc::OnMachineRegister},
        {33094, &CvornDoc::OnHeightUp},
        {33100, &CvornDoc::OnHeightDown},
        {33098, &CvornDoc::OnHeightOpen},
        {33096, &CvornDoc::OnHeightSave},
        {33237, &CvornDoc::OnShowMachine},
        {33499, &CvornDoc::OnVerticalSplit},
    });
}

void CvornDoc::OnMachineParam() {
    focus_view();
    reset_view_interaction();
    if (op()) op()->run_machine_params(theEngine.m_board_id, theEngine.m_board_date);
    focus_view();
}

void CvornDoc::OnMachineRegister() {
    Cengine& e = theEngine;
    if (e.m_language >= 2) {
        vorn::message_box("the register editor is in Chinese only: choose Chinese as 'language' in the options (P), "
                          "then open it again");
        return;
    }
    if (!register_firmware_ok(e.m_board_date))
        vorn::message_box("主板程序太老,要6代主板程序并且升级到6240911以后的版本");
    if (op() && op()->run_register_editor() == 1) UpdateAllViews();
    focus_view();
}

void CvornDoc::OnHeightUp() {
    UploadHeightMap();
    focus_view();
}

void CvornDoc::OnHeightDown() {
    DownloadHeightMap();
    focus_view();
}

void CvornDoc::OnHeightOpen() {
    vorn::FileDialog d;
    d.open = true;
    d.filter = "het File (*.het)";
    reset_view_interaction();
    if (op() && op()->choose_file(d) == 1 && !d.chosen.empty()) LoadHeightMap(d.chosen[0]);
    focus_view();
}

void CvornDoc::OnHeightSave() {
    vorn::FileDialog d;
    d.open = false;
    d.filter = "het Files (*.het)";
    d.default_suffix = "het";
    reset_view_interaction();
    if (op() && op()->choose_file(d) == 1 && !d.chosen.empty()) SaveHeightMap(d.chosen[0]);
    focus_view();
}

void CvornDoc::RestartWithSwitch(int* setting, const char* en, const char* zh) {
    Cengine& e = theEngine;
    *setting = 1 - *setting;
    e.save_params(0);
    e.save_params(1);  // the backup
    QuitForRestart(en, zh);
    focus_view();
}

void CvornDoc::QuitForRestart(const char* en, const char* zh) {
    Cengine& e = theEngine;
    e.message(en, zh);
    // The controller is told to drop its link state before the program goes.
    if (e.m_sock_connected) e.close_machine_link(kLinkClosePauseMs);
    if (op()) op()->quit(0);
}

void CvornDoc::OnShowMachine() { RestartWithSwitch(&theEngine.m_show_machine_window, "need reopen: restart the program", "需要重启本软件,"); }

void CvornDoc::OnVerticalSplit() { RestartWithSwitch(&theEngine.m_layout_vertical, "need reopen: the window layout changed, restart the program",
                      "改变了界面需要重启本软件,"); }
