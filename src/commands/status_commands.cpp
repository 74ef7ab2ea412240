// The Status menu: each command puts the view into one mouse edit mode, some after a small
// prompt for the mode's parameters, and switches on the view option the mode needs. What the
// mouse then does in each mode is the view's. Only select ends an edit; only select and the
// move commands record into a flow (and flow replay brings them back here).
#include <cmath>
#include <functional>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/shape_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::eng;
using vorn::handlers::focus_view;

using Command = CvornDoc::Command;

// c's prompt and values through the common pattern, then set: the mode and its extras. The
// edit a mode change leaves open stays open for the view's own work in that mode. Records code
// when armed (and disarms), repaints, returns the focus. 1 when the prompt was cancelled or
// a typed value refused: nothing set.
int run_mode(CvornDoc& doc, Command& c, const std::function<void()>& set, int code = 0) {
    bool ran = false;
    c.operation = [&ran, &set](const std::vector<int>&) {
        set();
        ran = true;
    };
    c.stopped = &ran;
    if (doc.RunCommand(c) != 0) return 1;
    if (code) doc.RecordOperation(code, 0.0, 0);
    doc.UpdateAllViews();
    focus_view();
    return 0;
}

// A mode without a prompt; option, when given, is the view aid the mode needs, switched on
// after the mode (even when the mode was refused) and not saved.
void plain_mode(CvornDoc& doc, int mode, int Cengine::*option = nullptr, int code = 0) {
    Command c;
    run_mode(doc, c, [mode, option] {
        eng().set_edit_mode(mode);
        if (option) eng().*option = 1;
    }, code);
}

CvornDoc::ParamField memory_value(double* d, const char* zh, const char* en) {
    CvornDoc::ParamField f;
    f.d = d;
    f.zh = zh;
    f.en = en;
    f.saved = false;
    return f;
}

CvornDoc::CheckField memory_check(int* target, const char* zh, const char* en) {
    CvornDoc::CheckField f;
    f.zh = zh;
    f.en = en;
    f.target = target;
    return f;
}

constexpr int kMaxSizeMarks = 100;

// The size-mark count typed: its whole part within 0..100, decided while still a double, so
// no typed number can overflow the int.
int size_mark_count(double typed) {
    if (!(typed > 0)) return 0;  // NaN too
    if (typed >= kMaxSizeMarks) return kMaxSizeMarks;
    return static_cast<int>(typed);
}

}  // namespace

void CvornDoc::bind_status_commands() {
    bind_commands({
        {32795, &CvornDoc::OnModeSelect},        {32801, &CvornDoc::OnModeMove},
        {32802, &CvornDoc::OnModeMoveX},         {32803, &CvornDoc::OnModeMoveY},
        {32840, &CvornDoc::OnModeCopy},          {32805, &CvornDoc::OnModePenup},
        {32797, &CvornDoc::OnModeBreak},         {32804, &CvornDoc::OnModeBreakmid},
        {32799, &CvornDoc::OnModeChangeStart},   {32851, &CvornDoc::OnModeLine},
        {33197, &CvornDoc::OnModeLine2},         {33450, &CvornDoc::OnModePolyline},
        {32899, &CvornDoc::OnModeAddArc180},     {33101, &CvornDoc::OnModeAddCircle},
        {32882, &CvornDoc::OnModeAddText},       {33003, &CvornDoc::OnModeAddPoint},
        {33002, &CvornDoc::OnModeDelPoint},      {33104, &CvornDoc::OnModeChangePoint},
        {32798, &CvornDoc::OnModeRoundCorner},   {33173, &CvornDoc::OnModeSquareCorner},
        {33174, &CvornDoc::OnModeObliqueCorner}, {32800, &CvornDoc::OnModeExtendCross},
        {33322, &CvornDoc::OnModeExtendCross2},  {33305, &CvornDoc::OnModeAddSizeMark},
        {32796, &CvornDoc::OnModeMeasure},       {33465, &CvornDoc::OnModeMeasureDegree},
        {33356, &CvornDoc::OnModeLineSorting},   {33517, &CvornDoc::OnModeClickSort},
        {33518, &CvornDoc::OnModeLayout},        {33388, &CvornDoc::OnModeRotate},
        {33485, &CvornDoc::OnModeMachinePolyline},
    });
}

void CvornDoc::OnModeSelect() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        Cengine& e = eng();
        e.clear_selection();
        e.set_edit_mode(0);
        e.set_paging_mode(0);
    };
    c.edit_tag = 310;
    c.code = 7001;
    RunCommand(c);
}

