// The Optimize page: its buttons run the Optimize menu's commands; the execute lists choose
// among canned operations and chains, stored in the settings file at once.
#include "app/ui/optimize_page.h"

#include <QComboBox>
#include <QPushButton>
#include <functional>

#include "app/ui/main_frame.h"
#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"

namespace {

// Menu ids of the commands whose handlers are reached through the command table only.
constexpr int kOffsetIn = 32790;
constexpr int kPartSPBySize = 33393;
constexpr int kReduceSP7Mark = 33487;

// A null handler marks a button that this page serves itself: 1056 runs NotchesToI, and 1064 and
// 1066 run the entry chosen in list 1 or list 2.
struct OptimizeButton {
    int id, x, y, w, h;
    const char* zh;
    const char* en;
    const char* key;  // the language-3 key; nullptr: the English text in every language but 0, 1
    void (CvornDoc::*handler)();
};

const OptimizeButton kOptimizeButtons[] = {
    {1054, 3, 2, 62, 21, "贴近坐标轴", "close to axis", "close to axis", &CvornDoc::OnCloseToAxis},
    {1055, 68, 2, 62, 21, "合并相连的", "merge linked", "merge linked", &CvornDoc::OnMerge},
    {1058, 133, 2, 52, 21, "断开长条", "break long", "break long", &CvornDoc::OnBreakLong},
    {1061, 187, 2, 59, 21, "补偿刀刃超前", "forward cut", "forward cut", &CvornDoc::OnDoForwardCut},
    {1062, 249, 2, 52, 21, "删除中间点", "del mid", "del mid", &CvornDoc::OnDelLineMid},
    {1065, 304, 2, 52, 21, "删除临近点", "del near", "del near", &CvornDoc::OnDelNear},
    {1064, 526, 2, 47, 21, "执行 1", "execute 1", "execute", nullptr},
    {1056, 3, 25, 62, 21, "剪口T/U/V-->I", "T/U/V-->I", nullptr, nullptr},
    {1057, 68, 25, 62, 21, "提刀处打断", "break at up", "break at up", &CvornDoc::OnBreakAtUpAll},
    {1059, 133, 25, 63, 21, "幅面处的都断开", "break workrect", "break workrect", &CvornDoc::OnBreakOnWorkrect},
    {1060, 200, 25, 54, 21, "全部打散", "separate all", "separate all", &CvornDoc::OnSeparateAll},
    {1063, 257, 25, 54, 21, "删除覆盖线", "del overlap", "del overlap", &CvornDoc::OnDelOverlapLine},
    {1066, 496, 25, 47, 21, "执行 2", "execute 2", "execute2", nullptr},
};

struct Entry {
    const char* en;  // nullptr: no English entry
    const char* zh;
};

// An entry's position is the value kept in the settings and switched on in RunExecute, so
// inserting or moving a row would change what stored choices run. The entry without English text
// is last, so leaving it out of the English list shifts no other row.
const Entry kEntries[] = {
    {"null", "空"},
    {"to direction -", "朝负方向割"},
    {"del repeat pline", "删除重复线条"},
    {"del same span", "删除XY跨度相同的线条"},
    {"sharp groove", "方形凹槽变尖"},
    {"break I notch tail", "断开分段 I 剪口尾"},
    {"break I notch head", "断开分段 I剪口头"},
    {"break at up", "提刀处打断"},
    {"form long line", "拟合长直线"},
    {"del Z shape", "删除 Z 形状节点"},
    {"del sharp corner", "删除小尖角"},
    {"close to axis 2", "贴近坐标轴 2"},
    {"inner to sp1", "内线变SP1"},
    {"offset sp", "偏移SP"},
    {"incline y", "上下倾斜"},
    {"part SP", "按尺寸分开SP"},
    {"zoom short", "放大短线条"},
    {"in piece down prior+near", "样片内排序靠下优先兼顾近的"},
    {"insert curve point", "直线到曲线增加过渡点"},
    {"incline x", "左右倾斜"},
    {"break at up and merge", "提刀处打断+删除重复线条+合并临近的"},
    {"shrink short closed", "短的封闭线条收缩到中心点"},
    {"change start to sharp", "改变下刀点到最尖的位置"},
    {"resize v cusp", "改变V剪口尺寸"},
    {"Colline", "合并共线"},
    {"I notch offset in", "裁床I 剪口内缩处理"},
    {"T notch offset in", "裁床 T剪口内缩处理"},
    {"toward sharp", "朝尖角处割"},
    {"break at cross", "相交处打断"},
    {"reduce sp7 mark", "减少多余mark点"},
    {"reverse cut 2", "下刀提刀处反切"},
    {nullptr, "删除长线条+V剪口变I"},
};

// The entries that are one document command each.
void (CvornDoc::*const kSingle[])() = {
    nullptr,
    &CvornDoc::OnOneDirection,
    &CvornDoc::OnDelRepeatPline,
    &CvornDoc::OnDelSameSpan,
    &CvornDoc::OnSharpGroove,
    &CvornDoc::OnBreakITail,
    &CvornDoc::OnBreakIHead,
    &CvornDoc::OnBreakAtUpAll,
    &CvornDoc::OnFormLongLine,
    &CvornDoc::OnDelZShape,
    &CvornDoc::OnDelSharpCorner,
    &CvornDoc::OnCloseToAxis2,
    nullptr,
    &CvornDoc::OnDoOffset,
    &CvornDoc::OnInclineY,
    nullptr,
    &CvornDoc::OnZoomShort,
    &CvornDoc::OnSortInPieceMinYDownNear,
    nullptr,
    &CvornDoc::OnInclineX,
    nullptr,
    &CvornDoc::OnShrinkShortClosed,
    &CvornDoc::OnChangeStartMostSharp,
    &CvornDoc::OnResizeVNotch,
    &CvornDoc::OnColline,
    nullptr,
    nullptr,
    &CvornDoc::OnTowardSharp,
    &CvornDoc::OnBreakCross,
    nullptr,
    &CvornDoc::OnReverseCut2,
    nullptr,
};
// This catches a row added to one table only. It cannot catch a different order, so row n of
// kSingle must be checked by hand against row n of kEntries.
static_assert(std::size(kSingle) == std::size(kEntries));

}  // namespace

