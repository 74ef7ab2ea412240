// The File menu's open commands: the general open (several files at once, repeated copies,
// adding), add file, open dxf, and the log folder. Each file is read through the open table of
// the import dispatcher, then gets the after-open processing, the output line, the window
// title and "title.txt". The dialogs preview every selection (import/open_preview.h).
#include <string>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/handler_common.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "import/open_preview.h"
#include "machine/feedback.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/write_report.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::focus_view;

// Patterns as the window's dialog takes them; .splt, .eps and .tav open when typed.
constexpr const char* kOpenFilter =
    "Files (*.plt *.dxf *.svg *.pdf *.ai *.pce *.hpg *.hpgl *.pmd *.nc *.gbr *.ger *.cut *.xml *.json *.arr "
    "*.zzf *.bmp *.jpg *.png);;"
    "plt Files (*.plt);;dxf Files (*.dxf);;svg Files (*.svg);;pdf Files (*.pdf);;ai Files (*.ai);;"
    "hpg Files (*.hpg);;hpgl Files (*.hpgl);;bitmap Files (*.bmp *.jpg *.png);;nc Files (*.nc);;"
    "gbr Files (*.gbr);;ger Files (*.ger);;cut Files (*.cut);;xml Files (*.xml);;json Files (*.json);;"
    "arr Files (*.arr);;zzf Files (*.zzf);;pce Files (*.pce)";
constexpr const char* kDxfFilter = "dxf Files (*.dxf)";
constexpr const char* kPdfAiFilter = "Files (*.pdf *.ai);;pdf Files (*.pdf);;ai Files (*.ai)";

constexpr int kMaxFileCopies = 100;

// Shows an open dialog whose every new selection is previewed; the chosen paths, none on Cancel.
std::vector<std::string> run_open_dialog(const char* filter, bool multiple) {
    vorn::OpenPreview preview(theEngine);
    vorn::FileDialog d;
    d.filter = filter;
    d.multiple = multiple;
    d.preview = [&preview](const std::string& path) { preview.OnFileNameChange(path); };
    if (!op() || !op()->choose_file(d)) return {};
    return d.chosen;
}

