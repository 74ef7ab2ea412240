// The shape dialogs' range checks, as OK applies them: the first value outside its range is
// named with the range and keeps the dialog open.
#include <initializer_list>

#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"

namespace vorn {

namespace {

struct Range {
    double value, lo, hi;
};

std::string first_out_of_range(std::initializer_list<Range> ranges, int* field) {
    int k = 0;
    for (const Range& r : ranges) {
        // NaN fails both comparisons and is refused too.
        if (!(r.value >= r.lo && r.value <= r.hi)) {
            if (field) *field = k;
            return own_format(Own::enter_number_between, r.lo, r.hi);
        }
        ++k;
    }
    return "";
}

}  // namespace

std::string RectDialog::check(int* field) const {
    return first_out_of_range({{radius, 0, 1000}, {radius2, 0, 1000}, {radius3, 0, 1000}, {radius4, 0, 1000}},
                              field);
}

std::string Table2Dialog::check(int* field) const {
    return first_out_of_range({{x, 10, 10000}, {y, 10, 10000}, {dx, 10, 10000}, {dy, 10, 10000}, {radius, 0, 2000}},
                              field);
}

std::string Table3Dialog::check(int* field) const {
    return first_out_of_range(
        {{x, 10, 10000}, {y, 10, 10000}, {x1, 10, 5000}, {y1, 10, 5000}, {x2, 10, 5000}, {y2, 10, 5000}}, field);
}

std::string ArrcopyDialog::check(int* field) const {
    return first_out_of_range({{double(count_x), 1, 1000}, {double(count_y), 1, 1000}, {gap_x, -1000, 10000},
                               {gap_y, -1000, 10000}, {step_x, 0, 10000}, {step_y, 0, 10000}},
                              field);
}

std::string TextDialog::check(int* field) const {
    return first_out_of_range(
        {{height, 0.1, 2400}, {angle, -360, 360}, {ascii_yoffset, -200, 200}, {big_yoffset, -200, 200}}, field);
}

}  // namespace vorn
