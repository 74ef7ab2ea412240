// The file-name string and projector zone dialogs: their lists, captions and the one reaction
// to a change that reaches the engine.
#include "commands/small_dialogs.h"

#include "engine/engine.h"

// Fills the send-name and projector dialogs' lists and captions by language and shows them through
// the operator interface; without an operator, DoModal returns IDCANCEL. The constructor installs
// the reaction to a mode change, so it is in place before the dialog is shown.
CsendstrDlg::CsendstrDlg() {
    mode_changed = [](vorn::SendNameDialog& d) {
        theEngine.m_send_name_mode = d.mode;
        // Mode 1 shows the stored send name; the other modes, 0 and 2, both show the job name.
        d.text = d.mode == 1 ? theEngine.m_send_name : theEngine.m_job_name;
    };
}

int CsendstrDlg::DoModal() {
    const bool zh = theEngine.m_language < 2;
    if (zh)
        choices = {"发送图形时不用发送文件名", "先显示上次设定的文件名再发送", "先显示本来的文件名再发送"};
    else
        choices = {"no auto send", "set file name", "get file name"};
    vorn::Operator* op = vorn::the_operator();
    return op && op->ask_send_name(*this) ? IDOK : IDCANCEL;
}

int CprojDlg::DoModal() {
    const bool zh = theEngine.m_language < 2;
    count_caption = zh ? "投影仪数量" : "proj count";
    hint = zh ? "下面是设置每个投影仪负责投射vorn软件里面哪块区域的样片" : "";
    const char* en_cols[4] = {"sx", "EX", "sy", "EY"};
    const char* zh_cols[4] = {"起点x", "终点X", "起点y", "终点Y"};
    // Both caption arrays must keep the same column order, start then end for x, then for y.
    for (int k = 0; k < 4; ++k) column_captions[k] = zh ? zh_cols[k] : en_cols[k];
    vorn::Operator* op = vorn::the_operator();
    return op && op->ask_projectors(*this) ? IDOK : IDCANCEL;
}
