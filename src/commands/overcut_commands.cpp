// Blade and cutter compensation on the whole drawing (Optimize > do overcut) or the selection
// (Edit > adjust): forward, backward and corner compensation, removing, reversing or shortening
// the overcut, straightening, cutting outward or toward sharp corners, grooves, offsets; and
// the two Info flags that keep a compensation from being applied twice.
#include <cmath>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "settings/pen_dialogs.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
void focus() {
    if (vorn::Operator* o = vorn::the_operator()) o->focus_view();
}
// Every command that uses this field edits the same m_overcut_dist, so a value typed for one is
// still there for the next. The code is passed only by commands that record the value; 4003 is the
// number the shorten command pairs with this distance in its own record list.
CvornDoc::ParamField overcut_dist(const char* zh = "过切长度(填负数)", int code = 0) {
    return raw_field(&eng().m_overcut_dist, zh, "overcut dist", code);
}
// Like the distance, one engine value shared by several commands, with 4006 as its number where it
// is recorded.
CvornDoc::ParamField up_angle(int code = 0) { return raw_field(&eng().m_up_angle, "提刀角度(外角)", "up angle", code); }
CvornDoc::CheckField consider_other_box() {
    return member_box(&eng().m_consider_other, "考虑其他线条", "consider other", -1);
}
}  // namespace

// The selection twins tick "only sel" from the start, also without the prompt: their codes
// replay the selected-only compensation.
void CvornDoc::forward_cut_command(bool selected) {
    Cengine& e = eng();
    Cpar4 d;
    Command c;
    c.dialog = &d;
    // The two pen numbers bound the range to compensate and go straight into the engine, because
    // forward_cut is handed nothing but the selected-only choice.
    c.values = {overcut_dist("过切长度(填负数)", 4003), raw_field(&e.m_overcut_angle, "最大补偿角度(外角)", "max ang", 4008),
                int_field(&e.m_comp_pen_min, "最小补偿SP", "min SP"), int_field(&e.m_comp_pen_max, "最大补偿SP", "max SP")};
    // The order of the boxes fixes the indices the operation reads: k[0] is "only sel" and k[1],
    // where present, the flag box.
    c.checks = {box("只处理选中的", "only sel", selected, selected)};
    if (!selected) c.checks.push_back(box("清除之前补偿过标志", "clear pre do flag"));
    c.operation = [&e](const std::vector<int>& k) {
        // The selection twin has no second box, so the size has to be tested before k[1] is read.
        // The flag must be cleared before the call, since a set flag is what keeps a compensation
        // from being repeated.
        if (k.size() > 1 && k[1]) e.m_compensated = 0;
        e.forward_cut(k[0]);
    };
    c.edit_tag = 410;
    c.code = 1014;
    c.selected_code = 3026;
    // An index into checks, not a truth value: box 0 is the choice that separates code 1014 from
    // 3026. A box inserted ahead of it would shift this number and k[0] alike.
    c.selected_check = 0;
    RunCommand(c);
}

void CvornDoc::OnDoForwardCut() { forward_cut_command(false); }
void CvornDoc::OnDoForwardCut2() { forward_cut_command(true); }

// Works as the forward command does but without a pen range and without a code. It edits the same
// m_overcut_dist, though its caption asks for a positive length where the forward one asks for a
// negative.
void CvornDoc::backward_cut_command(bool selected) {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {overcut_dist("过切长度(填正数)"),
                raw_field(&e.m_overcut_angle, "最大补偿角度(外角)", selected ? "max ang" : "max angle")};
    c.checks = {box("只处理选中的only sel", "only sel", selected, selected)};
    if (!selected) c.checks.push_back(box("清除之前补偿过标志", "clear pre do flag"));
    c.operation = [&e](const std::vector<int>& k) {
        // Same guard as in the forward command: k has a second entry only in the whole-drawing
        // variant.
        if (k.size() > 1 && k[1]) e.m_compensated = 0;
        e.backward_cut(k[0]);
    };
    c.edit_tag = 410;
    c.cancel_redraws = true;
    RunCommand(c);
}

void CvornDoc::OnDoBackwardCut() { backward_cut_command(false); }
void CvornDoc::OnDoBackwardCut2() { backward_cut_command(true); }

// Offers no box for clearing the compensated flag, so k holds a single entry and a flag already
// set stays as it is.
void CvornDoc::corner_overcut_command(bool selected) {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {overcut_dist(), raw_field(&e.m_overcut_angle, "最大补偿角度(外角)", "max ang")};
    c.checks = {box("只处理选中的only sel", "only sel", selected, selected)};
    c.operation = [&e](const std::vector<int>& k) { e.corner_overcut(k[0]); };
    c.edit_tag = 410;
    c.cancel_redraws = true;
    RunCommand(c);
}