Cedit2::Cedit2(CMainFrame* frame) : SidePage(frame, "Cedit2", QColor(100, 150, 100)) {
    for (const OptimizeButton& b : kOptimizeButtons) {
        QPushButton* w;
        if (b.handler) w = command_button(b.x, b.y, b.w, b.h, b.handler);
        else if (b.id == 1056) w = button(b.x, b.y, b.w, b.h, [this] { NotchesToI(); });
        else w = button(b.x, b.y, b.w, b.h, [this, b] {
            // The value is read from the engine at the click, not when the button is made, so a
            // new choice in the list counts at once.
            RunExecute(b.id == 1064 ? eng().m_tool_type1 : eng().m_tool_type2);
            focus_view();
        });
        w->setObjectName(QString::number(b.id));
        m_buttons[b.id] = w;
    }
    m_list1 = list(390, 5, 133, 208);
    m_list2 = list(347, 29, 147, 236);
    m_list1->setObjectName("1401");
    m_list2->setObjectName("1402");
    // Only the operator's choice is stored: refilling the lists raises nothing.
    connect(m_list1, &QComboBox::activated, this, [this](int i) { choose(1, i); });
    connect(m_list2, &QComboBox::activated, this, [this](int i) { choose(2, i); });
    // Needs the buttons and both lists to exist, since it captions the former and fills the
    // latter.
    UpdateCaptions();
}

// Runs at construction and on a language change. Refilling a list loses its current row, so the
// choices are read again from the engine and shown at the end.
void Cedit2::UpdateCaptions() {
    const int lang = eng().m_language;
    for (const OptimizeButton& b : kOptimizeButtons) {
        QString text;
        if (lang < 2) text = QString::fromUtf8(b.zh);
        else if (lang == 3 && b.key) text = QString::fromStdString(eng().lang_button(b.key));
        else text = QString::fromUtf8(b.en);
        m_buttons[b.id]->setText(text);
    }
    for (QComboBox* l : {m_list1, m_list2}) {
        l->clear();
        for (const Entry& e : kEntries) {
            // Entry 31 is left out from language 2 up, so those lists hold 31 rows, 0 to 30. A
            // stored 31 then shows as no choice, yet RunExecute still accepts it.
            if (lang >= 2 && !e.en) continue;
            l->addItem(QString::fromUtf8(lang >= 2 ? e.en : e.zh));
        }
    }
    m_execute1 = eng().m_tool_type1;
    m_execute2 = eng().m_tool_type2;
    UpdateControls();
}

void Cedit2::UpdateControls() {
    // A stored value the list has no entry for shows no choice and stays stored.
    auto show = [](QComboBox* l, int v) { l->setCurrentIndex(v >= 0 && v < l->count() ? v : -1); };
    show(m_list1, m_execute1);
    show(m_list2, m_execute2);
}

// The row index is stored directly as the entry value, in the page's copy and in the engine, and
// then written with the settings. A negative index means no row and changes nothing.
void Cedit2::choose(int which, int index) {
    if (index < 0) return;
    (which == 1 ? m_execute1 : m_execute2) = index;
    (which == 1 ? eng().m_tool_type1 : eng().m_tool_type2) = index;
    eng().save_params(0);
}

