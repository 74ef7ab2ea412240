// The open dialog's preview (src/import/open_preview.h). The reader is chosen by the preview
// table of the dispatcher in frame.cpp.
#include "import/open_preview.h"

#include <filesystem>
#include <system_error>

#include "engine/engine.h"
#include "import/frame.h"
#include "platform/operator.h"

namespace vorn {

OpenPreview::OpenPreview(Cengine& e)
    : m_start_count(e.piece_count()), m_start_remarks(static_cast<int>(e.m_remarks.size())), m_engine(e) {}

void OpenPreview::OnFileNameChange(const std::string& path) {
    if (path.empty() || path == m_last_path) return;
    m_last_path = path;
    Cengine& e = m_engine;
    if (e.m_add_file) {
        // Only what an earlier preview added goes; a file that added nothing leaves the backup
        // standing. Remarks count too: a file of texts alone adds no piece.
        if (e.piece_count() > m_start_count || static_cast<int>(e.m_remarks.size()) > m_start_remarks)
            e.restore_original_pieces();
    } else {
        e.new_document(nullptr);
    }
    std::error_code ec;
    // Only regular files: a FIFO under the cursor must neither hang the dialog nor raise a box.
    if (std::filesystem::is_regular_file(path, ec)) e.read_by_extension(path, static_cast<int>(ImportFrom::preview));
    if (!e.m_add_file) e.close_to_axis();
    if (Operator* op = the_operator()) op->redraw();
}

}  // namespace vorn
