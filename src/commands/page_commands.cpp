// The Page menu: paging on and off, stepping through the pages, the page report, the end
// line, dotted lines, the pens the beam split ignores and the file-name string sent to head 1.
// The split and the stepping themselves are the engine's (src/engine/pages.cpp).
#include <algorithm>
#include <string>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/small_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::adjust_arg;
using vorn::handlers::focus_view;



// With registration-mark paging every page must hold exactly four marks (pen 7).
void check_page_marks(Cengine& e) {
    // Counts selected lines only, so it means something only once a page step has selected the
    // page. It reports a wrong count but does not stop the paging.
    if (e.m_mark_mode && e.count_selected_plines_of_pen(7) != 4)
        e.message("this page is not 4 marks", "这一版出错,不是4个mark点");
}

void clamp_end_line_pen(Cengine& e) {
    // Pens run from 0 to 9. Anything outside goes to pen 4, not to the nearer limit: 12 and -1
    // both become 4.
    if (e.m_end_line_sp < 0 || e.m_end_line_sp > 9) e.m_end_line_sp = 4;
}

// The GBK form of a UTF-8 text, cut after the last whole character that fits in max_bytes:
// a machine must never receive half of a two-byte character.
std::string gbk_cut(const std::string& utf8, size_t max_bytes) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = 1;
        // The lead byte of a UTF-8 character tells its length. Any byte below 0xC0, a stray
        // continuation byte included, counts as one, so the loop moves on whatever the input.
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        // A text that ends in the middle of a character would otherwise push i past the end.
        n = std::min(n, utf8.size() - i);
        std::string g = vorn::utf8_to_gbk(utf8.substr(i, n));
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // result is an unbroken start of the name. With a limit of 5, three two-byte characters
        // give 4 bytes; an exact fit is kept.
        if (out.size() + g.size() > max_bytes) break;
        out += g;
        i += n;
    }
    return out;
}

constexpr size_t kTitleBytes = 30;    // the name as the dialog first shows it
// Six bytes of prefix leave 30 for the name, the same as kTitleBytes, so a name shown uncut in the
// dialog is also sent uncut.
constexpr size_t kCommandBytes = 36;  // "set001" and the name, without the NUL

}  // namespace

void CvornDoc::bind_page_view_commands() {
    bind_commands({
        {33258, &CvornDoc::OnOpenPage},         {32908, &CvornDoc::OnFirstPage},
        {32906, &CvornDoc::OnNextPage},         {33372, &CvornDoc::OnRestartPage},
        {33251, &CvornDoc::OnShowPageMsg},      {32907, &CvornDoc::OnOnePage},
        {33253, &CvornDoc::OnAdjustLastPage},   {33424, &CvornDoc::OnNextPagePrior},
        {33422, &CvornDoc::OnIsOnlyClosed},     {33296, &CvornDoc::OnAutoAddEndline},
        {33536, &CvornDoc::OnNonSendNextPage},  {33109, &CvornDoc::OnAddEndline},
        {33239, &CvornDoc::OnDoDot},            {33073, &CvornDoc::OnShowHeadpos},
        {33411, &CvornDoc::OnSendFileNameString}, {33236, &CvornDoc::OnTest},
        {32794, &CvornDoc::OnShowStart},        {32904, &CvornDoc::OnShowEnd},
        {32880, &CvornDoc::OnShowPenup},        {32793, &CvornDoc::OnShowSequence},
        {33259, &CvornDoc::OnCenterSequence},   {33302, &CvornDoc::OnShowSequence2},
        {33168, &CvornDoc::OnShowGrad},         {33151, &CvornDoc::OnShowPieceRect},
        {33353, &CvornDoc::OnFillClosedOuter},  {33493, &CvornDoc::OnAntiAliasing},
        {33050, &CvornDoc::OnFeedback},         {33139, &CvornDoc::OnSyncProjector},
        {33142, &CvornDoc::OnSyncCursor},       {33189, &CvornDoc::OnProjectorConfig},
        {33340, &CvornDoc::OnPreviewRunIndex},  {33070, &CvornDoc::OnShowRunIndex},
        {33131, &CvornDoc::OnSelectWorked},     {32806, &CvornDoc::OnGraphInfo},
        {33234, &CvornDoc::OnShowArea},        {32792, &CvornDoc::OnSimulate},
    });
}