// Values outside the table are ignored. An entry with a kSingle command runs it and returns; the
// rest are handled by the switch, where break leads to the shared ending and return skips it.
void Cedit2::RunExecute(int value) {
    Cengine& e = eng();
    CvornDoc& d = doc();
    if (value < 0 || value >= int(std::size(kEntries))) return;
    if (void (CvornDoc::*single)() = kSingle[value]) {
        std::invoke(single, d);
        return;
    }
    switch (value) {
    case 0:
        e.message("null", "请选择一项功能来执行");
        return;
    case 12:
        // The old selection is dropped first, so that pen 1 goes to the inner lines and not to
        // whatever was selected before.
        e.clear_selection();
        e.m_refine_select = 0;
        d.OnSelectInnerLine();
        e.set_pen_selected(1, 0);
        break;
    case 15:
        d.OnCommand(kPartSPBySize);
        return;
    case 18:
        d.OnInsertCurvePoint();
        e.m_after_open_curve_points = 1;
        return;
    case 20:
        d.OnBreakAtUpAll();
        e.break_at_pen_up(0);
        // Selecting comes after both breaking steps so that the pieces they create are included
        // when repeats are deleted. Gaps are linked and closed last, both with 0.03.
        e.select_all();
        e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
        e.link_gaps_all(0.03, 3.1415926535898, 0, 0);
        e.close_small_gaps(0.03);
        break;
    case 25:
    case 26:
        notch_chain(value == 26);
        return;
    case 29:
        d.OnCommand(kReduceSP7Mark);
        return;
    case 31:
        d.OnSelectLongLength();
        d.OnNotchVToI();
        return;
    default:
        return;
    }
    // The chains' own engine steps end as a command does: extents renewed, view repainted.
    e.end_edit(1);
    // Only entries 12 and 20 get here; the others return from the switch.
    update_views();
}

void Cedit2::notch_chain(bool t_notches) {
    Cengine& e = eng();
    CvornDoc& d = doc();
    if (t_notches) d.OnNotchTToV();
    else d.OnNotchIToV();
    e.clear_selection();
    e.select_isolated(1, e.m_notch_max_len, e.m_notch_min_len);
    e.delete_selected();
    // delete_selected has used up the previous selection, so everything is selected again for the
    // offset command.
    e.select_all();
    d.OnCommand(kOffsetIn);
    if (!t_notches) e.m_notch_max_angle /= 2;
    d.OnResizeVNotch();
    if (!t_notches) {
        e.m_notch_max_angle *= 2;
        d.OnBreakAtUpAll();
    }
    d.OnMoveINotch();
    d.OnDoForwardCut();
}

// With prompts off, only the V notches are converted, using the stored limits. With prompts on,
// the dialog can change the limits and add the T and U passes, which run before the V pass.
void Cedit2::NotchesToI() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        const bool en = e.m_language == 2;
        Cpar5 p;
        p.value_captions = en ? std::vector<std::string>{"max dist", "min dist", "max angle", "min angle", "SP"}
                              : std::vector<std::string>{"剪口最大长度", "最小长度", "剪口最大角度(内角)",
                                                         "剪口最小角度(内角)", "变成的 I 剪口SP"};
        p.check_captions = en ? std::vector<std::string>{"do T", "do U", "include sp1"}
                              : std::vector<std::string>{"处理T剪口", "处理U剪口", "包括sp1里面的剪口"};
        // The order must match value_captions, since the results are read back by position as v[0]
        // to v[4].
        p.values = {e.m_notch_max_len, e.m_notch_min_len, e.m_notch_max_angle, e.m_notch_min_angle,
                    double(e.m_i_notch_sp)};
        // T and U start unticked each time; only the third check starts from a stored setting.
        p.checks = {0, 0, e.m_notch_include_sp1};
        if (p.DoModal() != IDOK) {
            focus_view();
            return;
        }
        int sp = 0;
        // The pen is parsed before anything is stored, so a value that does not convert leaves
        // settings and drawing as they were.
        if (!typed_to_int(p.values[4], &sp)) {
            focus_view();
            return;
        }
        e.m_notch_include_sp1 = p.checks[2];
        const double* v = p.values.data();
        // The settings are written only when one of the five values differs from the stored one.
        if (v[0] != e.m_notch_max_len || v[1] != e.m_notch_min_len || v[2] != e.m_notch_max_angle ||
            v[3] != e.m_notch_min_angle || v[4] != e.m_i_notch_sp) {
            e.m_notch_max_len = v[0];
            e.m_notch_min_len = v[1];
            e.m_notch_max_angle = v[2];
            e.m_notch_min_angle = v[3];
            e.m_i_notch_sp = sp;
            e.save_params(0);
        }
        if (p.checks[0]) {
            e.part_t_notch(5);
            e.notch_t_to_i(0);
        }
        if (p.checks[1]) {
            e.part_u_notch(5);
            e.notch_u_to_i();
        }
    }
    // Reached with or without the prompt, after the T and U passes have finished.
    e.part_v_notch(5);
    e.v_notch_to_i(0);
    e.end_edit(800);
    update_views();
    focus_view();
}
