// The View and Info menus: display switches, projector zones, the run display that follows
// what the machine has cut, graph information and area. The painting reads the switches; the
// machine exchanges are the status polls' (src/machine/status_poll.cpp).
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/small_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/feedback.h"
#include "machine/my_eth.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::focus_view;
using vorn::handlers::two_beams;

enum class Saved { no, yes };

// b + d kept within int, for zone corners read from a settings file.
int add_clamped(int b, int d) {
    // The sum is made in 64 bits: 2147483000 + 3000 gives 2147486000, which is cut to 2147483647
    // where an int sum would overflow.
    int64_t s = int64_t(b) + d;
    return static_cast<int>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}
// Made in 64 bits because two ints of opposite sign can lie further apart than an int holds. The
// result is negative when hi is below lo, which OnProjectorConfig treats like a zone that is too
// narrow.
int64_t span(int lo, int hi) { return int64_t(hi) - lo; }

// The first n polylines of a send list selected.
void select_first(std::vector<Cpline*>& list, int n) {
    // An n beyond the list stops at its end, and zero or less selects nothing. Marks already set
    // stay, so the caller clears the selection first.
    for (int i = 0; i < n && i < int(list.size()); ++i) list[size_t(i)]->selected = 1;
}

}  // namespace

namespace {

// The display switches: "1 - itself" where the menu marks only the value 1, negation where
// any non-zero value counts.
enum class Flip { one_minus, negate };
// The two ways differ for values other than 0 and 1: for 3, one_minus gives -2 and negate gives 0.
// v refers to the engine's own member, so the new value is in place before the save and the
// redraw.
void flip_switch(CvornDoc& doc, int& v, Saved saved, Flip how) {
    v = how == Flip::one_minus ? 1 - v : !v;
    if (saved == Saved::yes) theEngine.save_params(0);
    doc.UpdateAllViews();
    focus_view();
}

}  // namespace

void CvornDoc::OnShowStart() { flip_switch(*this, theEngine.m_show_start, Saved::yes, Flip::one_minus); }
void CvornDoc::OnShowEnd() { flip_switch(*this, theEngine.m_show_nodes, Saved::no, Flip::one_minus); }
void CvornDoc::OnShowPenup() { flip_switch(*this, theEngine.m_show_penup, Saved::yes, Flip::one_minus); }
void CvornDoc::OnShowSequence() { flip_switch(*this, theEngine.m_show_sequence, Saved::yes, Flip::one_minus); }
void CvornDoc::OnCenterSequence() { flip_switch(*this, theEngine.m_center_sequence, Saved::yes, Flip::one_minus); }
void CvornDoc::OnShowSequence2() { flip_switch(*this, theEngine.m_show_inner_sequence, Saved::no, Flip::one_minus); }
void CvornDoc::OnShowGrad() { flip_switch(*this, theEngine.m_show_grad, Saved::yes, Flip::one_minus); }
void CvornDoc::OnFillClosedOuter() { flip_switch(*this, theEngine.m_fill_closed_outer, Saved::no, Flip::negate); }
void CvornDoc::OnAntiAliasing() { flip_switch(*this, theEngine.m_antialias, Saved::no, Flip::negate); }
void CvornDoc::OnSyncProjector() { flip_switch(*this, theEngine.m_sync_projector, Saved::yes, Flip::negate); }

