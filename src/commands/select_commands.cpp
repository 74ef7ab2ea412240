// The Select menu's commands and the Info menu's selections by head and page: each sets the
// selected flags through one engine rule, with its prompt, its end of edit and its flow rows;
// the four selection-mode switches and the select tools dialog. The rules are the engine's
// (src/engine/selection.cpp); the view's use of the switches is the view's.
#include <algorithm>
#include <climits>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/select_dialog.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using vorn::handlers::focus_view;
using Rows = std::vector<CvornDoc::Record>;

constexpr int kSelectTag = 310;  // selection only: no undo snapshot, no extents update
constexpr int kDeleteTag = 200;

// A selection rule with nothing to ask: its tag and its code (0 records nothing).
void plain_select(CvornDoc& doc, void (*rule)(), int code, int tag = kSelectTag) {
    // The rule is a plain function pointer captured by value, so the handlers can only pass
    // lambdas without captures. Those lambdas fetch the engine through eng() when they run.
    CvornDoc::Command c;
    c.operation = [rule](const std::vector<int>&) { rule(); };
    c.edit_tag = tag;
    c.code = code;
    doc.RunCommand(c);
}

// The operator's count after a successful nearby, same or same-length selection.
void show_found() {
    const int n = eng().count_selected_plines(0);
    eng().message(vorn::c_format("find %d ", n).c_str(), vorn::c_format("总共找到 %d 个相似图形", n).c_str());
}

// The long and short thresholds: the typed value is held until OK, then a changed one is
// stored truncated to whole millimetres and saved; one that no int holds refuses the command.
struct Threshold {
    double* setting;
    int code;  // parameter code recorded with the setting's value
    const char* zh;
    const char* en;
};

// The command holds pointers to the locals d and typed, and its operation refers back to c itself,
// so all of it is valid only while this function is on the stack. The rule takes no argument: it
// reads the threshold from the engine setting, which typed_ok has to update first.
void threshold_command(CvornDoc& doc, const Threshold& t, bool del_box, void (*rule)(), int code) {
    Cengine& e = eng();
    Cpar1 d;
    double typed = *t.setting;
    CvornDoc::Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&typed, t.zh, t.en))};
    if (del_box) c.checks = {member_box(&e.m_delete_after_select, "选中后删除", "del sel", -1)};
    c.typed_ok = [t](const std::vector<double>& v) {
        int mm = 0;
        // Tested before anything is stored, so a refused value leaves the setting and the saved
        // parameters as they were.
        if (!typed_to_int(v[0], &mm)) return false;
        // The untruncated value is compared. With 12 stored, typing 12.7 counts as a change,
        // stores 12 again and saves; a stored 12.5 confirmed untouched stays 12.5 and is not
        // truncated.
        if (v[0] != *t.setting) {
            *t.setting = mm;
            eng().save_params(0);
        }
        return true;
    };
    c.edit_tag = kSelectTag;
    // c is captured by reference because the tag is known only after the rule has run: a run that
    // deletes has to end with the delete tag, since kSelectTag takes no undo snapshot. This relies
    // on the tag being read after the operation.
    c.operation = [&c, del_box, rule](const std::vector<int>&) {
        rule();
        // The setting decides, so a run without the prompt deletes as well.
        if (del_box && eng().m_delete_after_select) {
            eng().delete_selected();
            c.edit_tag = kDeleteTag;
        }
    };
    if (code) {
        // The copy lets the records function own its threshold. It reads the setting through the
        // pointer when it is called, not here, so the row carries the value stored by then. A
        // long-span run with 500 gives the rows 4018 with 500 and 2025 with 0, setting first. With
        // code 0 neither row is set up.
        const Threshold th = t;
        c.records = [th, code](const std::vector<int>&) { return Rows{{th.code, *th.setting}, {code, 0.0}}; };
    }
    doc.RunCommand(c);
}

