// The window's answers to the shape and placement dialogs.
#include "app/ui/main_frame.h"
#include "commands/ui/shape_forms.h"

namespace {
template <class Form, class Dialog>
int run_form(Dialog& d, QWidget* parent) {
    Form form(d, parent);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
}  // namespace

int CMainFrame::ask_arc(vorn::ArcDialog& d) { return run_form<ArcForm>(d, this); }
int CMainFrame::ask_line(vorn::LineDialog& d) { return run_form<LineForm>(d, this); }
int CMainFrame::ask_rect(vorn::RectDialog& d) { return run_form<RectForm>(d, this); }
int CMainFrame::ask_table2(vorn::Table2Dialog& d) { return run_form<Table2Form>(d, this); }
int CMainFrame::ask_table3(vorn::Table3Dialog& d) { return run_form<Table3Form>(d, this); }
int CMainFrame::ask_arrcopy(vorn::ArrcopyDialog& d) { return run_form<ArrcopyForm>(d, this); }
int CMainFrame::ask_text(vorn::TextDialog& d) { return run_form<TextForm>(d, this); }
