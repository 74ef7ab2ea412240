// The File menu's two commands that read a drawing with the older methods: "open plt old..."
// (the statement method of HPGL) and "open dxf old..." (the segment method of DXF). A plain
// dialog without preview, one file, then the after-open processing, the output line, the
// window title and "title.txt" as the other open commands give them.
#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "machine/feedback.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::focus_view;

constexpr const char* kPltFilter = "Files (*.plt *.hpg *.hpgl *.pmd);;plt Files (*.plt);;hpg Files (*.hpg);;"
                                   "hpgl Files (*.hpgl)";
constexpr const char* kOldDxfFilter = "dxf Files (*.dxf)";



std::string old_extension_of(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string old_file_title(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

}  // namespace

void CvornDoc::bind_old_open_commands() {
    bind_commands({
        {32915, &CvornDoc::OnOpenPltOld},
        {33304, &CvornDoc::OnOpenDxfOld},
    });
}

void CvornDoc::OnOpenPltOld() { open_with_old_method(false); }

void CvornDoc::OnOpenDxfOld() { open_with_old_method(true); }

void CvornDoc::open_with_old_method(bool dxf) {
    Cengine& e = theEngine;
    if (dxf) focus_view();
    reset_view_interaction();
    vorn::FileDialog d;
    d.filter = dxf ? kOldDxfFilter : kPltFilter;
    if (!op() || !op()->choose_file(d) || d.chosen.empty()) {
        focus_view();
        return;
    }
    const std::string path = d.chosen.front();
    e.m_file_path = path;
    e.m_job_name = old_file_title(path);
    const std::string ext = old_extension_of(path);
    vorn::ReadWatch watch(e);
    int rc = -2;
    if (dxf && vorn::iequals(ext, "dxf")) rc = e.read_dxf_old(path);
    if (!dxf && (vorn::iequals(ext, "plt") || vorn::iequals(ext, "hpg") || vorn::iequals(ext, "hpgl") ||
                 vorn::iequals(ext, "pmd")))
        rc = e.read_hpgl_old(path);
    // A failed read has said why; it is no open and gets no open line.
    if (rc != -2 && watch.checked(e, rc, path, false) != 0) {
        UpdateAllViews();
        focus_view();
        return;
    }
    // A drawing that replaced the one before gets the configured processing.
    if (e.m_auto_optimize && !e.m_add_file) {
        if (e.m_exe_flow) e.run_flow(0, 0, 0);
        else e.after_open(0);
    }
    m_message = "open \"" + path + "\"";
    if (!dxf) {
        e.update_extents(1);
        m_message += vorn::c_format("(dX=%.2f,dY=%.2f)", e.m_ext_max_x - e.m_ext_min_x, e.m_ext_max_y - e.m_ext_min_y);
    }
    m_message += vorn::opened_file_notes(e.m_language);
    show_output_line(m_message);
    SetTitle(path);
    if (e.m_instance_mode == 2) write_title_file(path);
    UpdateAllViews();
    e.end_edit(20);
    focus_view();
}
