// The File menu's saving and export commands: PCE (current and old version), ARR, the
// machine PLT or DXF, the built-in HPGL text, the projector spool, the U-disk job file and its
// folder. They choose the file, call the writer and report; none records into the flow.
#include <filesystem>

#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/cline.h"
#include "machine/feedback.h"
#include "machine/outputs.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::focus_view;


// With no pieces the command shows its message and does nothing else.
bool have_graph(const char* en, const char* zh) {
    if (!theEngine.m_pieces.empty()) return true;
    theEngine.message(en, zh);
    return false;
}

// The save prompt of one command; the chosen path, or "" on Cancel (the view has the focus).
std::string ask_save_path(const char* suffix, const char* filter, const std::string& folder = "",
                          bool confirm_overwrite = true) {
    const Cengine& e = theEngine;
    vorn::FileDialog d;
    d.open = false;
    d.filter = filter;
    // The drawing's own name and folder, with this command's suffix, unless the command
    // names its folder.
    const std::filesystem::path drawing(e.m_file_path);
    d.folder = folder.empty() && !e.m_file_path.empty() ? drawing.parent_path().string() : folder;
    std::string name = e.m_job_name.empty() ? drawing.stem().string() : e.m_job_name;
    if (!name.empty()) name += std::string(".") + suffix;
    d.default_name = name;
    d.default_suffix = suffix;
    d.confirm_overwrite = confirm_overwrite;
    if (!op() || !op()->choose_file(d) || d.chosen.empty()) {
        focus_view();
        return "";
    }
    return d.chosen.front();
}

// A written file gets its success line; one that could not be written says so, so that an
// earlier success line is not taken for this save.
void report_save(CvornDoc& doc, int result, const char* prefix, const std::string& path) {
    if (result == 0) {
        doc.SetTitle(path);  // the drawing on show is now this file
        doc.m_message = prefix + path + "\"";
        show_status(doc.m_message, 0);
    } else if (result == kWriteCannotCreate) {
        vorn::message_box(theEngine.lang_text("save file failed: ", "保存文件失败: ") + path);
    }
}

bool has_extension(const std::string& path, const char* ext) {
    return vorn::iequals(std::filesystem::path(path).extension().string(), std::string(".") + ext);
}

}  // namespace

void CvornDoc::bind_saving_commands() {
    bind_commands({
        {57603, &CvornDoc::OnSaveAsPce},
        {57604, &CvornDoc::OnSaveAsArr},
        {33342, &CvornDoc::OnSaveAsOldPce},
        {32913, &CvornDoc::OnSaveAsPlt},
        {32887, &CvornDoc::OnSaveAsMachinePlt},
        {33137, &CvornDoc::OnToProjector},
        {33175, &CvornDoc::OnToUsbDisk},
        {33176, &CvornDoc::OnOpenUsbDir},
    });
}

void CvornDoc::OnSaveAsPce() {
    Cengine& e = theEngine;
    if (!have_graph("have no graph", "have no graph 没图形")) return;
    focus_view();
    reset_view_interaction();
    const std::string path = ask_save_path("pce", "pce Files (*.pce)");
    if (path.empty()) return;
    report_save(*this, e.write_pce(path, e.m_pce_version, 0), "save pce \"", path);
    focus_view();
}

void CvornDoc::OnSaveAsArr() {
    Cengine& e = theEngine;
    if (!have_graph("the drawing is empty", "没图形")) return;
    reset_view_interaction();
    const std::string path = ask_save_path("arr", "arr Files (*.arr)");
    if (path.empty()) return;
    report_save(*this, e.write_arr(path), "save \"", path);
    focus_view();
}

void CvornDoc::OnSaveAsOldPce() {
    Cengine& e = theEngine;
    if (!have_graph("have no graph", "have no graph 没图形")) return;
    focus_view();
    reset_view_interaction();
    // A companion program picks the file up from its folder: the dialog starts there and
    // replacing the previous job there is the rule, not a question.
    const bool companion = e.m_ask_on_exit != 0;
    std::string folder;
    if (companion) {
        std::string dir = vorn::resolve_setting_path(e.m_projector_path, e.m_exe_dir);
        if (vorn::dir_exists(dir)) folder = dir;
    }
    const std::string path = ask_save_path("pce", "pce Files (*.pce)", folder, !companion);
    if (path.empty()) return;
    e.smash_arcs(0);
    e.end_edit(410);
    report_save(*this, e.write_pce(path, 1, 0), "save old pce \"", path);
    if (companion) {
        // The folder is the path's directory part: a folder named after the file stays whole.
        const std::filesystem::path p(path);
        e.m_job_name = p.filename().string();
        std::string dir = p.parent_path().string();
        if (dir.empty() || dir.back() != '/') dir += '/';
        e.m_projector_path = dir;
    }
    focus_view();
}

void CvornDoc::OnSaveAsPlt() {
    Cengine& e = theEngine;
    if (!have_graph("have no graph", "have no graph 没图形")) return;
    focus_view();
    e.build_path_list(0, 0);
    if (e.m_lines.empty()) return;
    if (!lines_writable(e, e.m_lines)) return;
    reset_view_interaction();
    const std::string path = ask_save_path("plt", "plt Files (*.plt)");
    if (path.empty()) return;
    show_status("start create plt file", 0);
    const int r = vorn::write_file_atomic(path, hpgl_save_text(e.m_lines, e.m_special_mode == kSpecialPltTwoDecimals)) ? 0 : 2;
    report_save(*this, r, "save plt \"", path);
    focus_view();
}

void CvornDoc::OnSaveAsMachinePlt() {
    Cengine& e = theEngine;
    if (!have_graph("the drawing is empty", "没图形")) return;
    reset_view_interaction();
    const std::string path = ask_save_path("plt", "plt Files (*.plt);;dxf Files (*.dxf)");
    if (path.empty()) return;
    if (has_extension(path, "plt")) {
        e.build_path_list(0, 0);
        report_save(*this, e.write_plt(path, 0), "save machine plt \"", path);
    } else if (has_extension(path, "dxf")) {
        report_save(*this, e.write_dxf(path), "save machine dxf \"", path);
    }
    focus_view();
}

void CvornDoc::OnToProjector() {
    theEngine.write_spool_arr();
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnToUsbDisk() {
    Cengine& e = theEngine;
    if (e.m_beams >= 2) {
        e.message("two beam can not", "双横梁机器不能导出U盘加工文件");
        return;
    }
    // Always asked: the number decides which job file on the disk is replaced.
    Cpar1 d;
    d.values[0] = 0;
    d.value_captions[0] = e.lang_text("0--9", "文件编号(0-9)");
    if (d.DoModal() != IDOK) {
        focus_view();
        return;
    }
    const double v = d.values[0];
    if (!(v >= 0 && v <= 9)) {
        e.message("0--9", "编号要0--9");
        return;
    }
    e.m_usb_file_number = static_cast<int>(v);
    SendToMachine(0, 1);
    e.end_edit(kEditKeepPaging);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnOpenUsbDir() {
    if (op()) op()->open_folder(theEngine.m_usb_dir);
    focus_view();
}
