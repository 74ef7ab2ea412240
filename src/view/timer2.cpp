// The cut-order simulation: StartSimulation builds the heads' send lists as a send would and
// starts timer 2, whose every tick shows one more polyline of them as cut, following the pages
// of a paged job, until the lists end or the preview display mode is left.
#include "commands/dialog_values.h"
#include "commands/params.h"
#include "engine/engine.h"
#include "engine/page_table.h"
#include "geometry/path_group.h"
#include "platform/message.h"
#include "view/vorn_view.h"

namespace {

constexpr size_t kHead1List = 0, kHead2List = 2;  // the total send lists of heads 1 and 2

// Selected up to and including polyline i of the list, the rest not.
void mark_done(std::vector<Cpline*>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return;
    for (size_t j = 0; j < list.size(); ++j) list[j]->set_selected(static_cast<int>(j) <= i ? 1 : 0);
}

// The page of head 1's page table that holds polyline i of its send list; the last page past
// the end, -1 without a table. The table counts polylines and points: the run index counts
// polylines, so it is looked up by polylines (by points a page would be shown late).
int page_of_pline(const Cengine& e, int i) {
    const std::vector<mpage>& t = e.m_page_tables[0];
    if (t.empty()) return -1;
    for (size_t k = 0; k < t.size(); ++k)
        if (t[k].plines > i) return static_cast<int>(k);
    return static_cast<int>(t.size()) - 1;
}

// Heads 1 to last each take their part of the page by selection, then their send list.
void build_by_selection(Cengine& e, int last) {
    for (int k = 1; k <= last; ++k) {
        e.assign_beam(k);
        e.m_beam_sel_count[k - 1] = e.count_selected_plines(1);
        e.build_send_lists(1, k);
    }
}

}  // namespace

void CvornView::OnTimer2() {
    if (m_in_timer2) return;
    const TickScope tick(m_in_timer2);
    Cengine& e = theEngine;
    auto& head1 = e.m_head_lists[kHead1List];
    auto& head2 = e.m_head_lists[kHead2List];
    const int i = e.m_run_index;
    if (!e.m_paging_mode || (i >= static_cast<int>(head1.size()) && i >= static_cast<int>(head2.size()))) {
        m_timer2.stop();
        e.m_run_index = 0;
        e.clear_selection();
        update();
        return;
    }
    mark_done(head1, i);
    if (e.m_beams == 2 || e.m_beams == 3) mark_done(head2, i);

    if (e.m_paging_on && !e.m_one_page_send && !e.m_mark_mode && e.m_beams < 2) {
        if (page_of_pline(e, i) < e.m_now_page) {
            e.first_page();
            e.clear_selection();
            e.end_edit(kEditKeepPaging);
            update();
        }
        if (page_of_pline(e, i) > e.m_now_page) {
            e.next_page();
            e.clear_selection();
            e.end_edit(kEditKeepPaging);
            update();
        }
    }
    e.m_run_index = i + 1;
    update();
}

int CvornView::StartSimulation() {
    Cengine& e = theEngine;
    if (e.m_param_prompt) {
        Cpar1 d;
        d.values[0] = m_sim_delay;
        d.value_captions[0] = e.lang_text("delay(ms)", "延时(毫秒)");
        if (d.DoModal() != IDOK) return 1;
        int delay = 0;
        if (!typed_to_int(d.values[0], &delay)) return 1;
        // A period below 1 ms would make the timer fire without pause.
        if (delay < 1) {
            e.message("value out of range", "数值超出范围", vorn::kMsgWarning);
            return 1;
        }
        m_sim_delay = delay;
    }
    if ((e.m_beams == 1 || e.m_beams == 3) && e.m_beam_split < 0.1) e.beam_split_position();

    if (e.m_beams < 2) {
        // A failed build has said "page error"; nothing is left to play.
        if (e.build_send_lists(0, 0) != 0) return 1;
    } else if (e.m_beams <= 3) {
        if (e.m_page_step == 0) {  // exact: pages never split
            if (e.split_pages(0) != 0) return 1;
            if (e.first_page() != 0) {
                e.message("page error", "分页错误");
                return 1;
            }
            update();
        }
        if (e.m_paging_on && e.m_page_step < 0.1) {
            e.message("page error: click first page or next page first", "分页错误, 先点第一页或者下一页");
            return 1;
        }
        if (e.m_beam2_mode == 1) {
            e.update_extents(1);
            e.build_send_lists(0, e.m_work_x - e.m_ext_max_x > e.m_ext_min_x ? 1 : 2);
        } else if (e.m_beam2_mode == 0 || (e.m_beam2_mode >= 2 && e.m_beam2_mode <= 4)) {
            build_by_selection(e, 2);
        }
    } else if (e.m_beams == 4) {
        if (e.m_paging_on && e.m_page_step < 0.1) {
            e.message("page error: click first page or next page first", "分页错误, 先点第一页或者下一页");
            return 1;
        }
        if (e.m_beam2_mode == 0 || (e.m_beam2_mode >= 2 && e.m_beam2_mode <= 4)) build_by_selection(e, 4);
    }

    e.set_paging_mode(1);
    e.end_edit(kEditSelectionOnly);
    m_timer2.start(m_sim_delay);
    e.m_run_index = 0;
    update();
    return 0;
}
