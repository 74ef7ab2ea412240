// Files dropped on the view: the first local file of the drop opens with the drop's reader
// table, once or, with "copy add" on, as copies side by side; then the output line, the title
// and the repaint. The readers and their table are in src/import/.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "machine/feedback.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/open_kind.h"
#include "ui/window_frame.h"
#include "view/vorn_view.h"

namespace {

// The first local file of a drop; empty when the drop holds none or its first local entry is
// a folder (nothing a reader could open).
std::string dropped_file(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) return {};
        return path.toStdString();
    }
    return {};
}

// How many pieces of work the operator has cancelled in this window so far.
int cancelled_works(const QWidget& view) {
    const widgets::WindowFrame* frame = widgets::frame_of(&view);
    return frame ? frame->work_cancelled_count() : 0;
}

}  // namespace

void CvornView::dragEnterEvent(QDragEnterEvent* ev) {
    if (!dropped_file(ev->mimeData()).empty()) ev->acceptProposedAction();
}

void CvornView::dragMoveEvent(QDragMoveEvent* ev) {
    if (!dropped_file(ev->mimeData()).empty()) ev->acceptProposedAction();
}

void CvornView::dropEvent(QDropEvent* ev) {
    const std::string path = dropped_file(ev->mimeData());
    if (path.empty()) return;
    ev->acceptProposedAction();
    OnDropFiles(path);
}

int CvornView::OnDropFiles(const std::string& path) {
    Cengine& e = theEngine;
    const int add_before = e.m_add_file;
    int count = 1;
    if (e.m_copy_add) {
        // Cancel keeps the stored count: the drop still happens. Every copy is added.
        count = CvornDoc::AskCopyCount();
        e.m_add_file = 1;
    }

    const StartKind kind = open_kind(path);
    bool picture = false;
    for (int i = 0; i < count; ++i) {
        const int cancels = cancelled_works(*this);
        const int rc = e.read_by_extension(path, static_cast<int>(ImportFrom::drop));
        // A read the operator cancelled has said so and left the drawing as it was: the title,
        // the history and the status line keep telling of that drawing.
        if (rc != 0 && cancelled_works(*this) != cancels) break;
        if (kind == StartKind::picture) picture = true;
        // The processing is for the drawing this drop brought: a file that gave nothing would
        // otherwise process the drawing that was already there a second time.
        if (rc == 0 && e.m_auto_optimize && !e.m_add_file && kind != StartKind::job && kind != StartKind::picture) {
            if (e.m_exe_flow) e.run_flow(0, 0, 0);
            else e.after_open(0);
        }
        e.m_start_path = path;
        m_doc->m_shell_text = "drop \"" + path + "\"";
        std::string size;
        if (!picture) {
            e.update_extents(1);
            size = vorn::c_format("(dX=%.2f,dY=%.2f)", e.m_ext_max_x - e.m_ext_min_x, e.m_ext_max_y - e.m_ext_min_y);
        }
        show_output_line(m_doc->m_shell_text + size + vorn::opened_file_notes(e.m_language));
        m_doc->SetTitle(path);
        if (e.m_instance_mode == 2) CvornDoc::write_title_file(path);
        e.m_start_title = CvornDoc::start_title(path);
        e.end_edit(20);
        update();
        if (vorn::Operator* op = vorn::the_operator()) {
            op->add_to_history(path);
            op->show_current_page();
        }
    }

    e.m_repaint_ticks = 1;
    e.m_add_file = add_before;
    m_doc->SetModifiedFlag(0);
    return 0;
}
