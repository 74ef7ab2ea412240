// The window's answer to the text-table dialog.
#include "app/ui/main_frame.h"
#include "widgets/prompt_title.h"
#include "commands/ui/text_table_form.h"

int CMainFrame::ask_text_table(vorn::TextTableDialog& d) {
    TextTableForm form(d, this);
    return exec_prompt(form, m_doc);
}