void CvornDoc::OnDoCornerOvercut() { corner_overcut_command(false); }
void CvornDoc::OnCornerOvercut2() { corner_overcut_command(true); }

// kind: 0 treats pen-up points, 1 pen-down and pen-up points.
void CvornDoc::no_overcut_command(int kind, int code) {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {overcut_dist("过切长度(填负数)", 4003), up_angle()};
    // The box is bound to m_overcut_only_sel but starts ticked by its preset instead of showing
    // what the member holds, so the command begins as selection-only each time.
    Box only = member_box(&e.m_overcut_only_sel, "只处理选中的", "only sel", 1);
    only.from_target = false;
    only.preset = 1;
    c.checks = {only, consider_other_box()};
    // The first argument packs two choices into decimal digits: the tens digit is "consider
    // other", the units digit the kind. With the box ticked and kind 1 it is 11; unticked with
    // kind 0 it is 0. The last 0 is the place where the reverse commands pass their "del overcut
    // line" box.
    c.operation = [&e, kind](const std::vector<int>& k) { e.overcut(10 * e.m_consider_other + kind, k[0], 0); };
    c.edit_tag = 610;
    c.code = code;
    RunCommand(c);
}

void CvornDoc::OnNoOvercut() { no_overcut_command(0, 3023); }
void CvornDoc::OnNoOvercut2() { no_overcut_command(1, 3024); }

// Shorten cut leaves the overcut line uncut; its selected-only choice follows the switch its
// recorded code stands for, also without the prompt.
void CvornDoc::reverse_cut_command(int kind, bool shorten) {
    // Serves three menu entries through the same engine call as above. With shorten false neither
    // a code nor a record list is set; with shorten true the third box starts ticked and the
    // command supplies its own records.
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {overcut_dist("过切长度(填负数)", shorten ? 4003 : 0), up_angle(shorten ? 4006 : 0)};
    c.checks = {member_box(&e.m_overcut_only_sel, "只处理选中的", "only sel", shorten ? -1 : 0), consider_other_box(),
                box("不割过切线", "del overcut line", shorten, shorten)};
    // k[1] is not read because the second box is bound to m_consider_other, which is used
    // directly. k[2], the line box, belongs to no engine member and exists only in this list, so
    // the box order must not change.
    c.operation = [&e, kind](const std::vector<int>& k) { e.overcut(10 * e.m_consider_other + kind, k[0], k[2]); };
    c.edit_tag = 610;
    if (shorten)
        c.records = [&e](const std::vector<int>&) {
            // Built when the list is asked for, so it holds the values the operator settled on.
            // Both values come ahead of the command's entry, and that entry depends on the
            // selection choice: 3025 for selected lines, 1016 for the whole drawing.
            return std::vector<Record>{{4003, e.m_overcut_dist}, {4006, e.m_up_angle}, {e.m_overcut_only_sel ? 3025 : 1016, 0.0}};
        };
    RunCommand(c);
}

void CvornDoc::OnReverseCut() { reverse_cut_command(0, false); }
void CvornDoc::OnReverseCut2() { reverse_cut_command(1, false); }
void CvornDoc::OnShortenCut() { reverse_cut_command(1, true); }

void CvornDoc::OnStraight() {
    Cengine& e = eng();
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.values = {overcut_dist("过切长度(填负数)", 4003), up_angle(4006),
                raw_field(&e.m_straight_limit_angle, "拉直后拐角限制角度(外角)", "limit angle")};
    c.checks = {consider_other_box()};
    // The caption asks for a negative length, so the sign is dropped, and a tenth is added as
    // tolerance: a distance of -0.5 gives 0.55. A distance of 0 leaves no length at all.
    c.operation = [&e](const std::vector<int>&) { e.straighten(1.1 * std::fabs(e.m_overcut_dist)); };
    c.edit_tag = 410;
    c.code = 1015;
    RunCommand(c);
}

void CvornDoc::OnCutOutward() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    // Uses abs_field where the other commands take the angle raw, yet it edits the same m_up_angle
    // they do.
    c.values = {abs_field(&e.m_up_angle, "提刀角度(外角)", "up angle", 4006)};
    c.operation = [&e](const std::vector<int>&) {
        e.cut_outward(e.m_up_angle);
        // Turns the start points on after the cut order has changed, so that the new starts can be
        // seen in the view.
        e.m_show_start = 1;
    };
    c.code = 1049;
    RunCommand(c);
}