void CvornDoc::OnModeMove() { plain_mode(*this, 1, nullptr, 7002); }
void CvornDoc::OnModeMoveX() { plain_mode(*this, 4, nullptr, 7003); }
void CvornDoc::OnModeMoveY() { plain_mode(*this, 5, nullptr, 7004); }
void CvornDoc::OnModeCopy() { plain_mode(*this, 13); }
void CvornDoc::OnModePenup() { plain_mode(*this, 2, &Cengine::m_show_nodes); }
void CvornDoc::OnModeBreak() { plain_mode(*this, 3, &Cengine::m_show_start); }
void CvornDoc::OnModeBreakmid() { plain_mode(*this, 9, &Cengine::m_show_start); }
void CvornDoc::OnModeChangeStart() { plain_mode(*this, 11, &Cengine::m_show_start); }
void CvornDoc::OnModeLine() { plain_mode(*this, 6); }
void CvornDoc::OnModeLine2() { plain_mode(*this, 22); }
void CvornDoc::OnModePolyline() { plain_mode(*this, 29); }
void CvornDoc::OnModeAddArc180() { plain_mode(*this, 15); }
void CvornDoc::OnModeAddPoint() { plain_mode(*this, 17, &Cengine::m_show_nodes); }
void CvornDoc::OnModeDelPoint() { plain_mode(*this, 16, &Cengine::m_show_nodes); }
void CvornDoc::OnModeChangePoint() { plain_mode(*this, 19, &Cengine::m_show_nodes); }
void CvornDoc::OnModeRoundCorner() { plain_mode(*this, 10, &Cengine::m_show_nodes); }
void CvornDoc::OnModeSquareCorner() { plain_mode(*this, 20); }
void CvornDoc::OnModeObliqueCorner() { plain_mode(*this, 21); }
void CvornDoc::OnModeExtendCross2() { plain_mode(*this, 24); }
void CvornDoc::OnModeMeasure() { plain_mode(*this, 12); }
void CvornDoc::OnModeMeasureDegree() { plain_mode(*this, 30); }
void CvornDoc::OnModeLineSorting() { plain_mode(*this, 25); }
void CvornDoc::OnModeRotate() { plain_mode(*this, 27); }

void CvornDoc::OnModeAddCircle() {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    ParamField dia = memory_value(&eng().m_circle_diameter, "圆的直径", "circle dia");
    dia.absolute = true;
    c.values = {dia};
    run_mode(*this, c, [] { eng().set_edit_mode(18); });
}

void CvornDoc::OnModeExtendCross() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.checks = {memory_check(&e.m_extend_no_shorten, "不能缩短", "no shorten"),
                memory_check(&e.m_extend_no_extend, "不能延长", "no extend")};
    run_mode(*this, c, [] { eng().set_edit_mode(8); });
}

void CvornDoc::OnModeAddSizeMark() {
    Cengine& e = eng();
    // The prompt edits copies: nothing is stored unless one of them differs from its setting.
    double width = e.m_size_mark_width, depth = e.m_size_mark_height, gap = e.m_size_mark_gap;
    double half_gap = e.m_size_mark_half_gap, count = e.m_size_mark_count;
    int halves = e.m_size_mark_halves, inner = e.m_size_mark_inner;
    Cpar5 d;
    Command c;
    c.dialog = &d;
    c.values = {memory_value(&width, "宽度", "width"), memory_value(&depth, "深度", "height"),
                memory_value(&gap, "间隔", "gap"), memory_value(&half_gap, "半码间隔", "half gap"),
                memory_value(&count, "码数(10:方形,5:U形,1:V形)", "size")};
    c.checks = {memory_check(&halves, "加0.5码(半码U形间隔不一样)", "add 0.5"), memory_check(&inner, "向内", "inner")};
    run_mode(*this, c, [&] {
        // A changed box alone counts as a change too: it would otherwise be dropped unsaid.
        const bool changed = width != e.m_size_mark_width || depth != e.m_size_mark_height ||
                             gap != e.m_size_mark_gap || half_gap != e.m_size_mark_half_gap ||
                             count != e.m_size_mark_count || halves != e.m_size_mark_halves ||
                             inner != e.m_size_mark_inner;
        if (changed) {
            e.m_size_mark_width = width;
            // Teeth shallower than 0.6 times their width do not hold; the depth is raised to it.
            e.m_size_mark_height = depth < 0.6 * width ? 0.6 * width : depth;
            e.m_size_mark_gap = gap;
            e.m_size_mark_half_gap = half_gap;
            e.m_size_mark_count = size_mark_count(count);
            e.m_size_mark_halves = halves;
            e.m_size_mark_inner = inner;
            e.save_params(0);
        }
        e.set_edit_mode(23);
        e.m_show_nodes = 1;
    });
}

void CvornDoc::OnModeClickSort() {
    Cengine& e = eng();
    if (e.piece_count() <= 1) {
        e.message("have no graph to do", "样片太少,没法排序");
        return;
    }
    int start = 1;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    ParamField f;
    f.i = &start;
    f.zh = "开始序号";
    f.en = "start seq";
    f.saved = false;
    f.has_preset = true;
    f.preset = 1;
    c.values = {f};
    // The first clicked piece takes the start less one, which must still be an int.
    c.typed_ok = [](const std::vector<double>& typed) {
        int index = 0;
        return typed_to_int(typed[0] - 1.0, &index);
    };
    run_mode(*this, c, [&e, &start] {
        if (start - 1 != e.m_click_sort_next) e.m_click_sort_next = start - 1;
        e.m_show_sequence = 1;
        e.m_inside_click_select = 1;
        e.m_add_select = 0;
        e.set_edit_mode(26);
    });
}

void CvornDoc::OnModeAddText() {
    CtextDlg d;
    d.preset();
    reset_view_interaction();
    if (d.DoModal() != IDOK) {
        UpdateAllViews();
        focus_view();
        return;
    }
    Command c;
    run_mode(*this, c, [&d] {
        if (d.take()) eng().save_params(0);
        eng().set_edit_mode(14);
    });
}

void CvornDoc::OnModeLayout() {
    Command c;
    run_mode(*this, c, [] {
        Cengine& e = eng();
        e.m_inside_click_select = 1;
        e.m_add_select = 0;
        e.m_drag_move = 1;
        e.set_edit_mode(28);
    });
}

void CvornDoc::OnModeMachinePolyline() {
    Command c;
    run_mode(*this, c, [] {
        Cengine& e = eng();
        e.set_edit_mode(80);
        e.m_feedback = 1;
        for (auto& t : e.m_head_timeout) t = 0;
    });
}