// Length and span commands share one setting for each direction, so a value confirmed in the
// long-length prompt is also the next default for long span, closed long and outer frame. The
// prompt text differs, the stored number does not.
Threshold more_length() { return {&eng().m_long_size, 4018, "大于长度", "more than"}; }
Threshold more_span() { return {&eng().m_long_size, 4018, "大于跨度", "more than"}; }
Threshold less_length() { return {&eng().m_short_size, 4019, "小于长度", "less than"}; }
Threshold less_span() { return {&eng().m_short_size, 4019, "小于跨度", "less than"}; }

// Both fields are bound straight to the engine's short and long settings, without the held copy
// and whole-millimetre truncation of threshold_command. They are the same settings the less-than
// and more-than commands use, so a change here shows up there too. Mode 0 measures length and 2
// span.
void mid_command(CvornDoc& doc, int mode, int code) {
    Cengine& e = eng();
    Cpar2 d;
    CvornDoc::Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_short_size, "短距离", "short dist", 4019),
                raw_field(&e.m_long_size, "长距离", "long dist", 4018)};
    c.operation = [mode](const std::vector<int>&) { eng().select_mid(mode, eng().m_short_size, eng().m_long_size); };
    c.edit_tag = 610;
    c.code = code;
    doc.RunCommand(c);
}

// Pen n's selection records 2005 + n.
template <int N>
void select_pen(CvornDoc& doc) {
    // N is a template argument, so the operation needs no capture. Pens 0 to 11 take the codes
    // 2005 to 2016; another command's code must stay outside that block.
    CvornDoc::Command c;
    c.operation = [](const std::vector<int>&) { eng().select_by_pen(N, -1, -1); };
    c.edit_tag = kSelectTag;
    c.code = 2005 + N;
    doc.RunCommand(c);
}

// Select head N: a job paged but not yet advanced is split and shown from its first page
// first; a failed split or first page leaves the selection alone, the edit still ends.
void select_head(CvornDoc& doc, int head) {
    CvornDoc::Command c;
    c.operation = [head](const std::vector<int>&) {
        Cengine& e = eng();
        if (e.m_paging_on && e.m_page_step < 0.1) {
            // These are the same steps as CvornDoc::Repaginate: display mode off, split, first
            // page. The split has to succeed before the first page is set up, and both before the
            // head is assigned, so that the assignment works on the page now shown.
            if (e.m_paging_mode) e.set_paging_mode(0);
            int r = e.split_pages(e.m_adjust_last_page != 0);
            if (r == 0) r = e.first_page();
            if (r != 0) return;
        }
        e.assign_beam(head);
        // Heads count from 1 and the array from 0, so head 2 stores its count in element 1. The
        // count is taken after assign_beam, as it depends on the selection made there.
        e.m_beam_sel_count[head - 1] = e.count_selected_plines(1);
    };
    c.edit_tag = kSelectTag;
    doc.RunCommand(c);
}

// A selection-mode switch: saved at once; the view repaints unless the mode changes nothing
// on screen.
void mode_switch(CvornDoc& doc, int* member, bool logical_not, bool repaint) {
    *member = logical_not ? !*member : 1 - *member;
    // Saved after the flip, so that the new state is the one written.
    eng().save_params(0);
    if (repaint) doc.UpdateAllViews();
    focus_view();
}

