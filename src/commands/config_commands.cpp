// The options dialogs' drivers as document commands: the settings copied in, the dialog asked
// of the operator, and after OK what options_apply does.
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "settings/options_apply.h"
#include "settings/quick_options.h"

int CvornDoc::RunQuickConfigDialog() {
    Cengine& e = theEngine;
    const vorn::OptionsBefore before = vorn::remember_options(e);
    Cconfig1Dlg d = Cconfig1Dlg::from(e);
    vorn::Operator* op = vorn::the_operator();
    if (!op || op->ask_quick_config(d) != 1) return 0;
    return vorn::apply_quick_options(*this, before, d);
}
