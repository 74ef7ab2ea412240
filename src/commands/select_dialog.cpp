// The select tools dialog's lists in both languages, its settings and how it reaches the
// operator.
#include "commands/select_dialog.h"

#include "commands/params.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/text.h"

// Supplies the dialog's wording in two languages and carries a choice between the engine's
// settings and the operator who answers. from_settings loads the fields, DoModal passes the whole
// object to the current operator, and to_settings stores the fields again. DoModal calls neither
// of the other two, so its caller has to load before it and store after IDOK. The mode and kind
// fields number list entries by position, so both languages must keep the same order.
CselectDlg::Lists CselectDlg::lists(bool english) {
    Lists l;
    if (english) {
        l.mode = {"clear pre sel", "keep pre sel", "within pre sel"};
        l.kind = {"select SP", "select size", "select attribute", "select trend"};
        for (int k = 0; k < 10; ++k) l.pen.push_back(vorn::c_format("select SP%d", k));
        // The entries keep the dialog's own spelling.
        l.size = {"select (lenght < min)",        "select (lenght > max)",
                  "select (span < min)",          "select (span > max)",
                  "select (min < lenght < max)",  "select (min < span < max)",
                  "select inner (min < lenght < max)", "line segment (min < lenght < max)"};
        l.attr = {"select closed",    "select not closed", "select clockwise",
                  "select anticlock", "select outer",      "select inner"};
        l.trend = {"X start small", "X end small", "Y start small", "Y end small", "horizontal", "virtual"};
    } else {
        l.mode = {"先取消之前的选择重新选", "在之前已选的基础上追加选择", "在之前已选中的范围内继续选择"};
        l.kind = {"按笔号SP选择", "按尺寸选择", "按属性选择", "按走向趋势选择"};
        for (int k = 0; k < 10; ++k) l.pen.push_back(vorn::c_format("选择SP%d", k));
        l.size = {"选择 (长度 < min)",       "选择 (长度 > max)",       "选择 (XY跨度 < min)",
                  "选择 (XY跨度 > max)",     "选择 (min < 长度 < max)", "选择 (min < XY跨度 < max)",
                  "选内部线 (min < 长度 < max)", "选孤立线段 (min < 长度 < max)"};
        l.attr = {"选择封闭线条", "选择不封闭线条", "选择顺时针的", "选择 逆时针 的", "选择外框", "选择内部线"};
        l.trend = {"选择在X方向,下刀点<提刀点的",
                   "选择在X方向,下刀点 >提刀点的",
                   "选择在Y方向,下刀点<提刀点的",
                   "选择在Y方向,下刀点 > 提刀点的",
                   "选择X方向的跨度远远>Y方向的,横向分布",
                   "选择X方向的跨度远远 <Y方向的,竖向分布"};
    }
    return l;
}

// At most one flag is true: kind 2 gives {false, false, true, false}, and a kind outside 0 to 3
// disables all four.
CselectDlg::Enabled CselectDlg::enabled(int kind) { return {kind == 0, kind == 1, kind == 2, kind == 3}; }

void CselectDlg::from_settings(const Cengine& e) {
    mode = e.m_seltool_mode, kind = e.m_seltool_kind, pen = e.m_seltool_pen, size = e.m_seltool_size;
    max = e.m_seltool_max, attr = e.m_seltool_attr, trend = e.m_seltool_trend, min = e.m_seltool_min;
}

// Mirrors from_settings field by field without a range check; a field added to one must be added
// to the other.
void CselectDlg::to_settings(Cengine& e) const {
    e.m_seltool_mode = mode, e.m_seltool_kind = kind, e.m_seltool_pen = pen, e.m_seltool_size = size;
    e.m_seltool_max = max, e.m_seltool_attr = attr, e.m_seltool_trend = trend, e.m_seltool_min = min;
}

int CselectDlg::DoModal() {
    // Set before the operator is asked; languages 0 and 1 give the Chinese lists.
    english = theEngine.m_language >= 2;
    vorn::Operator* op = vorn::the_operator();
    // With no operator installed the dialog counts as cancelled.
    return op && op->ask_select(*this) ? IDOK : IDCANCEL;
}

int vorn::ScriptedOperator::ask_select(CselectDlg& d) {
    // Counted before the script is consulted, so a cancelled dialog counts too.
    ++selects_shown;
    return answer_from_script(selects, d);
}