// Select tools' rule by kind; an index outside the lists selects nothing.
void select_tool_rule(Cengine& e) {
    // OnSelectTools seeds the minimum from the short setting and the maximum from the long one.
    // That is why the short cases below take lo as their limit and the long cases take hi; only
    // the mid, inner-line and isolated cases use both.
    const double lo = e.m_seltool_min, hi = e.m_seltool_max;
    switch (e.m_seltool_kind) {
    case 0: e.select_by_pen(e.m_seltool_pen, -1, -1); break;
    case 1:
        switch (e.m_seltool_size) {
        case 0: e.select_short(0, lo); break;
        case 1: e.select_long(0, hi); break;
        case 2: e.select_short(2, lo); break;
        case 3: e.select_long(2, hi); break;
        case 4: e.select_mid(0, lo, hi); break;
        case 5: e.select_mid(2, lo, hi); break;
        case 6: e.select_inner_lines(1, lo, hi, 2, 8, 1); break;
        // The pen range is fixed at 2 to 8 here, while OnSelectInnerLine lets the operator set it.
        case 7: e.select_isolated(1, lo, hi); break;
        default: break;
        }
        break;
    case 2:
        switch (e.m_seltool_attr) {
        // This inner switch reuses the rules and arguments of the menu handlers where both exist,
        // so a changed argument in one place, such as the 0 here and in OnSelectClosed, has to be
        // changed in the other as well.
        case 0: e.select_closed(0); break;
        case 1: e.select_closed(1); break;
        case 2: e.select_clockwise(0); break;
        case 3: e.select_anticlockwise(0); break;
        case 4: e.select_closed_outlines(1); break;
        case 5: e.select_inner_lines(0, 0, 100000, 2, 8, 1); break;
        default: break;
        }
        break;
    case 3:
        switch (e.m_seltool_trend) {
        case 0: e.select_x_start_small(); break;
        case 1: e.select_x_end_small(); break;
        case 2: e.select_y_start_small(); break;
        case 3: e.select_y_end_small(); break;
        case 4: e.select_horizontal(4); break;
        case 5: e.select_vertical(4); break;
        default: break;
        }
        break;
    default: break;
    }
}

// 1-based sequence numbers to the engine's 0-based indices, without passing int's range.
int minus_one(int n) { return n == INT_MIN ? INT_MIN : n - 1; }

}  // namespace

void CvornDoc::bind_select_commands() {
    bind_commands({
        {32912, &CvornDoc::OnSelectAll},          {32842, &CvornDoc::OnInvertSel},
        {33185, &CvornDoc::OnClearSelect},        {32776, &CvornDoc::OnSelectClosed},
        {32774, &CvornDoc::OnSelectClockwise},    {32775, &CvornDoc::OnSelectAnticlockwise},
        {32846, &CvornDoc::OnSelectXStartSmall},  {32847, &CvornDoc::OnSelectXEndSmall},
        {32849, &CvornDoc::OnSelectYStartSmall},  {32848, &CvornDoc::OnSelectYEndSmall},
        {33027, &CvornDoc::OnSelectHorizontal},   {33028, &CvornDoc::OnSelectVertical},
        {32844, &CvornDoc::OnSelectIsolate},      {32996, &CvornDoc::OnSelectClosedLong},
        {33103, &CvornDoc::OnSelectClosedShort},  {33102, &CvornDoc::OnSelectOuterFrame},
        {33119, &CvornDoc::OnSelectLongSpan},     {32853, &CvornDoc::OnSelectLongLength},
        {33115, &CvornDoc::OnSelectShortSpan},    {32895, &CvornDoc::OnSelectShortLength},
        {33531, &CvornDoc::OnSelectMidSpan},      {33530, &CvornDoc::OnSelectMidLength},
        {33167, &CvornDoc::OnSelectInnerLine},    {32896, &CvornDoc::OnSelectShortSeg},
        {33525, &CvornDoc::OnSelectCircleMark},   {33445, &CvornDoc::OnSelectNearby},
        {33435, &CvornDoc::OnSelectSame},         {32897, &CvornDoc::OnSelectSameDist},
        {33321, &CvornDoc::OnDelSameDist},        {33211, &CvornDoc::OnSelectBySequence},
        // By pen, head and page; the selection modes; select tools.
        {32925, &CvornDoc::OnSelectSP0},          {32926, &CvornDoc::OnSelectSP1},
        {32927, &CvornDoc::OnSelectSP2},          {32928, &CvornDoc::OnSelectSP3},
        {32929, &CvornDoc::OnSelectSP4},          {32930, &CvornDoc::OnSelectSP5},
        {32931, &CvornDoc::OnSelectSP6},          {32932, &CvornDoc::OnSelectSP7},
        {32933, &CvornDoc::OnSelectSP8},          {32934, &CvornDoc::OnSelectSP9},
        {33310, &CvornDoc::OnSelectSP10},         {33311, &CvornDoc::OnSelectSP11},
        {32884, &CvornDoc::OnSelectInSel},        {33064, &CvornDoc::OnSelectHead1},
        {33065, &CvornDoc::OnSelectHead2},        {33400, &CvornDoc::OnSelectHead3},
        {33403, &CvornDoc::OnSelectHead4},        {33370, &CvornDoc::OnSelectThisPage},
        {33292, &CvornDoc::OnAddSelectMode},      {33257, &CvornDoc::OnPieceSelectMode},
        {32997, &CvornDoc::OnCadSelectMode},      {33390, &CvornDoc::OnIsDragMove},
        {33284, &CvornDoc::OnSelectTools},
    });
}

