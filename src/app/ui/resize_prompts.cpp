// The window's answer to the resize dialog.
#include "app/ui/main_frame.h"
#include "widgets/prompt_title.h"
#include "commands/ui/resize_form.h"

int CMainFrame::ask_resize(CresizeDlg& d) {
    ResizeForm form(d, this);
    return exec_prompt(form, m_doc);
}