void CvornDoc::OnTowardSharp() {
    Cengine& e = eng();
    // The second value is shown as it always was and read by nothing.
    double turn = e.m_up_angle;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    // The second field points at the local copy, so nothing typed there reaches m_up_angle. Since
    // the field holds its address, the local has to live until RunCommand returns.
    c.values = {unsaved(raw_field(&e.m_sharp_angle, "尖角角度", "sharp degree")), unsaved(raw_field(&turn, "提刀角度", "max turn"))};
    c.operation = [&e](const std::vector<int>&) {
        // The fraction is dropped toward zero and the result written back: 29.9 becomes 29 both
        // for this call and for the next time the dialog opens.
        e.m_sharp_angle = std::trunc(e.m_sharp_angle);
        e.cut_toward_sharp(e.m_sharp_angle);
    };
    RunCommand(c);
}

void CvornDoc::OnSharpGroove() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_groove_width, "凹槽最大宽度", "width"))};
    c.operation = [&e](const std::vector<int>&) {
        // Set in the operation and not before it, so that a cancelled dialog leaves the flag
        // alone.
        e.m_sharp_groove = 1;
        e.sharpen_grooves(e.m_groove_width);
    };
    c.edit_tag = 210;
    RunCommand(c);
}

void CvornDoc::OnFindOvercutLine() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {overcut_dist(), up_angle()};
    // Takes the bare length, without the tenth that straightening adds: -0.5 searches with 0.5.
    c.operation = [&e](const std::vector<int>&) { e.find_overcut_lines(std::fabs(e.m_overcut_dist)); };
    RunCommand(c);
}

// Runs outside RunCommand because its dialog is not one of the plain value boxes. It therefore has
// to close the edit, record itself and redraw on its own, and in that order. With the prompt off
// it goes straight to the offset type already stored.
void CvornDoc::OnDoOffset() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        CoffsetspDlg d = CoffsetspDlg::from(e);
        reset_view_interaction();
        vorn::Operator* o = vorn::the_operator();
        // A missing operator counts as a cancel: nothing is stored, offset or recorded.
        if (!o || o->ask_pen_offsets(d) != 1) {
            focus();
            return;
        }
        // The settings file is written only when store returns true; the offset below runs either
        // way.
        if (d.store(e)) e.save_params(0);
    }
    e.offset_eccentric(e.m_pen_offset_type);
    e.end_edit(720);
    RecordOperation(1052, 0.0, 0);
    UpdateAllViews();
    focus();
}

void CvornDoc::offset_side_command(bool left) {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_offset_dist, "偏移距离", "offset dist"), raw_field(&e.m_near_dist, "临近距离", "near dist")};
    c.checks = {box("偏移后删除临近点", "del near point", 1)};
    c.operation = [&e, left](const std::vector<int>& k) {
        if (left)
            e.offset_left(e.m_offset_dist);
        else
            e.offset_right(e.m_offset_dist);
        // Removal comes after the offset so that it sees the points where they have been moved to.
        // Both steps lie in one operation and so share the edit tag 720.
        if (k[0]) e.del_near_points(e.m_near_dist);
    };
    c.near_cap = true;
    c.edit_tag = 720;
    c.code = left ? 3003 : 3004;
    RunCommand(c);
}

void CvornDoc::OnOffsetLeft() { offset_side_command(true); }
void CvornDoc::OnOffsetRight() { offset_side_command(false); }

namespace {
// Set at once; cleared only after the operator agrees, as clearing allows a second pass.
void toggle_done_flag(int* flag, const char* en, const char* zh) {
    if (!*flag)
        *flag = 1;
    else if (eng().message(en, zh, vorn::kMsgYesNo) == vorn::kAnswerYes)
        *flag = 0;
}
}  // namespace

// Toggles the same flag that the "clear pre do flag" box of the forward and backward commands
// clears without a question.
void CvornDoc::OnIsNonovercuted() {
    toggle_done_flag(&eng().m_compensated, "clear nonovercuted flag", "清除标志可能会导致重复补偿,真的要清除吗");
    UpdateAllViews();
    focus();
}

void CvornDoc::OnIsOffseted() {
    toggle_done_flag(&eng().m_pen_offset_done, "clear offseted flag", "清除标志可能会导致重复偏移,真的要清除吗");
    UpdateAllViews();
    focus();
}
