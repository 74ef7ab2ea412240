// The window's answers to the milling frame and concave template dialogs.
#include "app/ui/main_frame.h"
#include "widgets/prompt_title.h"
#include "commands/ui/concave_form.h"
#include "commands/ui/frame_form.h"

int CMainFrame::ask_frame(CframeDlg& d) {
    FrameForm form(d, this);
    return exec_prompt(form, m_doc);
}

int CMainFrame::ask_concave(CconcaveDlg& d) {
    ConcaveForm form(d, this);
    return exec_prompt(form, m_doc);
}