// The last argument is the code written to the flow. Replay finds the command by it, as with 2004
// in OnSelectInSel, so each recorded command needs a code of its own and an existing one must not
// be renumbered.
void CvornDoc::OnSelectAll() { plain_select(*this, [] { eng().select_all(); }, 2002); }
void CvornDoc::OnInvertSel() { plain_select(*this, [] { eng().invert_selection(); }, 2003); }
void CvornDoc::OnClearSelect() { plain_select(*this, [] { eng().clear_selection(); }, 2001); }
void CvornDoc::OnSelectClosed() { plain_select(*this, [] { eng().select_closed(0); }, 2029); }
void CvornDoc::OnSelectClockwise() { plain_select(*this, [] { eng().select_clockwise(0); }, 2034); }
void CvornDoc::OnSelectAnticlockwise() { plain_select(*this, [] { eng().select_anticlockwise(0); }, 2033); }
void CvornDoc::OnSelectXStartSmall() { plain_select(*this, [] { eng().select_x_start_small(); }, 2041); }
void CvornDoc::OnSelectXEndSmall() { plain_select(*this, [] { eng().select_x_end_small(); }, 2042); }
void CvornDoc::OnSelectYStartSmall() { plain_select(*this, [] { eng().select_y_start_small(); }, 2043); }
void CvornDoc::OnSelectYEndSmall() { plain_select(*this, [] { eng().select_y_end_small(); }, 2044); }
void CvornDoc::OnSelectHorizontal() { plain_select(*this, [] { eng().select_horizontal(4); }, 2038); }
void CvornDoc::OnSelectVertical() { plain_select(*this, [] { eng().select_vertical(4); }, 2039); }
// Code 0 keeps this out of the flow. OnSelectShortSeg calls the same rule with a first argument of
// 1 and the operator's limits, and is recorded as 2040.
void CvornDoc::OnSelectIsolate() { plain_select(*this, [] { eng().select_isolated(0, 0, 100000); }, 0); }

void CvornDoc::OnSelectClosedLong() {
    threshold_command(*this, more_length(), false, [] { eng().select_closed_long(); }, 2030);
}
void CvornDoc::OnSelectClosedShort() {
    // Code 0 means that neither the threshold nor the command is recorded, unlike
    // OnSelectClosedLong, which records 4018 and then 2030.
    threshold_command(*this, less_length(), false, [] { eng().select_closed_short(); }, 0);
}
void CvornDoc::OnSelectOuterFrame() {
    threshold_command(*this, more_length(), false, [] { eng().select_outer_frames(1); }, 2031);
}
void CvornDoc::OnSelectLongSpan() {
    // Passing true adds the delete box, so this and the next three handlers can delete what they
    // select. The closed and outer-frame handlers pass false and ignore the delete setting.
    threshold_command(*this, more_span(), true, [] { eng().select_long(2, eng().m_long_size); }, 2025);
}
void CvornDoc::OnSelectLongLength() {
    threshold_command(*this, more_length(), true, [] { eng().select_long(0, eng().m_long_size); }, 2026);
}
void CvornDoc::OnSelectShortSpan() {
    threshold_command(*this, less_span(), true, [] { eng().select_short(2, eng().m_short_size); }, 2027);
}
void CvornDoc::OnSelectShortLength() {
    threshold_command(*this, less_length(), true, [] { eng().select_short(0, eng().m_short_size); }, 2028);
}

void CvornDoc::OnSelectMidSpan() { mid_command(*this, 2, 2046); }
void CvornDoc::OnSelectMidLength() { mid_command(*this, 0, 2047); }

