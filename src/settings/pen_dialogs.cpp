// The pen-rule and pen-offset dialogs' values, captions, lists and checks.
#include "settings/pen_dialogs.h"

#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "settings/lang_texts.h"

namespace {

using vorn::chinese;

std::vector<std::string> by_language(int language, std::vector<std::string> zh, std::vector<std::string> en) {
    return chinese(language) ? zh : en;
}

}  // namespace

CpartspDlg CpartspDlg::from(const Cengine& e) {
    CpartspDlg d;
    for (int k = 0; k < kRows; ++k) {
        Row& r = d.rows[k];
        r.enabled = e.m_pen_rule_on[k], r.measure = e.m_pen_rule_kind[k];
        r.min = e.m_pen_rule_min[k], r.max = e.m_pen_rule_max[k];
        r.shape = e.m_pen_rule_closed[k], r.sp = e.m_pen_rule_pen[k];
    }
    d.language = e.m_language;
    return d;
}

bool CpartspDlg::store(Cengine& e) const {
    bool changed = false;
    // Compares before it assigns; the other way round no value would be seen to differ. changed
    // only goes from false to true, so one difference among the ten rows of six values is enough.
    auto set = [&changed](auto& to, auto v) {
        changed = changed || to != v;
        to = v;
    };
    for (int k = 0; k < kRows; ++k) {
        const Row& r = rows[k];
        set(e.m_pen_rule_on[k], r.enabled), set(e.m_pen_rule_kind[k], r.measure);
        set(e.m_pen_rule_min[k], r.min), set(e.m_pen_rule_max[k], r.max);
        set(e.m_pen_rule_closed[k], r.shape), set(e.m_pen_rule_pen[k], r.sp);
    }
    return changed;
}

std::string CpartspDlg::title() const { return chinese(language) ? "按尺寸分笔号" : "part SP"; }

std::string CpartspDlg::enable_caption(int row) const {
    return std::to_string(row) + (chinese(language) ? "启用" : "enable");
}

// The index of an item is the value kept in Row::measure, so both languages need the same order.
std::vector<std::string> CpartspDlg::measures() const {
    return by_language(language, {"不用选尺寸", "按长度选", "按跨度选"}, {"no select", "length", "span"});
}

// As with measures(), the index is the stored value, here Row::shape: 1 is closed and 2 is open.
std::vector<std::string> CpartspDlg::shapes() const {
    return by_language(language, {"不用选", "选封闭的", "选不封闭的"}, {"no select", "closed", "opened"});
}

std::vector<std::string> CpartspDlg::pens() {
    std::vector<std::string> out;
    for (int k = 0; k < 10; ++k) out.push_back("SP" + std::to_string(k));
    return out;
}

// Tests row by row, the lower bound before the upper, and stops at the first failure; rows that
// are not enabled are tested as well. If rows 0 and 1 pass and row 2 has min 5 and max 100000,
// *row is 2, *upper is true and the English reason starts with "2 max: ". When the values pass,
// *row and *upper are left as they were.
std::string CpartspDlg::check(int* row, bool* upper) const {
    for (int k = 0; k < kRows; ++k)
        for (bool up : {false, true}) {
            const double v = up ? rows[k].max : rows[k].min;
            // NaN fails both comparisons and is refused too.
            if (v >= 0 && v <= kMaxBound) continue;
            if (row) *row = k;
            if (upper) *upper = up;
            return vorn::c_format("%d %s: ", k,
                                  up ? (chinese(language) ? "上限 max" : "max") : (chinese(language) ? "下限 min" : "min")) +
                   vorn::own_format_for(language, vorn::Own::enter_number_between, 0.0, kMaxBound);
        }
    return "";
}

CoffsetspDlg CoffsetspDlg::from(const Cengine& e) {
    CoffsetspDlg d;
    d.kind = e.m_pen_offset_type;
    for (int k = 0; k < 3; ++k) d.pens[k] = e.m_pen_offset_sp[k], d.dists[k] = e.m_pen_offset_dist[k];
    d.language = e.m_language;
    return d;
}

bool CoffsetspDlg::store(Cengine& e) const {
    // The comparisons have to be finished before the assignments below, or the values would be
    // compared with themselves.
    bool changed = kind != e.m_pen_offset_type;
    for (int k = 0; k < 3; ++k)
        changed = changed || pens[k] != e.m_pen_offset_sp[k] || dists[k] != e.m_pen_offset_dist[k];
    e.m_pen_offset_type = kind;
    for (int k = 0; k < 3; ++k) e.m_pen_offset_sp[k] = pens[k], e.m_pen_offset_dist[k] = dists[k];
    return changed;
}

std::string CoffsetspDlg::title() const { return chinese(language) ? "执行偏移" : "do offset"; }

// Seven items for the kinds 0 to 6. The index goes into m_pen_offset_type, so an item must keep
// its place in both languages.
std::vector<std::string> CoffsetspDlg::kinds() const {
    return by_language(language,
                {"不偏移", "向轨迹左侧偏移", "向轨迹右侧偏移", "内缩外扩 逆时针", "内缩外扩 顺时针", "内扩外缩逆时针",
                 "内扩外缩顺时针"},
                {"no offset", "offset left", "offset right", "offset out 1", "offset out 2", "offset in 1",
                 "offset in 2"});
}

// k counts from 0 and the caption from 1: k = 2 gives "(3)offset sp".
std::string CoffsetspDlg::pen_caption(int k) const {
    return "(" + std::to_string(k + 1) + ")" + (chinese(language) ? "偏移笔号SP" : "offset sp");
}

std::string CoffsetspDlg::dist_caption(int k) const {
    return "(" + std::to_string(k + 1) + ")" + (chinese(language) ? "偏移距离/半径" : "offset dist");
}

std::string CoffsetspDlg::check() const {
    // Only NaN is unequal to itself, so that is what the test finds; zero, negative and infinite
    // distances pass.
    for (double d : dists)
        if (d != d) return vorn::own_text(vorn::Own::enter_number, language);
    return "";
}

int vorn::ScriptedOperator::ask_pen_rules(CpartspDlg& d) {
    // The copy is taken before the script gets d, so it keeps the values the dialog opened with
    // even if the answer changes d.
    pen_rules_shown.push_back(std::make_shared<CpartspDlg>(d));
    return answer_from_script(pen_rules, d);
}

int vorn::ScriptedOperator::ask_pen_offsets(CoffsetspDlg& d) {
    pen_offsets_shown.push_back(std::make_shared<CoffsetspDlg>(d));
    return answer_from_script(pen_offsets, d);
}
