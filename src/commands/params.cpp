// The generic parameter prompts as plain data. The form that shows them is in ui/param_form.cpp.
#include "commands/params.h"

#include <cmath>

#include "commands/dialog_values.h"

#include "engine/engine.h"
#include "platform/message.h"
#include "platform/text.h"

namespace {
const char* const kCaptions1[] = {""};
const char* const kCaptionsXY[] = {"X", "Y", "H", "W"};
// Serves Cpar3 and Cpar5 to Cpar8, so it needs eight entries, one for each value of the largest
// prompt.
const char* const kCaptionsXYH[] = {"X", "Y", "H", "H", "H", "H", "H", "H"};
}  // namespace

// The captions table must hold at least as many entries as there are values, because the loop
// indexes it without a length check: a two-value prompt takes X and Y. Values and checks start at
// zero.
Cpar::Cpar(int values, int checks, const char* const* captions) {
    for (int i = 0; i < values; ++i) {
        value_captions.emplace_back(captions[i]);
        this->values.push_back(0.0);
    }
    check_captions.assign(checks, "");
    this->checks.assign(checks, 0);
}

int Cpar::DoModal() {
    vorn::Operator* op = vorn::the_operator();
    if (!op) return IDCANCEL;
    return op->ask_params(*this) ? IDOK : IDCANCEL;
}

Cpar1::Cpar1() : Cpar(1, 3, kCaptions1) {
    default_title = "param";
    hide_uncaptioned_value = true;
}
Cpar2::Cpar2() : Cpar(2, 4, kCaptionsXY) {}
Cpar3::Cpar3() : Cpar(3, 4, kCaptionsXYH) {}
Cpar4::Cpar4() : Cpar(4, 3, kCaptionsXY) {}
Cpar5::Cpar5() : Cpar(5, 3, kCaptionsXYH) {}
Cpar6::Cpar6() : Cpar(6, 3, kCaptionsXYH) {}
Cpar7::Cpar7() : Cpar(7, 2, kCaptionsXYH) {}
Cpar8::Cpar8() : Cpar(8, 2, kCaptionsXYH) {}

// With zero values the captions table is never read; kCaptions1 only fills the argument.
Cstrpar2::Cstrpar2() : Cpar(0, 0, kCaptions1) {
    texts.assign(2, "");
    text_captions.assign(2, "");
}

Ccombsel1::Ccombsel1() : Cpar(0, 0, kCaptions1) {}

int Ccombsel1::DoModal() {
    // Cleared first so that a second DoModal on the same object does not list the machines twice.
    // Machine 1 lands at index 0.
    choices.clear();
    for (int i = 1; i <= theEngine.m_several_count; ++i)
        choices.push_back(theEngine.m_language >= 2 ? vorn::c_format("machine %d", i)
                                                    : vorn::c_format(" %d 号 机器", i));
    return Cpar::DoModal();
}

bool typed_to_int_quiet(double v, int* out) {
    // Truncation comes before the range test, so 2147483647.9 becomes 2147483647 and passes. On a
    // refusal *out keeps its old value.
    const double t = std::trunc(v);
    // NaN fails both comparisons.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
    *out = static_cast<int>(t);
    return true;
}

bool typed_to_int(double v, int* out) {
    if (typed_to_int_quiet(v, out)) return true;
    theEngine.message("value out of range", "数值超出范围", vorn::kMsgWarning);
    return false;
}
