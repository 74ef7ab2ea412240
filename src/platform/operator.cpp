/*
 * Holds the process-wide operator pointer, which is not owned here, and answers scripted prompts
 * in order.
 */
#include "platform/operator.h"
#include "platform/own_texts.h"

#include <atomic>
#include <cmath>

namespace vorn {
namespace {
std::atomic<Operator*> g_operator{nullptr};
}

std::string ParamDialog::check() const {
    for (double v : values)
        if (!std::isfinite(v)) return own_text(Own::enter_number);
    return "";
}

Operator* the_operator() { return g_operator.load(); }

Operator* set_operator(Operator* op) { return g_operator.exchange(op); }

int ScriptedOperator::ask_params(ParamDialog& d) {
    asked.push_back(d);
    return answer_from_script(prompts, d);
}

int ScriptedOperator::choose_file(FileDialog& d) {
    files_asked.push_back(d);
    if (files.empty()) return 0;
    // Copied out before the erase, which destroys the stored entry; removing it before the call
    // also lets an answer open another file prompt.
    auto answer = files.front();
    files.erase(files.begin());
    return answer(d);
}

}  // namespace vorn
