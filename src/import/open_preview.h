// The open dialog's preview: each file the operator selects is read into the drawing at once,
// with the readers a real open uses, so the drawing shows before the operator confirms. The
// commands that show the dialog back the drawing up first and put it back on Cancel.
#pragma once

#include <string>

class Cengine;

namespace vorn {

class OpenPreview {
public:
    explicit OpenPreview(Cengine& e);

    // Called with the dialog's selection whenever it changes. Without appending the drawing
    // becomes the selected file alone, its corner at the origin; with appending it is the
    // backup plus the file beside it. A repeated path reads nothing; a folder or an
    // extension no reader knows leaves the empty drawing (or the backup).
    void OnFileNameChange(const std::string& path);

    int m_start_count = 0;    // pieces when the dialog was built
    int m_start_remarks = 0;  // and remarks
    std::string m_last_path;  // the path previewed last

private:
    Cengine& m_engine;
};

}  // namespace vorn
