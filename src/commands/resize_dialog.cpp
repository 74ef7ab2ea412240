// The resize dialog's captions, range check and locked ratio, and how it reaches the operator.
#include "commands/resize_dialog.h"

#include <cmath>
#include <memory>

#include "commands/frame_dialog.h"
#include "commands/params.h"
#include "engine/engine.h"
#include "platform/operator.h"

namespace {
constexpr double kMaxSize = 100000;
constexpr double kMinRate = 1, kMaxRate = 10000;
}  // namespace

// The row order gives the field number, and the first failing row is the one reported. All four
// are tested whatever rate says, so a percentage of 0 is refused even while the sizes count.
std::string CresizeDlg::check(int* field) const {
    const struct {
        double v, lo, hi;
    } fields[] = {{size_x, 0, kMaxSize}, {size_y, 0, kMaxSize}, {rate_x, kMinRate, kMaxRate}, {rate_y, kMinRate, kMaxRate}};
    for (int k = 0; k < 4; ++k) {
        // NaN fails both comparisons.
        if (fields[k].v >= fields[k].lo && fields[k].v <= fields[k].hi) continue;
        if (field) *field = k;
        return range_refusal(fields[k].lo, fields[k].hi);
    }
    return "";
}

// The ratio comes from the opening sizes, not the last typed ones, so rounding does not build up:
// opened at 200 by 100, typing 300 gives 100 * (300 / 200) = 150. The typed value is stored even
// when false is returned.
bool CresizeDlg::size_x_typed(double v) {
    size_x = v;
    if (rate || !lock || !(std::fabs(old_x) > kLeastSize) || !std::isfinite(v)) return false;
    size_y = old_y * (v / old_x);
    return true;
}

bool CresizeDlg::size_y_typed(double v) {
    size_y = v;
    if (rate || !lock || !(std::fabs(old_y) > kLeastSize) || !std::isfinite(v)) return false;
    size_x = old_x * (v / old_y);
    return true;
}

int CresizeDlg::DoModal() {
    const bool zh = theEngine.m_language < 2;
    lock_caption = zh ? "锁定XY比例" : "lock XY";
    rate_caption = zh ? "按比例缩放rate" : "rate";
    if (zh)
        references = {"基准点用所选图形最小点select min", "基准点用所选图形中心点select mid", "基准点用每条线的最小点self min",
                      "基准点用每条线的中心点self mid"};
    else
        references = {"select min", "select mid", "self min", "self mid"};
    vorn::Operator* op = vorn::the_operator();
    // The && binds before the ?:, so having no operator gives IDCANCEL.
    return op && op->ask_resize(*this) ? IDOK : IDCANCEL;
}

int vorn::ScriptedOperator::ask_resize(CresizeDlg& d) {
    // Copied before the answer is applied, so the record keeps the values the dialog opened with.
    resizes_shown.push_back(std::make_shared<CresizeDlg>(d));
    return answer_from_script(resizes, d);
}
