// The window's answers to the shape and placement dialogs.
#include "app/ui/main_frame.h"
#include "widgets/prompt_title.h"
#include "commands/ui/shape_forms.h"

namespace {
// Form comes first because each caller names it, while Dialog is deduced from d:
// run_form<ArcForm>(d, this, m_doc) needs no mention of ArcDialog.
template <class Form, class Dialog>
int run_form(Dialog& d, QWidget* parent, const CvornDoc* doc) {
    // The form lives only for this call, whereas d belongs to the caller and outlasts it.
    Form form(d, parent);
    return exec_prompt(form, doc);
}
}  // namespace

// This and the calls below differ only in their form type; each passes the main window as parent.
int CMainFrame::ask_arc(vorn::ArcDialog& d) { return run_form<ArcForm>(d, this, m_doc); }
int CMainFrame::ask_line(vorn::LineDialog& d) { return run_form<LineForm>(d, this, m_doc); }
int CMainFrame::ask_rect(vorn::RectDialog& d) { return run_form<RectForm>(d, this, m_doc); }
int CMainFrame::ask_table2(vorn::Table2Dialog& d) { return run_form<Table2Form>(d, this, m_doc); }
int CMainFrame::ask_table3(vorn::Table3Dialog& d) { return run_form<Table3Form>(d, this, m_doc); }
int CMainFrame::ask_arrcopy(vorn::ArrcopyDialog& d) { return run_form<ArrcopyForm>(d, this, m_doc); }
int CMainFrame::ask_text(vorn::TextDialog& d) { return run_form<TextForm>(d, this, m_doc); }
