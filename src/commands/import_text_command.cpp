// "import text": the text-table dialog with the height of the notes preset; its own buttons
// make the rectangles.
#include "commands/text_table_dialog.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"

void CvornDoc::bind_import_text_commands() { bind_commands({{33413, &CvornDoc::OnImportText}}); }

void CvornDoc::OnImportText() {
    CtxtfileDlg d;
    d.height = theEngine.m_text_height;
    d.DoModal();
    UpdateAllViews();
    if (vorn::Operator* op = vorn::the_operator()) op->focus_view();
}
