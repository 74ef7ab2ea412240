// The Industry menu's milling commands: the plain and the concave frame with their own
// dialogs, grooves cut along lines, holes filling outlines, breaks at crossings, and the
// difference and intersection of the closed outlines of two pens. None records into a flow.
#include <algorithm>
#include <vector>

#include "commands/concave_dialog.h"
#include "commands/dialog_values.h"
#include "commands/frame_dialog.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "shapes/industry_templates.h"
#include "geometry/path_group.h"
#include "platform/operator.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using vorn::handlers::focus_view;

constexpr double kLeastCut = 0.03;  // a groove offset below this cuts nothing

// The "delete original" box shows the source handling less one: 0 keep, 1 delete.
int delete_original_preset() { return std::max(eng().m_offset_keep - 1, 0); }

// Source handling and merge flag taken from the boxes after OK.
void take_source_boxes(int delete_original, int merge) {
    eng().m_offset_keep = delete_original + 1;
    eng().m_offset_merge = merge;
}

// Each dialog member with the setting it shows: f(setting, member) for the doubles and the
// check boxes, so that presetting and storing cannot drift apart.
template <class F>
void concave_settings(CconcaveDlg& c, F&& f) {
    Cengine& e = eng();
    f(&e.m_concave_slot_radius, &c.r), f(&e.m_concave_slot_depth, &c.d), f(&e.m_concave_slot_width, &c.w);
    f(&e.m_concave_margins[0], &c.ol), f(&e.m_concave_margins[1], &c.ob);
    f(&e.m_concave_margins[2], &c.or_), f(&e.m_concave_margins[3], &c.ot);
    f(&e.m_concave_corner_rt, &c.rt), f(&e.m_concave_corner_rb, &c.rb);
    f(&e.m_concave_sb1, &c.sb1), f(&e.m_concave_sb2, &c.sb2), f(&e.m_concave_sb3, &c.sb3);
    f(&e.m_concave_st1, &c.st1), f(&e.m_concave_st2, &c.st2), f(&e.m_concave_st3, &c.st3);
    f(&e.m_concave_hole_w, &c.hx), f(&e.m_concave_hole_h, &c.hy);
    f(&e.m_concave_hole_dx, &c.dx), f(&e.m_concave_hole_dy, &c.dy), f(&e.m_concave_hole_dy2, &c.dy2);
    f(&e.m_concave_mid_r, &c.r2), f(&e.m_concave_mid_d, &c.d2), f(&e.m_concave_mid_w, &c.w2);
    f(&e.m_concave_slot_round, &c.slot_round), f(&e.m_concave_hole_round, &c.hole_round);
    f(&e.m_concave_horizontal, &c.horizontal);
}

void concave_from_settings(CconcaveDlg& c) {
    concave_settings(c, [](auto* setting, auto* member) { *member = *setting; });
}

void concave_to_settings(CconcaveDlg& c) {
    concave_settings(c, [](auto* setting, auto* member) { *setting = *member; });
}

// The pens and separate box of the two boolean commands; false when cancelled or a pen was
// refused (after "value out of range").
bool ask_clip_pens(const char* zh_a, const char* en_a, const char* zh_b, const char* en_b, const char* zh_sep) {
    Cengine& e = eng();
    if (!e.m_param_prompt) return true;
    Cpar2 d;
    const bool en = e.m_language >= 2;
    d.values[0] = e.m_clip_pen_a, d.values[1] = e.m_clip_pen_b;
    d.value_captions[0] = en ? en_a : zh_a;
    d.value_captions[1] = en ? en_b : zh_b;
    d.checks[0] = e.m_clip_separate;
    d.check_captions[0] = en ? "separate" : zh_sep;
    if (d.DoModal() != IDOK) return focus_view(), false;
    // Pens typed as 6.9 stay 6, as 6.8 become 7: the prompt shows whole numbers after a slip.
    int a = 0, b = 0;
    if (!typed_to_int(d.values[0] + 0.2, &a) || !typed_to_int(d.values[1] + 0.2, &b)) return focus_view(), false;
    e.m_clip_pen_a = a, e.m_clip_pen_b = b;
    e.m_clip_separate = d.checks[0] ? 1 : 0;
    return true;
}

