// The sort, SP order and offset dialogs as the core sees them: their rules, the SP order's
// moves, and the scripted answers tests and unattended runs give.
#include <algorithm>
#include <cmath>

#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"

namespace vorn {

namespace {
// Scripted answers edit a copy, so that a Cancel leaves the caller's dialog as it was.
template <class D>
int answer_from(std::vector<std::function<int(D&)>>& script, std::vector<D>& shown, D& d) {
    // The record is taken before the script runs, so it holds the dialog as the caller passed it,
    // without the answer's edits.
    shown.push_back(d);
    return answer_from_script(script, d);
}
}  // namespace

// Zones from 1 to 4 override the priority: zones 2 with priority 0 leaves only dir_point on, while
// zones 0 with priority 0 gives priority, near_point and find_first. The inner_kind flag follows
// inner_on alone.
SortDialog::Enabled SortDialog::enabled() const {
    Enabled e{};
    const bool zone_sort = zones >= 1 && zones <= 4;
    e.priority = !zone_sort;
    e.near_point = e.find_first = !zone_sort && priority == 0;
    e.dir_point = zone_sort || priority != 0;
    e.consider = !zone_sort && priority != 0;
    e.inner_kind = inner_on != 0;
    return e;
}

// An empty string means accepted; a NaN or an infinity in either value gives the message.
std::string SortDialog::check() const {
    return std::isfinite(weight) && std::isfinite(zone_gap) ? std::string() : own_text(Own::enter_number);
}

void SpOrderDialog::up() {
    const int last = static_cast<int>(order.size()) - 1;
    // An empty order makes last -1, so no selection passes.
    if (selected < 1 || selected > last) return;
    std::swap(order[selected], order[selected - 1]);
    --selected;
}

void SpOrderDialog::down() {
    const int last = static_cast<int>(order.size()) - 1;
    if (selected < 0 || selected >= last) return;
    std::swap(order[selected], order[selected + 1]);
    ++selected;
}

void SpOrderDialog::top() {
    const int last = static_cast<int>(order.size()) - 1;
    if (selected < 1 || selected > last) return;
    // The pens passed over keep their order: 1 2 3 4 with selected 2 becomes 3 1 2 4.
    std::rotate(order.begin(), order.begin() + selected, order.begin() + selected + 1);
    selected = 0;
}

void SpOrderDialog::bottom() {
    const int last = static_cast<int>(order.size()) - 1;
    if (selected < 0 || selected >= last) return;
    // The mirror of top: 1 2 3 4 with selected 1 becomes 1 3 4 2.
    std::rotate(order.begin() + selected, order.begin() + selected + 1, order.end());
    selected = last;
}

void SpOrderDialog::reset() {
    // Pens count from 1, indexes from 0; the selection stays where it was.
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k) + 1;
}

std::vector<std::string> SpOrderDialog::lines() const {
    std::vector<std::string> out;
    for (int pen : order) out.push_back(c_format("SP %d", pen));
    return out;
}

std::string OffsetDialog::check() const {
    for (double v : {radius, near_dist, del_error, link_dist})
        if (!std::isfinite(v)) return own_text(Own::enter_number);
    // Both bounds are accepted: 0 and 1000 pass, -1 and 1001 do not.
    if (times < 0 || times > 1000) return own_format(Own::enter_integer_between, 0, 1000);
    return "";
}

int ScriptedOperator::ask_sort(SortDialog& d) { return answer_from(sorts, sorts_shown, d); }

int ScriptedOperator::ask_sp_order(SpOrderDialog& d) {
    sp_orders_shown.push_back(d);
    if (sp_orders.empty()) return 0;
    auto answer = sp_orders.front();
    // The answer leaves the queue before it is called, so a Cancel uses it up too.
    sp_orders.erase(sp_orders.begin());
    SpOrderDialog edited = d;
    if (!answer(edited)) return 0;
    d = edited;
    return 1;
}

int ScriptedOperator::ask_offset(OffsetDialog& d) { return answer_from(offsets, offsets_shown, d); }

}  // namespace vorn
