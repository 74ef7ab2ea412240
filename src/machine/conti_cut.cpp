// Continuous page-by-page cutting, the parts that need no document: timer 3's skipped-lines
// check and the report of a started page. The timer-1 tick, which sends through the document,
// is commands/conti_cut.cpp.
#include "machine/conti_cut.h"

#include <mutex>
#include <string>

#include "engine/engine.h"
#include "engine/pages.h"
#include "machine/feedback.h"
#include "platform/text.h"

ContiTiming g_conti_timing;

void send_page_report(Cengine& e) {
    const int page = e.m_now_page;
    const bool last = page == e.m_page_count;
    // The range test guards the array write, since the page number comes straight from the engine
    // and may be negative.
    if (last && page >= 0 && page < Cengine::kMaxPages) e.m_page_pos[page] = 0.0;
    const std::string text = (last ? "DMS3000;" : "DMS2000;") + e.m_start_title +
                             vorn::c_format(";%.1f,%.1f;0;%.2f;\n", e.m_laser_offset[0], e.m_laser_offset[1],
                                            page_feeds_before(e, page));
    send_page_notice(e, text, " >> ", 0);
}

void skipped_lines_tick(Cengine& e, int prev_point[4]) {
    if (e.m_beams <= 1 || !e.m_conti_cutting) return;
    if (e.m_now_page < 0) {
        // With the flag cleared, later ticks return at the first test, so the error is shown once.
        e.m_conti_cutting = 0;
        const char* en = "nowpage <0 error: the drawing was changed and the current page fell below 0, continuous "
                         "cutting has ended";
        const char* zh = "图形被改变,引起当前页<0,导致退出连版切割";
        show_status(e.lang_text(en, zh), 0);
        e.message(en, zh);
        return;
    }
    int point[4], total[4];
    {
        // Point and total of all heads are copied under one lock, which is released before any
        // status text or edit work below.
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        for (int k = 0; k < 4; ++k) {
            point[k] = e.m_head_status[k].line_index();
            total[k] = e.m_head_status[k].points_done();
        }
    }
    for (int k = 1; k <= 4; ++k) {
        const int p = point[k - 1];
        // m_head_busy is indexed from 1, the other arrays from 0. An idle head keeps its old
        // prev_point.
        if (!e.m_head_busy[k].load() || p == prev_point[k - 1]) continue;
        if (p > 0 && p < total[k - 1]) {
            int pl = 0;
            switch (k) {
            case 1: pl = e.progress_pline_head1(p); break;
            case 2: pl = e.progress_pline_head2(p); break;
            case 3: pl = e.progress_pline_head3(p); break;
            default: pl = e.progress_pline_head4(p); break;
            }
            int& reached = e.m_last_line_index[k - 1];
            // With 4 reached, 5 is the normal next polyline; 6 is reported as 6 > 4 + 1.
            if (pl > reached + 1) {
                // The suffix counts from 0 and is blank for head 1, so head 2 reads plidx1.
                const std::string n = k == 1 ? std::string() : std::to_string(k - 1);
                show_status(e.m_language < 2
                                ? vorn::c_format("横梁%d跳过了一些线条  plidx%s: %d > preplidx%s: %d + 1", k, n.c_str(), pl,
                                                 n.c_str(), reached)
                                : vorn::c_format("head%d skipped some lines  plidx%s: %d > preplidx%s: %d + 1", k,
                                                 n.c_str(), pl, n.c_str(), reached),
                            0);
            }
            // Taken over even after a report or a step back, so one gap is reported once and the
            // next comparison starts from here.
            reached = pl;
        } else if (p == 0 && e.m_run_display) {
            // Reached only when the point has changed to 0, not on each tick that it stays there.
            e.deselect_head_lists(k);
            e.end_edit(kEditSelectionOnly);
        }
        // Also stored when the point is negative or at or past the total, where neither branch
        // ran.
        prev_point[k - 1] = p;
    }
}