// Copies of the selected polylines of pen `pen` (closed ones only when closed_only).
Cpiece collect(int pen, bool closed_only) {
    Cpiece out;
    for (auto& p : eng().m_pieces)
        for (auto& pl : p->plines)
            if (pl->selected == 1 && pl->sp == pen && (!closed_only || pl->is_closed(1))) {
                Cpline c(*pl);
                out.add_pline(c, 1);
            }
    return out;
}

void add_result(Cpiece& result) {
    if (eng().m_clip_separate) eng().add_piece_plines(result);
    else eng().add_piece(result);
}

}  // namespace

void CvornDoc::bind_milling_commands() {
    bind_commands({
        {32785, &CvornDoc::OnFrame},      {32789, &CvornDoc::OnSlot},     {32891, &CvornDoc::OnConcave},
        {32893, &CvornDoc::OnBreakCross}, {33452, &CvornDoc::OnFillHole}, {33484, &CvornDoc::OnDifference},
        {33522, &CvornDoc::OnIntersection},
    });
}

void CvornDoc::OnFrame() {
    Cengine& e = eng();
    CframeDlg d;
    d.left = e.m_concave_margins[0], d.bottom = e.m_concave_margins[1];
    d.right = e.m_concave_margins[2], d.top = e.m_concave_margins[3];
    d.corner_rb = e.m_concave_corner_rb, d.corner_rt = e.m_concave_corner_rt;
    reset_view_interaction();
    if (d.DoModal() != IDOK) return focus_view();
    const double typed[6] = {d.left, d.bottom, d.right, d.top, d.corner_rb, d.corner_rt};
    double* settings[6] = {&e.m_concave_margins[0], &e.m_concave_margins[1], &e.m_concave_margins[2],
                           &e.m_concave_margins[3], &e.m_concave_corner_rb, &e.m_concave_corner_rt};
    bool changed = false;
    for (int k = 0; k < 6; ++k) changed = changed || *settings[k] != typed[k];
    if (changed) {
        for (int k = 0; k < 6; ++k) *settings[k] = typed[k];
        e.save_params(0);
    }
    add_frame(e, 1);
    e.end_edit(130);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnSlot() {
    Cengine& e = eng();
    const bool prompted = e.m_param_prompt != 0;
    if (e.m_special_mode == kSpecialPunching) {
        Cpar1 d;
        Command c;
        c.dialog = &d;
        c.values = {raw_field(&e.m_offset_in_out, "偏移距离", "cut radius")};
        c.checks = {box("删除原图", "delete original", delete_original_preset()), box("只保留最外框", "delete inner", 1),
                    box("", "")};
        c.operation = [&e, prompted](const std::vector<int>& k) {
            if (prompted) take_source_boxes(k[0], k[2]);
            e.offset_pieces(e.m_offset_in_out, 4, 1, e.m_offset_keep, 1, k[1], 7, e.m_offset_merge, 0);
        };
        c.edit_tag = 130;
        RunCommand(c);
        return;
    }
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_slot_width, "开槽宽度", "slot width"), raw_field(&e.m_offset_in_out, "铣刀半径", "cut radius")};
    c.checks = {box("删除原图", "delete original", delete_original_preset()), box("只保留最外框", "delete inner"),
                box("按选中的融合", "merge sel", e.m_offset_merge), box("尖角过渡", "sharp")};
    bool stopped = false;
    c.operation = [&e, &stopped, prompted](const std::vector<int>& k) {
        if (prompted) take_source_boxes(k[0], k[2]);
        const double off = e.m_slot_width / 2 - e.m_offset_in_out;
        if (!(off >= kLeastCut)) {
            e.message("slotwidth<2*cutrad", "开槽宽度必须大于两倍的刀半径,");
            stopped = true;
            return;
        }
        const bool sharp = k[3] != 0;
        e.offset_pieces(off, sharp ? 3 : 4, sharp ? 2 : 1, e.m_offset_keep, 1, k[1], 0, e.m_offset_merge, 0);
    };
    c.stopped = &stopped;
    c.edit_tag = 130;
    RunCommand(c);
    if (stopped) focus_view();
}