void CvornDoc::OnFeedback() {
    Cengine& e = theEngine;
    e.m_feedback = !e.m_feedback;
    // The timeouts of all heads are cleared on each switch, on or off, so that values from before
    // do not carry over.
    for (auto& t : e.m_head_timeout) t = 0;
    e.save_params(0);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnSyncCursor() {
    Cengine& e = theEngine;
    // The cursor is only of use on a projector that follows the drawing.
    if (e.m_sync_cursor) {
        // Switching the cursor off leaves the projector switch as it is; only switching it on
        // changes both.
        e.m_sync_cursor = 0;
    } else {
        e.m_sync_cursor = 1;
        e.m_sync_projector = 1;
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnShowPieceRect() {
    Cengine& e = theEngine;
    e.m_show_piece_rect = 1 - e.m_show_piece_rect;
    // The dialog opens only when the display has just been switched on and prompting is enabled.
    // In the other cases the new state is simply redrawn.
    if (e.m_show_piece_rect && e.m_param_prompt) {
        // A language number of 2 or more means English here; OnGraphInfo tests the same limit from
        // the other side.
        const bool en = e.m_language >= 2;
        Cpar1 d;
        d.values[0] = e.m_size_text_size;
        d.value_captions[0] = en ? "text size" : "字体大小";
        d.checks[0] = e.m_size_decimals;
        d.check_captions[0] = en ? "point" : "尺寸带小数点";
        if (d.DoModal() != IDOK) {
            focus_view();
            return;
        }
        // Both limits are allowed. They are tested on the typed value, before it is made whole, so
        // 600.5 is refused. The size and the decimals switch are stored together or not at all.
        if (d.values[0] >= 60 && d.values[0] <= 600) {
            e.m_size_text_size = truncate_typed(d.values[0]);
            e.m_size_decimals = d.checks[0];
            e.save_params(0);
        } else {
            e.message("size must >=60 and <=600", "字体要在60和600之间");
        }
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnProjectorConfig() {
    Cengine& e = theEngine;
    if (e.m_projector_count == 0) e.m_projector_count = 1;
    // A zone narrower than 100 mm is taken as unset and spans the work area from its start.
    for (int k = 0; k < 10; ++k) {
        // A zone from 500 to 550 spans 50, so its end becomes 500 + m_work_x. An end below its
        // start counts as too narrow as well. The engine's own values change here, before the
        // dialog opens, so they stay after Cancel.
        if (span(e.m_zone_x1[k], e.m_zone_x2[k]) < 100) e.m_zone_x2[k] = add_clamped(e.m_zone_x1[k], e.m_work_x);
        if (span(e.m_zone_y1[k], e.m_zone_y2[k]) < 100) e.m_zone_y2[k] = add_clamped(e.m_zone_y1[k], e.m_work_y);
    }
    CprojDlg d;
    d.count = e.m_projector_count;
    // Zone k of the engine goes to slot k - 1 of the dialog. Entry 0 of the engine's arrays is not
    // shown, and the copy back below uses the same shift.
    for (int k = 1; k <= CprojDlg::kMaxCount; ++k)
        d.zones[k - 1] = {e.m_zone_x1[k], e.m_zone_x2[k], e.m_zone_y1[k], e.m_zone_y2[k]};
    reset_view_interaction();
    if (d.DoModal() == IDOK) {
        // The count is limited to the number of zones the dialog carries.
        e.m_projector_count = std::min(d.count, CprojDlg::kMaxCount);
        for (int k = 1; k <= CprojDlg::kMaxCount; ++k) {
            const auto& z = d.zones[k - 1];
            e.m_zone_x1[k] = z.start_x;
            e.m_zone_x2[k] = z.end_x;
            e.m_zone_y1[k] = z.start_y;
            e.m_zone_y2[k] = z.end_y;
        }
        UpdateAllViews();
        e.save_params(0);
        e.save_params(1);
    }
    focus_view();
}

// Works as a toggle: with paging mode on, it only switches that off. Otherwise it builds the send
// lists for the beams in use and switches paging mode on. The edit mode and the selection are
// reset in both cases.
void CvornDoc::OnPreviewRunIndex() {
    Cengine& e = theEngine;
    e.set_edit_mode(0);
    e.clear_selection();
    e.end_edit(kEditSelectionOnly);
    if (e.m_paging_mode) {
        e.set_paging_mode(0);
        UpdateAllViews();
        focus_view();
        return;
    }
    if (e.m_beams <= 1) {
        e.build_send_lists(0, 0);
    } else if (two_beams(e)) {
        // A page step below 0.1 counts as not set. The message asks for the first or next page to
        // be chosen, and the method ends before any list is built.
        if (e.m_paging_on && e.m_page_step < 0.1) {
            e.message("page error", "分页错误, 先点第一页或者下一页");
            return;
        }
        if (e.m_beam2_mode == 1) {
            // The whole page goes to the head with the more room behind the drawing.
            e.update_extents(1);
            // With m_work_x at 1000, a drawing from 100 to 600 leaves 400 behind it against 100
            // before it and goes to head 1. One from 500 to 900 leaves 100 against 500 and goes to
            // head 2, as does a tie. The extents have to be fresh for this.
            e.build_send_lists(0, e.m_work_x - e.m_ext_max_x > e.m_ext_min_x ? 1 : 2);
        } else if (e.m_beam2_mode >= 0 && e.m_beam2_mode <= 4) {
            for (int n = 1; n <= 2; ++n) {
                e.assign_beam(n);
                e.m_beam_sel_count[n - 1] = e.count_selected_plines(1);
                e.build_send_lists(1, n);
            }
        }
    }
    e.set_paging_mode(1);
    UpdateAllViews();
    focus_view();
}

// Switches the run display on and shows the send lists in paging mode. A display that is already
// on is left alone, and a failed poll or a started job switches it back off. The way the lists are
// built depends on the number of beams.
void CvornDoc::OnShowRunIndex() {
    Cengine& e = theEngine;
    focus_view();
    if (e.m_run_display == 1) return;
    for (auto& t : e.m_head_timeout) t = 0;
    if (e.poll_machines(1) != 0 || theMyEth().m_job_started) {
        e.m_run_display = 0;
        return;
    }
    e.m_run_display = 1;
    // A split below 0.1 counts as unset and is worked out now, before the beams are assigned
    // below.
    if ((e.m_beams == 1 || e.m_beams == 3) && e.m_beam_split < 0.1) e.beam_split_position();
    // Without a page step, this call only makes the pages and ends; no send list is built on this
    // path.
    if (e.m_paging_on && e.m_page_step < 0.1) {
        Repaginate();
        e.end_edit(kEditSelectionOnly);
        UpdateAllViews();
        focus_view();
        return;
    }
    e.clear_selection();
    // One beam gets a single list without any assignment, and four beams get one list each. The
    // other counts, such as 2 and 3, are served by two lists.
    if (e.m_beams <= 1) {
        e.build_send_lists(0, 1);
    } else if (e.m_beams == 4) {
        for (int n = 1; n <= 4; ++n) {
            e.assign_beam(n);
            e.m_beam_sel_count[n - 1] = e.count_selected_plines(1);
            e.build_send_lists(1, n);
        }
    } else {
        e.assign_beam(1);
        e.build_send_lists(1, 1);
        e.assign_beam(2);
        e.build_send_lists(1, 2);
    }
    e.set_paging_mode(1);
    vorn::sleep_ms(10);
    e.end_edit(kEditSelectionOnly);
    UpdateAllViews();
    focus_view();
}

// Selects the polylines that the machine has already cut. It makes sure the send lists exist, asks
// each head in use for its progress, and compares the head's point count with the list. It then
// moves to the right page and marks the polylines up to the reported line. A failed query or a
// mismatch sets m_run_display back to 0.
void CvornDoc::OnSelectWorked() {
    Cengine& e = theEngine;
    focus_view();
    if (e.m_pieces.empty()) {
        e.message("have no graph", "没图形");
        return;
    }
    // Repaginate runs only when paging is on and the page step is unset. A result of 0 lets the
    // method go on; any other ends it here.
    if (e.m_paging_on && e.m_page_step < 0.1 && Repaginate() != 0) {
        e.end_edit(kEditSelectionOnly);
        UpdateAllViews();
        focus_view();
        return;
    }
    const bool two = two_beams(e);
    // With the run display on, the lists already present are used; rebuilding happens only when it
    // is off.
    if (e.m_run_display == 0) {
        e.m_run_display = 1;
        if (e.m_beams > 1) {
            e.assign_beam(1);
            e.build_send_lists(1, 1);
            e.assign_beam(2);
            e.build_send_lists(1, 2);
        } else {
            e.build_send_lists(0, 1);
        }
    }
    e.clear_selection();
    // The poll dispatcher and the view's timer keep off the link meanwhile.
    e.m_link_busy = 1;
    // The flag is raised before the pause, so an exchange already under way has 100 ms to end
    // before the queries start.
    vorn::sleep_ms(100);
    int r = e.query_idx(1);
    // Head 2 is asked only if head 1 answered. The busy flag is cleared before the result is
    // tested, so a failure does not leave it raised.
    if (r == 0 && two) r = e.query_idx(2);
    e.m_link_busy = 0;
    if (r != 0) {
        e.m_run_display = 0;
        return;
    }
    int index[2], done[2];
    {
        // The values are copied out under the lock, which is released before the messages and page
        // steps below. The second pair is used only with two beams.
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        for (int h = 0; h < 2; ++h) {
            index[h] = e.m_head_status[h].line_index();
            done[h] = e.m_head_status[h].points_done();
        }
    }
    // The counts must be equal; being within the list is not enough. A head reporting 1200 points
    // against a list of 1180 is refused, because its line index would then mark polylines of
    // another drawing.
    if (done[0] != e.send_list_points(1)) {
        e.m_run_display = 0;
        e.message("graph dismatch 1", "和机器1的图形不匹配");
        return;
    }
    if (two && done[1] != e.send_list_points(2)) {
        e.m_run_display = 0;
        e.message("graph dismatch 2", "和机器2的图形不匹配");
        return;
    }
    if (e.m_paging_on && !e.m_one_page_send && !e.m_mark_mode && e.m_beams <= 1 && e.m_page_count > 1) {
        // Step to the page that holds the head's line: back to the first page at most once,
        // then forward, giving up at the first failing step or after one pass over the pages.
        const int target = e.progress_page_index(index[0], 0);
        bool ok = true;
        // From page 5 with target 2, the way leads over the first page and then forward. From page
        // 1 with target 3, this branch is skipped and the loop steps forward directly.
        if (e.m_now_page < 0 || e.m_now_page > target) {
            ok = e.first_page() == 0;
            e.clear_selection();
            e.begin_edit(kEditKeepPaging);
        }
        // The step limit ends the loop even if next_page reports success without reaching the
        // target.
        for (int steps = 0; ok && e.m_now_page < target && steps < e.m_page_count; ++steps) {
            ok = e.next_page() == 0;
            e.clear_selection();
            e.begin_edit(kEditKeepPaging);
        }
    }
    e.set_paging_mode(1);
    // The selection was cleared earlier and again after each page step, so only the finished
    // polylines end up marked.
    select_first(e.m_head_lists[0], e.progress_pline_head1(index[0]));
    // Head 2 has its list at index 2, not 1.
    if (two) select_first(e.m_head_lists[2], e.progress_pline_head2(index[1]));
    e.end_edit(kEditSelectionOnly);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnGraphInfo() {
    Cengine& e = theEngine;
    // Both calls fill engine members that the texts below read, so they come before any
    // formatting.
    e.update_extents(1);
    e.selection_extents(1);
    const int pieces = e.piece_count(), plines = e.count_plines(0), points = e.count_points();
    const int list1 = static_cast<int>(e.m_head_lists[0].size());
    vorn::status_pane(kPaneGeneral,
                      vorn::c_format("piece:%d pline:%d points:%d minx:%.3f miny:%.3f maxx:%.3f maxy:%.3f | select "
                                     "pline:%d | mpline:%d",
                                     pieces, plines, points, e.m_ext_min_x, e.m_ext_min_y, e.m_ext_max_x,
                                     e.m_ext_max_y, e.count_selected_plines(0), list1));
    const bool zh = e.m_language < 2;
    const double sx = e.m_sel_max_x - e.m_sel_min_x, sy = e.m_sel_max_y - e.m_sel_min_y;
    const double ex = e.m_ext_max_x - e.m_ext_min_x, ey = e.m_ext_max_y - e.m_ext_min_y;
    // Both languages share one argument list, so the two formats need the same placeholders in the
    // same order: six %d followed by thirteen %.3f. A value added to one has to be added to the
    // other.
    std::string t = vorn::c_format(
        zh ? "片数: %d       线条数: %d       点数: %d \n\n选中片数: %d       选中线条数: %d       选中点数: %d "
             "\n\n选中X 最小值: %.3f      选中Y 最小值: %.3f  \n选中X 最大值: %.3f         选中Y 最大值: %.3f "
             "\n\n选中X 跨度: %.3f        选中Y 跨度: %.3f     \n选中线条总长: %.3f \n\nX 最小值 : %.3f       Y "
             "最小值 : %.3f  \nX 最大值 : %.3f          Y 最大值 : %.3f \n\nX 跨度 : %.3f        Y 跨度 : %.3f"
           : "piece: %d       line: %d       point: %d \n\npiece sel: %d       line sel: %d       point sel: %d "
             "\n\nsel X min: %.3f      sel Y min: %.3f  \nsel X max: %.3f         sel Y max: %.3f \n\nsel X span: "
             "%.3f        sel Y span: %.3f     \nsel length: %.3f \n\nX min : %.3f       Y min : %.3f  \nX max : "
             "%.3f          Y max : %.3f \n\nX span : %.3f        Y span : %.3f",
        pieces, plines, points, e.count_selected_pieces(), e.count_selected_plines(0), e.count_selected_points(),
        e.m_sel_min_x, e.m_sel_min_y, e.m_sel_max_x, e.m_sel_max_y, sx, sy, e.m_sel_length, e.m_ext_min_x,
        e.m_ext_min_y, e.m_ext_max_x, e.m_ext_max_y, ex, ey);
    // Pens 0 to 9 are all listed, including those without a line.
    for (int k = 0; k <= 9; ++k) {
        if (k == 0) t += "\n\n";
        t += vorn::c_format(zh ? "SP%d 线条数: %d      点数: %d       线条总长: %.3f\n"
                               : "SP%d line: %d      point: %d       length: %.3f\n",
                            k, e.count_plines_of_pen(k), e.count_points_of_pen(k), e.length_of_pen(k));
    }
    if (!e.m_remarks.empty()) {
        t += vorn::c_format("\n\nremark count: %d\n", static_cast<int>(e.m_remarks.size()));
        // At most eleven remarks are listed, while the count above gives the full number: with 40
        // remarks it says 40 and shows [0] to [10].
        const size_t shown = std::min<size_t>(e.m_remarks.size(), 11);
        for (size_t i = 0; i < shown; ++i) {
            const Cremark& r = e.m_remarks[i];
            t += vorn::c_format("[%d]:x=%.2f,y=%.2f,str=%s\n", static_cast<int>(i), r.x, r.y, r.text.c_str());
        }
    }
    if (e.m_has_arcs == 1) t += vorn::c_format("\n\narc count: %d\n", e.count_arcs());
    t += "\n";
    // By index: the colour lookups below must not see a list that changes under them.
    for (size_t i = 0; i < e.m_key_colors_met.size(); ++i) {
        const int c = e.m_key_colors_met[i];
        t += vorn::c_format("dxf color:   %d ==> SP%d\n", c, e.pen_for_color(c));
    }
    // The number between the # signs counts from 1, while the pen comes from a lookup of the
    // colour.
    for (size_t i = 0; i < e.m_other_colors.size(); ++i) {
        const int c = e.m_other_colors[i];
        t += vorn::c_format("other dxf color #%d#:   %d ==> SP%d\n", static_cast<int>(i) + 1, c, e.pen_for_color(c));
    }
    // Here the pen follows from the position, without a lookup: the first entry goes to SP1, the
    // second to SP2.
    for (size_t i = 0; i < e.m_int_lists.size(); ++i)
        t += vorn::c_format("svg color #%d#:   %d ==> SP%d\n", static_cast<int>(i) + 1, e.m_int_lists[i],
                            static_cast<int>(i) + 1);
    // The progress is shown for a single beam in paging mode only. A run index of 50 in a list of
    // 200 gives 25.00 %.
    if (e.m_paging_mode == 1 && e.m_beams <= 1) {
        // An empty send list shows no progress rather than a division by zero.
        const double finish = list1 > 0 ? e.m_run_index * 100.0 / list1 : 0.0;
        t += vorn::c_format("\n\nplindex: %d, mpline count: %d, finish:  %.2f %%\n", e.m_run_index, list1, finish);
    }
    // The text is already in the chosen language, so it is passed for both.
    e.message(t.c_str(), t.c_str());
    focus_view();
}

void CvornDoc::OnShowArea() {
    Cengine& e = theEngine;
    // The result is left in m_total_area, which has to be read after this call.
    e.total_area(0);
    const double a = e.m_total_area;
    // The area is in square millimetres, so 2500000 shows as 2.500000 m².
    std::string en = vorn::c_format("area: %.0f mm² (%.6f m²)", a, a / 1000000.0);
    std::string zh = vorn::c_format("面积: %.0f 平方毫米 (%.6f 平方米)", a, a / 1000000.0);
    // An area of zero or less is replaced by an explanation in both languages.
    if (a <= 0) {
        en = "area: 0, the drawing has no outline on a pen";
        zh = "面积: 0, 图形没有带笔号的轮廓";
    }
    e.message(en.c_str(), zh.c_str());
    UpdateAllViews();
    focus_view();
}
