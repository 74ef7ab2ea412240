// The window's answers to the file-name string and projector zone dialogs.
#include "app/ui/main_frame.h"
#include "widgets/prompt_title.h"
#include "commands/ui/projector_form.h"
#include "commands/ui/send_name_form.h"

int CMainFrame::ask_send_name(vorn::SendNameDialog& d) {
    SendNameForm form(d, this);
    return exec_prompt(form, m_doc);
}

int CMainFrame::ask_projectors(vorn::ProjectorDialog& d) {
    ProjectorForm form(d, this);
    return exec_prompt(form, m_doc);
}