void CvornDoc::OnConcave() {
    Cengine& e = eng();
    CconcaveDlg d;
    concave_from_settings(d);
    reset_view_interaction();
    if (d.DoModal() != IDOK) return focus_view();
    if (const std::string why = d.slot_refusal(); !why.empty()) {
        e.message(why.c_str(), why.c_str());
        return focus_view();
    }
    concave_to_settings(d);
    const int r = add_concave(e);
    if (r == 0) e.save_params(0);
    // Closed on every path, so a refused template leaves no edit open.
    e.end_edit(130);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnBreakCross() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.checks = {member_box(&e.m_overcut_only_sel, "只处理选中的", "only do sel", -1),
                member_box(&e.m_cross_insert_only, "只插入节点不打断", "insert point", -1),
                member_box(&e.m_break_separate, "打断后全部打散", "separate all", -1)};
    c.operation = [&e](const std::vector<int>& k) {
        e.break_at_cross(k[1], k[0]);
        if (!k[1] && k[2]) e.break_at_pen_up(k[0]);
    };
    c.edit_tag = 610;
    RunCommand(c);
}

void CvornDoc::OnFillHole() {
    Cengine& e = eng();
    Cpar3 d;
    Command c;
    c.dialog = &d;
    // Written after every OK and saved by the operation, changed or not.
    c.values = {unsaved(raw_field(&e.m_hole_step, "距离", "dist")), unsaved(raw_field(&e.m_hole_radius, "孔半径", "rad")),
                unsaved(raw_field(&e.m_hole_margin, "边距", "marge"))};
    c.checks = {member_box(&e.m_hole_interlace, "是否交错", "interlace", -1),
                box("6边形代替圆节省点数", "polygon 6", 1, 1)};
    const bool prompted = e.m_param_prompt != 0;
    c.operation = [&e, prompted](const std::vector<int>& k) {
        if (prompted) e.save_params(0);
        e.fill_holes(e.m_hole_step, e.m_hole_step, e.m_hole_radius, e.m_hole_interlace, e.m_hole_margin, k[1] ? 6 : 0);
    };
    c.edit_tag = 130;
    RunCommand(c);
}

void CvornDoc::OnDifference() {
    Cengine& e = eng();
    if (!ask_clip_pens("被裁剪的SP(外框)", "sp clip", "裁掉人家的SP(要掏空的内部)", "sp", "裁剪后打散")) return;
    Cpiece P = collect(e.m_clip_pen_a, true), Q = collect(e.m_clip_pen_b, true);
    // Nothing to clip: only the message, the sources keep their pens.
    if (P.count() == 0 || Q.count() == 0) {
        e.message("please select right pline", "请选择要被裁剪的和要去裁剪的线条");
        return focus_view();
    }
    Cpiece R;
    if (e.clip_difference(&P, &Q, &R, 1) >= 1) add_result(R);
    e.set_pen_selected(0, 0);
    e.end_edit(1);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnIntersection() {
    Cengine& e = eng();
    if (!ask_clip_pens("被取交集的SP", "sp intersection", "限制范围的SP(要封闭图形)", "sp", "取交集后打散")) return;
    const int A = e.m_clip_pen_a;
    Cpiece P = collect(A, false), Q = collect(e.m_clip_pen_b, true);
    if (P.count() == 0 || Q.count() == 0) {
        e.message("please select right pline", "请选择要被取交集的和限制范围的线条");
        return focus_view();
    }
    Cpiece R;
    if (e.clip_intersection(&P, &Q, &R, 0, A) >= 1) add_result(R);
    // Only the sources of pen A lose their pen; the bounding outlines keep theirs.
    e.m_refine_select = 1;
    e.select_by_pen(A, -1, -1);
    e.set_pen_selected(0, 0);
    e.end_edit(1);
    UpdateAllViews();
    focus_view();
}