void CvornDoc::OnSelectInnerLine() {
    Cengine& e = eng();
    Cpar4 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_inner_len_min, "最小长度", "min dist"),
                raw_field(&e.m_inner_len_max, "最大长度", "max dist"), int_field(&e.m_inner_pen_min, "最小SP", "min SP"),
                int_field(&e.m_inner_pen_max, "最大SP", "max SP")};
    // The limits are read from the engine when the operation runs, not when the command is built,
    // so values confirmed in the prompt are the ones used.
    c.operation = [](const std::vector<int>&) {
        Cengine& g = eng();
        g.select_inner_lines(1, g.m_inner_len_min, g.m_inner_len_max, g.m_inner_pen_min, g.m_inner_pen_max, 1);
    };
    c.edit_tag = kSelectTag;
    c.code = 2032;
    RunCommand(c);
}

void CvornDoc::OnSelectShortSeg() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_short_seg_max, "最大长度", "max dist"),
                raw_field(&e.m_short_seg_min, "最小长度", "min dist")};
    c.operation = [](const std::vector<int>&) {
        // The prompt lists the maximum first, but the rule takes the minimum first; keep the two
        // orders apart when editing either.
        eng().select_isolated(1, eng().m_short_seg_min, eng().m_short_seg_max);
    };
    c.edit_tag = kSelectTag;
    c.code = 2040;
    RunCommand(c);
}

void CvornDoc::OnSelectCircleMark() {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    c.values = {unsaved(raw_field(&eng().m_mark_size, "圆型mark点直径", "mark dia", 4044))};
    c.operation = [](const std::vector<int>&) { eng().select_circle_marks(); };
    c.edit_tag = 350;
    c.code = 2045;
    RunCommand(c);
}

void CvornDoc::OnSelectNearby() {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&eng().m_nearby_dist, "附近多远距离", "nearby dist")};
    c.checks = {box("选相同笔号SP", "same SP", 1, 1)};
    // k holds the check box states in the order of c.checks, so k[0] is the same-pen box. The
    // count is shown only when the rule returns 0.
    c.operation = [](const std::vector<int>& k) {
        if (eng().select_nearby(k[0]) == 0) show_found();
    };
    c.edit_tag = kSelectTag;
    RunCommand(c);
}

void CvornDoc::OnSelectSame() {
    // The tag is given as 1 instead of the default kSelectTag, so the note on that constant does
    // not apply to this command.
    plain_select(*this, [] {
        if (eng().select_identical() == 0) show_found();
    }, 0, 1);
}

void CvornDoc::OnSelectSameDist() {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&eng().m_same_len_tol, "长度的允许误差", "dist error"))};
    c.operation = [](const std::vector<int>&) {
        if (eng().select_same_length() == 0) show_found();
    };
    c.edit_tag = kSelectTag;
    RunCommand(c);
}

void CvornDoc::OnDelSameDist() {
    // The operation returns nothing, so a failure is reported through this flag, which c.stopped
    // points to. It has to outlive the RunCommand call.
    bool refused = false;
    Command c;
    c.operation = [&refused](const std::vector<int>&) {
        refused = eng().select_same_length() != 0;
        // Deleting only after a successful selection matters: after a failed one, whatever
        // happened to be selected would be removed.
        if (!refused) eng().delete_selected();
    };
    c.stopped = &refused;
    c.edit_tag = kDeleteTag;
    RunCommand(c);
}

void CvornDoc::OnSelectBySequence() {
    Cpar2 d;
    // Locals, so each call starts again at 1 and 6 and nothing is remembered. Without
    // always_prompt a run that skipped the prompt could only ever select that same range.
    int start = 1, end = 6;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    c.values = {unsaved(int_field(&start, "起始序号", "start")), unsaved(int_field(&end, "结束序号", "end"))};
    // start and end are captured by reference because the typed numbers arrive after this lambda
    // is built. The default 1 to 6 reaches the engine as 0 to 5.
    c.operation = [&start, &end](const std::vector<int>&) { eng().select_by_sequence(minus_one(start), minus_one(end)); };
    c.edit_tag = kSelectTag;
    RunCommand(c);
}

