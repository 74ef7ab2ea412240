// The window's answer to the text-table dialog.
#include "app/ui/main_frame.h"
#include "commands/ui/text_table_form.h"

int CMainFrame::ask_text_table(vorn::TextTableDialog& d) {
    TextTableForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
