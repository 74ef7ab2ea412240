// The commands that run the main flow, a text batch file or the monitor folder on demand.
// Each prepares a little state, calls the runner, updates the views and gives the keys back
// to the drawing view.
#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/open_preview.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::focus_view;
}  // namespace

void CvornDoc::bind_batch_commands() {
    bind_commands({
        {33433, &CvornDoc::OnExecuteTxt},
        {33528, &CvornDoc::OnExeOperateList},
        {33529, &CvornDoc::OnExeOperateListDlg},
        {32807, &CvornDoc::OnReadMonitorDir},
    });
}

void CvornDoc::OnExecuteTxt() {
    Cengine& e = theEngine;
    vorn::OpenPreview preview(e);
    vorn::FileDialog d;
    d.filter = "txt Files (*.txt)";
    d.preview = [&preview](const std::string& path) { preview.OnFileNameChange(path); };
    e.save_original_pieces();
    reset_view_interaction();
    if (!op() || !op()->choose_file(d) || d.chosen.empty()) {
        e.restore_original_pieces();
    } else {
        e.m_file_path = d.chosen.front();
        const std::string& path = e.m_file_path;
        // The preview is not the drawing: the batch adds beside the drawing from before the
        // dialog, and a file that is no batch file leaves that drawing as it was.
        e.restore_original_pieces();
        size_t dot = path.rfind('.');
        if (dot != std::string::npos && vorn::iequals(path.substr(dot + 1), "txt")) e.run_txt_batch(path);
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnExeOperateListDlg() {
    Cengine& e = theEngine;
    // The flow must not record its own commands into the flow it runs.
    if (e.m_flow_recording) {
        e.m_flow_recording = 0;
        if (op()) op()->flow_recording_stopped();
    }
    RunOperationList(0, 0);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnExeOperateList() {
    Cengine& e = theEngine;
    const uint32_t t0 = vorn::ticks_ms();
    e.run_flow(0, 0, 0);
    e.end_edit(1);
    const int ms = static_cast<int>(vorn::ticks_ms() - t0);
    show_output_line(vorn::own_format(vorn::Own::optimise_took, ms));
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnReadMonitorDir() {
    Cengine& e = theEngine;
    const int plt = e.m_monitor_plt, dxf = e.m_monitor_dxf, del = e.m_del_monitor;
    e.m_monitor_plt = e.m_monitor_dxf = 1;
    e.m_del_monitor = 0;
    if (ReadMonitorFolders(0) < 1) {
        e.message(("the monitor folder holds no PLT or DXF file:\n\n" + e.m_monitor_dir).c_str(),
                  ("监控目录里面没有plt和dxf文件\n\n" + e.m_monitor_dir).c_str());
    } else {
        e.end_edit(20);
        UpdateAllViews();
    }
    e.m_monitor_plt = plt;
    e.m_monitor_dxf = dxf;
    e.m_del_monitor = del;
    focus_view();
}