// The command table takes member functions without parameters, so each pen needs its own handler
// to carry its number.
void CvornDoc::OnSelectSP0() { select_pen<0>(*this); }
void CvornDoc::OnSelectSP1() { select_pen<1>(*this); }
void CvornDoc::OnSelectSP2() { select_pen<2>(*this); }
void CvornDoc::OnSelectSP3() { select_pen<3>(*this); }
void CvornDoc::OnSelectSP4() { select_pen<4>(*this); }
void CvornDoc::OnSelectSP5() { select_pen<5>(*this); }
void CvornDoc::OnSelectSP6() { select_pen<6>(*this); }
void CvornDoc::OnSelectSP7() { select_pen<7>(*this); }
void CvornDoc::OnSelectSP8() { select_pen<8>(*this); }
void CvornDoc::OnSelectSP9() { select_pen<9>(*this); }
void CvornDoc::OnSelectSP10() { select_pen<10>(*this); }
void CvornDoc::OnSelectSP11() { select_pen<11>(*this); }

// The menu toggles; a replayed 2004 arrives with the switch cleared and so turns it on.
void CvornDoc::OnSelectInSel() {
    Cengine& e = eng();
    e.m_refine_select = !e.m_refine_select;
    // Recorded directly instead of through RunCommand, since no selection changes here. The switch
    // stays on for later selections until it is toggled again or OnSelectTools clears it.
    RecordOperation(2004, 0.0, 0);
    focus_view();
}

void CvornDoc::OnSelectHead1() { select_head(*this, 1); }
void CvornDoc::OnSelectHead2() { select_head(*this, 2); }
void CvornDoc::OnSelectHead3() { select_head(*this, 3); }
void CvornDoc::OnSelectHead4() { select_head(*this, 4); }

// OnReadPageMsg calls the same rule after restoring a saved page position.
void CvornDoc::OnSelectThisPage() { plain_select(*this, [] { eng().select_this_page(); }, 0); }

void CvornDoc::OnAddSelectMode() { mode_switch(*this, &eng().m_add_select, true, true); }
// With false the value is flipped as 1 - x, which toggles only 0 and 1; the handlers passing true
// accept any nonzero value as on.
void CvornDoc::OnPieceSelectMode() { mode_switch(*this, &eng().m_inside_click_select, false, true); }
void CvornDoc::OnCadSelectMode() { mode_switch(*this, &eng().m_cad_select, false, false); }
void CvornDoc::OnIsDragMove() { mode_switch(*this, &eng().m_drag_move, true, true); }

void CvornDoc::OnSelectTools() {
    Cengine& e = eng();
    // Limits below 1 count as unset, so 0 or 0.5 is replaced by the long or short setting. This
    // runs before from_settings so that the dialog opens with usable numbers, and the replacements
    // remain even if the operator cancels.
    if (e.m_seltool_max < 1) e.m_seltool_max = e.m_long_size;
    if (e.m_seltool_min < 1) e.m_seltool_min = e.m_short_size;
    if (e.m_param_prompt) {
        CselectDlg d;
        d.from_settings(e);
        // Set after from_settings, which would otherwise bring back the stored mode. With the
        // prompt switched off this block is skipped and the stored mode applies.
        d.mode = 0;  // always opens at "clear pre sel"
        reset_view_interaction();
        if (d.DoModal() != IDOK) {
            focus_view();
            return;
        }
        // Copied back only after OK; the rule below reads the engine's settings, not the dialog.
        d.to_settings(e);
    }
    // Mode 0 drops the old selection before the rule runs, and mode 2 makes the rule work within
    // it. Another mode leaves both the selection and the refine switch as they are.
    if (e.m_seltool_mode == 0) e.clear_selection();
    if (e.m_seltool_mode == 2) e.m_refine_select = 1;
    select_tool_rule(e);
    // Cleared only after the rule has used it, and whatever the mode, so a switch turned on
    // earlier by OnSelectInSel also ends here. Left on, it would narrow the next selection command
    // too.
    e.m_refine_select = 0;
    e.end_edit(kSelectTag);
    UpdateAllViews();
    focus_view();
}