std::string extension_of(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

bool is_one_of(const std::string& ext, std::initializer_list<const char*> list) {
    for (const char* x : list)
        if (vorn::iequals(ext, x)) return true;
    return false;
}

// The name without folder, up to its first dot: the job's name in logs and machine notices.
std::string file_title(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

// A drawing that replaced the one before gets the configured processing; an added one, a job
// file or a picture keeps what the file holds.
void process_opened(Cengine& e, bool job) {
    if (!e.m_auto_optimize || e.m_add_file || job) return;
    if (e.m_exe_flow) e.run_flow(0, 0, 0);
    else e.after_open(0);
}

// What follows every read: the output line (with the drawing's size unless a picture was
// opened), the window title, "title.txt", the redraw and the end of the read's edit. A file
// that could not be read leaves the drawing, so the title keeps naming that drawing.
void finish_open(CvornDoc& doc, const std::string& path, bool with_size) {
    Cengine& e = theEngine;
    doc.m_message = "open \"" + path + "\"";
    if (with_size) {
        e.update_extents(1);
        doc.m_message += vorn::c_format("(dX=%.2f,dY=%.2f)", e.m_ext_max_x - e.m_ext_min_x, e.m_ext_max_y - e.m_ext_min_y);
    }
    doc.m_message += vorn::opened_file_notes(e.m_language);
    show_output_line(doc.m_message);
    doc.SetTitle(path);
    if (e.m_instance_mode == 2) CvornDoc::write_title_file(path);
    doc.UpdateAllViews();
    e.end_edit(20);
    if (op()) op()->add_to_history(path);
    if (op()) op()->show_current_page();
}

}  // namespace

void CvornDoc::bind_file_open_commands() {
    bind_commands({
        {57601, &CvornDoc::OnFileOpen},
        {33290, &CvornDoc::OnAddFile},
        {33212, &CvornDoc::OnOpenDxf},
        {33363, &CvornDoc::OnOpenPdfAi},
        {33164, &CvornDoc::OnOpenLogDir},
    });
}

void CvornDoc::write_title_file(const std::string& path) {
    // The companion program is optional: a file that cannot be written is named and left.
    vorn::write_file_reported(theEngine.m_exe_dir + "title.txt", "\xFF\xFE" + vorn::utf8_to_utf16le(path));
}

std::string CvornDoc::start_title(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(0, dot);
}

void CvornDoc::OpenHistoryFile(const std::string& path) {
    Cengine& e = theEngine;
    // The drawing goes first: an entry whose file is gone, or of a type the history does not
    // read, leaves an empty drawing under its name.
    e.new_document(nullptr);
    e.read_by_extension(path, static_cast<int>(ImportFrom::history));
    process_opened(e, vorn::iends_with(path, ".tav") || vorn::iends_with(path, ".arr") ||
                          vorn::iends_with(path, ".pce"));
    e.m_start_path = path;
    m_shell_text = "history file \"" + path + "\"";
    e.update_extents(1);
    show_output_line(m_shell_text + vorn::c_format("(dX=%.2f,dY=%.2f)", e.m_ext_max_x - e.m_ext_min_x,
                                                   e.m_ext_max_y - e.m_ext_min_y) +
                     vorn::opened_file_notes(e.m_language));
    SetTitle(path);
    if (e.m_instance_mode == 2) write_title_file(path);
    e.m_start_title = start_title(path);
    e.end_edit(20);
    UpdateAllViews();
    SetModifiedFlag(0);
}

int CvornDoc::AskCopyCount() {
    Cengine& e = theEngine;
    // Asked whatever the ask-parameters switch says: the copies are the point of this mode.
    const bool en = e.m_language >= 2;
    Cpar2 d;
    d.values[0] = e.m_copy_count;
    d.value_captions[0] = en ? "count" : "打开的次数";
    d.values[1] = e.m_add_file_gap;
    d.value_captions[1] = en ? "gap" : "文件之间间隔";
    bool refused = false;
    if (d.DoModal() == IDOK) {
        int typed = 0;
        // A count no int holds is refused by the conversion and then counts as too large.
        if (typed_to_int_quiet(d.values[0], &typed)) e.m_copy_count = typed;
        else refused = true;
        e.m_add_file_gap = d.values[1];
    }
    if (refused || e.m_copy_count > kMaxFileCopies) {
        vorn::message_box("count is too large");
        e.m_copy_count = 1;
        return 0;
    }
    return e.m_copy_count;
}

void CvornDoc::OnFileOpen() {
    Cengine& e = theEngine;
    // The preview replaces the drawing while the operator browses: it is kept to come back.
    e.save_original_pieces();
    const int add_before = e.m_add_file;
    if (e.m_copy_add) e.m_add_file = 1;
    reset_view_interaction();
    std::vector<std::string> files = run_open_dialog(kOpenFilter, !e.m_copy_add);
    if (files.empty()) {
        e.restore_original_pieces();
        UpdateAllViews();
        e.m_add_file = add_before;
        focus_view();
        return;
    }

    int count = 1;
    if (e.m_copy_add) {
        count = AskCopyCount();
        e.m_add_file = 1;
    }
    // Added files go beside the drawing from before the dialog, not beside the preview.
    if (e.m_add_file) e.restore_original_pieces();

    bool job = false, picture = false;  // once set, for the rest of this command
    for (int copy = 0; copy < count; ++copy) {
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string& path = files[i];
            if (i > 0) e.m_add_file = 1;
            e.m_file_path = path;
            e.m_job_name = file_title(path);
            const std::string ext = extension_of(path);
            if (is_one_of(ext, {"arr", "tav", "pce"})) job = true;
            if (is_one_of(ext, {"jpg", "bmp", "png"})) job = picture = true;
            // A failed read has said why; it is no open: no open line, and the title keeps its name.
            if (e.read_by_extension(path, static_cast<int>(ImportFrom::open)) != 0) {
                e.update_extents(1);
                UpdateAllViews();
                continue;
            }
            process_opened(e, job);
            finish_open(*this, path, !picture);
        }
    }
    e.m_add_file = add_before;
    focus_view();
}

void CvornDoc::OnAddFile() {
    Cengine& e = theEngine;
    const int add_before = e.m_add_file;
    e.m_add_file = 1;
    OnFileOpen();
    e.m_add_file = add_before;
}

namespace {

// The single-file open commands of one format family: the dialog with its filter, the reader
// the chosen file's extension calls, then the steps every open command takes.
void open_one(CvornDoc& doc, const char* filter, int (*read)(Cengine&, const std::string& path)) {
    Cengine& e = theEngine;
    focus_view();
    doc.reset_view_interaction();
    e.save_original_pieces();
    std::vector<std::string> files = run_open_dialog(filter, false);
    if (files.empty()) {
        e.restore_original_pieces();
        doc.UpdateAllViews();
        focus_view();
        return;
    }
    if (e.m_add_file) e.restore_original_pieces();
    const std::string& path = files.front();
    e.m_file_path = path;
    e.m_job_name = file_title(path);
    vorn::ReadWatch watch(e);
    if (watch.checked(e, read(e, path), path, false) != 0) {
        e.update_extents(1);
        doc.UpdateAllViews();
        focus_view();
        return;
    }
    process_opened(e, false);
    finish_open(doc, path, true);
    focus_view();
}

}  // namespace

void CvornDoc::OnOpenDxf() {
    open_one(*this, kDxfFilter, [](Cengine& e, const std::string& path) {
        return vorn::iequals(extension_of(path), "dxf") ? e.read_dxf(path) : -2;
    });
}

void CvornDoc::OnOpenPdfAi() {
    open_one(*this, kPdfAiFilter, [](Cengine& e, const std::string& path) {
        const std::string ext = extension_of(path);
        if (vorn::iequals(ext, "pdf")) return e.import_pdf(path);
        if (vorn::iequals(ext, "ai")) return e.read_ai(path);
        return -2;
    });
}

void CvornDoc::OnOpenLogDir() {
    if (MakeLogFolders() == 0 && op()) op()->open_folder(theEngine.m_log_dir);
    focus_view();
}
