// The window's answer to the select tools dialog.
#include "app/ui/main_frame.h"
#include "widgets/prompt_title.h"
#include "commands/ui/select_form.h"

int CMainFrame::ask_select(CselectDlg& d) {
    SelectForm form(d, this);
    return exec_prompt(form, m_doc);
}