void CvornDoc::OnSimulate() {
    if (vorn::Operator* op = vorn::the_operator()) op->start_simulation();
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnOpenPage() {
    Cengine& e = theEngine;
    // Paging along Y is switched by its own setting; this entry then only redraws.
    if (e.m_page_along_y == 0) {
        // Only the switch changes here. The split itself is made when a page is asked for.
        e.m_paging_on = !e.m_paging_on;
        e.save_params(0);
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnFirstPage() {
    Cengine& e = theEngine;
    // The split must run in paging mode 0, so another mode is left first. The other handlers that
    // repeat this line do so for the same reason.
    if (e.m_paging_mode) e.set_paging_mode(0);
    // split_pages returns 0 on success; after a failed split no page is shown.
    if (e.split_pages(adjust_arg()) == 0) e.first_page();
    e.end_edit(kEditKeepPaging);
    UpdateAllViews();
    focus_view();
}

// Takes one of three ways: with paging off it shifts the drawing, with paging on but no step made
// yet it opens the first page, and otherwise it moves to the following page. Paging off with
// m_close_to_axis set also takes the last way.
void CvornDoc::OnNextPage() {
    Cengine& e = theEngine;
    if (!e.m_paging_on && !e.m_close_to_axis) {
        // Without paging the next part of a long drawing is shifted into the work area.
        e.move_all(-e.m_work_x, 0);
        e.end_edit(kEditKeepPaging);
    } else if (e.m_paging_on && e.m_page_step < 0.1) {
        // A page step under 0.1 means that stepping has not begun, so this call must show page one
        // and not skip to the second.
        if (e.m_paging_mode) e.set_paging_mode(0);
        // The marks are checked only when both the split and the first page succeed, as otherwise
        // the selection does not stand for a page.
        if (e.split_pages(adjust_arg()) == 0 && e.first_page() == 0) check_page_marks(e);
        e.end_edit(kEditSelectionOnly);
    } else {
        if (e.m_paging_mode) e.set_paging_mode(0);
        e.split_pages(adjust_arg());
        // Unlike the first-page branch, this runs whatever the split returned.
        e.next_page();
        check_page_marks(e);
        e.end_edit(kEditKeepPaging);
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnRestartPage() {
    // Splits again after dropping the draw state, but neither calls first_page nor leaves another
    // paging mode, which sets it apart from the first-page command.
    Cengine& e = theEngine;
    e.reset_draw_state();
    e.split_pages(adjust_arg());
    e.end_edit(kEditKeepPaging);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnShowPageMsg() {
    Cengine& e = theEngine;
    if (e.m_paging_mode) e.set_paging_mode(0);
    // Splits anew before reporting, so the figures belong to the drawing and settings as they are
    // now.
    e.split_pages(adjust_arg());
    e.end_edit(kEditKeepPaging);
    UpdateAllViews();
    // Without pages there is nothing to report and the command ends in a plain redraw.
    if (e.m_page_count > 0) {
        const bool zh = e.m_language < 2;
        // The per-page arrays are read up to kMaxPages at most. The page count printed in the
        // summary is the uncapped one, so it can exceed the number of lines listed.
        const int n = std::min(e.m_page_count, Cengine::kMaxPages);
        std::string t;
        double feeds = 0;
        int lines = 0;
        for (int i = 0; i < n; ++i) {
            // Despite its name the entry is used as a length: it is printed as the page distance
            // and summed into the total feed.
            const double len = e.m_page_pos[i];
            const int count = e.m_page_plines[i];
            feeds += len;
            lines += count;
            if (e.m_beams == 4) {
                // Both language versions share one argument list, so their placeholders must agree
                // in number, type and order.
                t += vorn::c_format(zh ? "%d: 分页长度: %.2f, 线条数: %d, 横梁1线条数: %d, 横梁2线条数: %d, "
                                         "横梁3线条数: %d, 横梁4线条数: %d\n"
                                       : "%d: page dist: %.2f, pline count: %d, head1: %d, head2: %d, head3: %d, "
                                         "head4: %d\n",
                                    i + 1, len, count, e.m_beam_plines[0][i], e.m_beam_plines[1][i],
                                    e.m_beam_plines[2][i], e.m_beam_plines[3][i]);
            } else if (e.m_beams == 2 || e.m_beams == 3) {
                // Layouts 2 and 3 both have two beams and print alike; layouts 0 and 1 fall
                // through to the short line without head counts.
                t += vorn::c_format(zh ? "%d: 分页长度: %.2f, 线条数: %d, 横梁1线条数: %d, 横梁2线条数: %d\n"
                                       : "%d: page dist: %.2f, pline count: %d, head1: %d, head2: %d\n",
                                    i + 1, len, count, e.m_beam_plines[0][i], e.m_beam_plines[1][i]);
            } else {
                t += vorn::c_format(zh ? "%d页: 分页长度: %.2f, 线条数: %d\n" : "%d: page dist: %.2f, pline count: %d\n",
                                    i + 1, len, count);
            }
        }
        // No page is current before the first one is shown (-1): page 0 with nothing on it.
        const int now = e.m_now_page;
        // Pages count from 0 inside and from 1 in the report, so index 0 prints as 1. An index of
        // -1, or one at or beyond the listed pages, prints as page 0 with zero length and no
        // lines, which also keeps it from indexing the arrays.
        const bool current = now >= 0 && now < n;
        t += vorn::c_format(zh ? "\n\n分页版数: %d\n当前页 %d: 当前分页长度: %.2f, 当前页线条数: %d\n"
                               : "\n\npage count: %d\ncur %d:  this page dist: %.2f, pline count: %d\n",
                            e.m_page_count, current ? now + 1 : 0, current ? e.m_page_pos[now] : 0.0,
                            current ? e.m_page_plines[now] : 0);
        // The sums stand beside figures taken from the whole drawing, so that a line left out or
        // counted on two pages shows up as a difference. Both sums cover the listed pages only.
        t += vorn::c_format(zh ? "\n\n 分页长度总和: %.2f, 图形 X 跨度: %.2f, 最后一页补偿: %.2f\n\n 每一页线条数总和: "
                                 "%d, 图形有效线条总数: %d\n"
                               : "\n\n page dist sum: %.2f, X span: %.2f, last page add: %.2f\n\n all page count "
                                 "sum: %d, pline count: %d\n",
                            feeds, e.m_ext_max_x - e.m_ext_min_x, e.m_last_feed_extra, lines, e.count_plines(1));
        // The text is already in the operator's language, so it is passed for both.
        e.message(t.c_str(), t.c_str());
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnOnePage() {
    // Not written to the settings file here, unlike the last-page and next-page switches below.
    theEngine.m_one_page_send = !theEngine.m_one_page_send;
    theEngine.reset_draw_state();
    focus_view();
}

void CvornDoc::OnAdjustLastPage() {
    Cengine& e = theEngine;
    // Changes the setting and drops the draw state, but splits nothing itself; a later page
    // command does that.
    e.m_adjust_last_page = !e.m_adjust_last_page;
    e.save_params(0);
    e.reset_draw_state();
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnNextPagePrior() {
    Cengine& e = theEngine;
    e.m_next_page_prior = !e.m_next_page_prior;
    e.save_params(0);
    e.reset_draw_state();
}

void CvornDoc::OnIsOnlyClosed() {
    Cengine& e = theEngine;
    e.m_last_page_closed_only = !e.m_last_page_closed_only;
    e.save_params(0);
    e.reset_draw_state();
}

void CvornDoc::OnAutoAddEndline() {
    Cengine& e = theEngine;
    e.m_auto_end_line = !e.m_auto_end_line;
    e.save_params(0);
    UpdateAllViews();
    focus_view();
}

// Neither saved nor redrawn: the switch changes nothing in the view.
void CvornDoc::OnNonSendNextPage() { theEngine.m_non_send_next_page = !theEngine.m_non_send_next_page; }

void CvornDoc::OnAddEndline() {
    Cengine& e = theEngine;
    // Clamped before the dialog so that it opens with a valid pen, and again after it because the
    // operator may type any number.
    clamp_end_line_pen(e);
    if (e.m_param_prompt) {
        const bool en = e.m_language >= 2;
        Cpar2 d;
        d.values[0] = e.m_end_line_gap;
        d.value_captions[0] = en ? "gap" : "裁断线离的间隔";
        d.values[1] = e.m_end_line_sp;
        d.value_captions[1] = en ? "SP" : "裁断线的笔号SP";
        if (d.DoModal() != IDOK) {
            focus_view();
            return;
        }
        if (d.values[0] != e.m_end_line_gap || d.values[1] != e.m_end_line_sp) {
            e.m_end_line_gap = d.values[0];
            // Half is added before truncation to round to the nearest pen: 3.7 becomes 4.2 and
            // then 4. A typed 12 stays 12 here and is turned into 4 by the clamp that follows.
            e.m_end_line_sp = truncate_typed(d.values[1] + 0.5);
        }
    }
    clamp_end_line_pen(e);
    e.add_page_end_line(1);
    e.end_edit(130);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnDoDot() {
    Cengine& e = theEngine;
    // Stays 0 when the prompt is off, so corners are broken only when the operator ticks the box,
    // which starts empty each time.
    int break_corners = 0;
    if (e.m_param_prompt) {
        const bool en = e.m_language >= 2;
        Cpar4 d;
        // The order here has to match both caption lists and the indices read back below: gap,
        // count, distance, angle.
        const double was[4] = {e.m_dot_gap, double(e.m_dot_adjust_count), e.m_dot_adjust_dist, e.m_up_angle};
        const char* en_caps[4] = {"gap", "point count", "add dist", "min angle"};
        const char* zh_caps[4] = {"打点间隔", "前后调整多少个点", "补偿多少距离", "提刀角度"};
        for (int k = 0; k < 4; ++k) {
            d.values[k] = was[k];
            d.value_captions[k] = en ? en_caps[k] : zh_caps[k];
        }
        d.checks[0] = 0;
        d.check_captions[0] = en ? "break" : "是否尖点处打断";
        if (d.DoModal() != IDOK) {
            focus_view();
            return;
        }
        break_corners = d.checks[0];
        // The limits below are applied and the settings saved only if at least one value was
        // changed.
        if (!std::equal(was, was + 4, d.values.begin())) {
            e.m_dot_gap = std::max(1.0, d.values[0]);
            // Must follow the gap, since it is limited to 0.8 of the corrected gap. A typed gap of
            // 0.5 becomes 1, so a distance of 2 is cut to 0.8; with a gap of 5 a distance of 6
            // becomes 4.
            e.m_dot_adjust_dist = std::min(d.values[2], 0.8 * e.m_dot_gap);
            e.m_up_angle = d.values[3];
            // At least one point is kept: a typed 0.4 truncates to 0 and is raised to 1.
            e.m_dot_adjust_count = std::max(1, truncate_typed(d.values[1]));
            e.save_params(0);
        }
    }
    e.m_show_nodes = 1;
    if (break_corners) {
        e.begin_edit(1);  // the break opens no edit of its own
        e.clear_selection();
        // The break works through the selection, so the lines are selected for it and released
        // afterwards. Whatever the operator had selected is lost on this path.
        e.select_by_pen(1, -1, -1);
        e.break_at_up(1, 0, 0);
        e.clear_selection();
    }
    // Comes after the break so that the points are spaced along the separate pieces and not across
    // the corners. The end_edit below closes the break and the points together.
    e.insert_mid_points(e.m_dot_gap, 10);
    e.end_edit(1);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnShowHeadpos() {
    Cengine& e = theEngine;
    const bool en = e.m_language >= 2;
    Cpar2 d;
    d.values[0] = e.m_split_ignore_sp1;
    d.values[1] = e.m_split_ignore_sp2;
    // The two values share one caption; their numbers tell them apart, the command names the box.
    d.title = en ? "show headpos" : "显示机头位置";
    d.value_captions[0] = en ? "ignore SP 1" : "分头忽略SP 1";
    d.value_captions[1] = en ? "ignore SP 2" : "分头忽略SP 2";
    if (d.DoModal() != IDOK) {
        UpdateAllViews();
        focus_view();
        return;
    }
    // The small addition keeps a value just under a whole number from dropping a pen: 2.95 gives
    // 3, while 2.8 still gives 2. Both pens are stored before the layout is tested, so they stay
    // even when the command is then refused.
    e.m_split_ignore_sp1 = truncate_typed(d.values[0] + 0.1);
    e.m_split_ignore_sp2 = truncate_typed(d.values[1] + 0.1);
    focus_view();
    // Accepts only layouts 1 and 3; one head (0), layout 2 and four beams (4) are turned away
    // before any split position is computed.
    if (e.m_beams != 1 && e.m_beams != 3) {
        e.message("head type error", "机头类型错误");
        return;
    }
    if (e.beam_split_position() != 0) {
        e.message("head dist error", "分头出错");
        return;
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnSendFileNameString() {
    Cengine& e = theEngine;
    CsendstrDlg d;
    // The stored mode is forced into 0 to 2 before the dialog uses it.
    d.mode = std::clamp(e.m_send_name_mode, 0, 2);
    // Mode 1 starts from the name kept from earlier; the others start from the job name. That one
    // goes through GBK and back because the limit counts GBK bytes, not UTF-8 ones.
    d.text = d.mode == 1 ? e.m_send_name : vorn::gbk_to_utf8(gbk_cut(e.m_job_name, kTitleBytes));
    reset_view_interaction();
    if (d.DoModal() == IDOK) {
        std::string cmd = "set001" + gbk_cut(d.text, kCommandBytes - 6);
        // The length includes the closing NUL: "set001AB" has 8 characters and is sent as 9 bytes.
        // The longest command is 36 bytes and the NUL.
        e.send_machine_cmd(cmd.c_str(), static_cast<int>(cmd.size()) + 1, 0);
        if (e.m_send_name_mode == 1) e.m_send_name = vorn::gbk_to_utf8(cmd.substr(6));
        e.m_send_name_mode = d.mode;
        vorn::sleep_ms(20);
    } else {
        // Cancel sends nothing and drops the text, but the chosen mode is kept for the next time.
        e.m_send_name_mode = d.mode;
    }
    UpdateAllViews();
    focus_view();
}

// The thread set-up this entry once did has no counterpart here.
void CvornDoc::OnTest() {}
