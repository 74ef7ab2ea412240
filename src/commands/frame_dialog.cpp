// The frame dialog's range check and how it reaches the operator.
#include "commands/frame_dialog.h"

#include <cmath>
#include <cstdio>

#include "commands/params.h"
#include "platform/operator.h"
#include "platform/own_texts.h"

namespace {
constexpr double kMaxMargin = 500;
}

std::string range_refusal(double min, double max) { return vorn::own_format(vorn::Own::enter_number_between, min, max); }

std::string CframeDlg::check() const {
    // The negated test also refuses NaN, which fails both comparisons; 0 and 500 themselves pass,
    // 500.1 does not.
    for (double v : {left, bottom, right, top, corner_rb, corner_rt})
        if (!(v >= 0 && v <= kMaxMargin)) return range_refusal(0, kMaxMargin);
    return "";
}

int CframeDlg::DoModal() {
    vorn::Operator* op = vorn::the_operator();
    // With no operator set the form counts as cancelled and the caller's presets stay untouched.
    return op && op->ask_frame(*this) ? IDOK : IDCANCEL;
}

int vorn::ScriptedOperator::ask_frame(CframeDlg& d) {
    // Counted before the script answers, so a cancelled form counts too.
    ++frames_shown;
    return answer_from_script(frames, d);
}
