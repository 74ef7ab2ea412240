// The window's answer to the industry selection.
#include "app/ui/main_frame.h"
#include "settings/ui/industry_form.h"

int CMainFrame::ask_industry(Cindustrysel& d) {
    IndustryForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
