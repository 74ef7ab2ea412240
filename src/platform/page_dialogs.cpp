// The two small dialogs of the Page and View commands as the core sees them: the projector
// zones' own check, and the scripted answers tests and unattended runs give.
#include "platform/operator.h"
#include "platform/own_texts.h"

namespace vorn {

std::string ProjectorDialog::check() const {
    if (count < 0 || count > kMaxCount) return own_format(Own::enter_integer_between, 0, kMaxCount);
    return "";
}

int ScriptedOperator::ask_send_name(SendNameDialog& d) {
    send_names_shown.push_back(d);
    if (send_names.empty()) return 0;
    auto answer = send_names.front();
    send_names.erase(send_names.begin());
    // Edited in place: a choice changed before Cancel still counts, as in the window.
    return answer(d) ? 1 : 0;
}

int ScriptedOperator::ask_projectors(ProjectorDialog& d) {
    projectors_shown.push_back(d);
    return answer_from_script(projectors, d);
}

}  // namespace vorn
