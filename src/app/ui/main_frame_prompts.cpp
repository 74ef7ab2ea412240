// The window's answers to the commands' dialogs: each asked through the program's table of
// prompts, which the window folders of the dialogs fill (ui/prompt_table.h).
#include "app/ui/main_frame.h"
#include "ui/prompt_table.h"

namespace {

// Values is deduced from the argument's declared type, the one thing here that tells one prompt
// from another. The object goes on by reference, not copied, and the table's int comes back
// unchanged.
template <class Values>
int ask_prompt(Values& d, QWidget* parent, const CvornDoc* doc) {
    return widgets::prompt_table().ask(d, parent, doc);
}

}  // namespace

// The request lives only for this call, so the caller gets the int and nothing else written into
// it. Both fields are plain ints filled by position: (3, 20) gives {3, 20}, and swapping them
// would still compile.
int CMainFrame::run_machine_params(int board_id, int board_date) {
    widgets::MachineParamsRequest r{board_id, board_date};
    return ask_prompt(r, this, m_doc);
}

// Takes no input: the request's type alone selects the prompt.
int CMainFrame::run_register_editor() {
    widgets::RegisterEditorRequest r;
    return ask_prompt(r, this, m_doc);
}

// From here down the caller owns d and can read it after the call returns. The parent is this
// window itself, where ask_params and choose_file go through box_parent.
int CMainFrame::ask_send_name(vorn::SendNameDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_projectors(vorn::ProjectorDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_text_table(vorn::TextTableDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_frame(CframeDlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_concave(CconcaveDlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_arc(vorn::ArcDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_line(vorn::LineDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_rect(vorn::RectDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_table2(vorn::Table2Dialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_table3(vorn::Table3Dialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_arrcopy(vorn::ArrcopyDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_text(vorn::TextDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_sort(vorn::SortDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_sp_order(vorn::SpOrderDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_offset(vorn::OffsetDialog& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_resize(CresizeDlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_select(CselectDlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_industry(Cindustrysel& d) { return ask_prompt(d, this, m_doc); }
// CconfigDlg and Cconfig1Dlg are separate types, so this and the next method make separate
// requests of the table despite identical bodies.
int CMainFrame::ask_config(CconfigDlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_quick_config(Cconfig1Dlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_pen_rules(CpartspDlg& d) { return ask_prompt(d, this, m_doc); }
int CMainFrame::ask_pen_offsets(CoffsetspDlg& d) { return ask_prompt(d, this, m_doc); }
