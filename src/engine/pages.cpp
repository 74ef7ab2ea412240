// Pages and beams (Cengine methods of this family): which pieces and remarks the current page
// holds, stepping to the first and the next page, splitting a job into pages in advance, the
// page table entries, the beam side tests and the zone test. Where a page ends is worked out
// in src/machine/page_pos.cpp; the beam assignment and the send lists in send_lists.cpp.
#include "engine/pages.h"

#include <cerrno>
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/page_table.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/net.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/write_report.h"

// Decides which pieces and remarks belong to the current page, moves the drawing from page to page
// and records the length and polyline count of each page. The drawing moves under a fixed window:
// first_page places it at the axes, next_page shifts it back by one step, and both then call
// compute_page_step before selecting, because the membership test reads m_page_step, m_last_page
// and m_prev_page_end. split_pages walks the whole job with these two calls, fills m_page_pos and
// m_page_plines, and sets m_split_done once the sums agree. Later walks send notices to the
// listener address kept here.
uint32_t g_page_listener_ip = vorn::ipv4(127, 0, 0, 1);

namespace {

// The count test comes first in is_mark, so an empty piece is no mark and at(0) is not reached.
constexpr int kMarkPen = 7;        // registration marks are pieces whose first polyline has SP7
constexpr double kEdge = 0.01;     // a piece may begin this much before the window
constexpr double kMarkReach = 15;  // with next page prior, a mark still counts this far past the step

bool is_mark(const Cpiece& p) { return p.count() > 0 && p.at(0).sp == kMarkPen; }

// The membership rules on one box, shared by pieces and remarks (a remark is a point box);
// a is the page axis, b the axis across it. Remarks are never marks.
struct Window {
    // Positions in present drawing coordinates: start and end bound the window along the page
    // axis, step is where the next page takes over, prev_end is where the previous page's window
    // ended after the shift, and across bounds the other axis.
    double start, step, prev_end, end, across;
    int mode;
    bool prior, last, along_y, remark;
};

// The lower bounds come first, then the rule that keeps an item from being taken by two pages,
// then the upper bounds. That middle rule has two forms: with prior, an item beginning at or past
// the step waits for the next page; without it, an item that ended before prev_end counts as done
// on the page before.
bool in_window(const Window& w, double a0, double b0, double a1, double b1, bool mark) {
    // a: along the page axis, b: across it.
    if (a0 < w.start - kEdge) return false;
    if (b0 < -0.001) return false;
    if (w.prior) {
        // The same kEdge is used at the start and at the step, so neighbouring pages meet without
        // a gap. With step 500, an item beginning at 499.98 stays here, while one at 499.995 is
        // left for the next page.
        if (!(a0 < w.step - kEdge)) {
            if (w.along_y) {
                // When paging along y, an item past the step is kept only if it is a mark within
                // kMarkReach, even on the last page.
                if (!(w.mode == 1 && mark && a0 <= w.step + kMarkReach)) return false;
            } else if (w.mode == 1 && !w.remark) {
                if (mark) {
                    // The reach limit holds for marks on the last page too. With step 500, a mark
                    // beginning at 515 is kept and one at 516 is not; other pieces past the step
                    // are kept only on the last page.
                    if (a0 > w.step + kMarkReach) return false;
                } else if (!w.last) {
                    return false;
                }
            } else if (!w.last) {
                return false;
            }
        }
    } else if (w.mode == 1) {
        // Marks are exempt here, so a mark that already lay on the previous page can be held again
        // by this one.
        if (w.prev_end > a1 && !mark) return false;
    } else if (w.prev_end - kEdge > a1) {
        return false;
    }
    // Touching the end still counts as inside. An item that sticks out is refused whole; nothing
    // is cut at the window edge.
    return !(a1 > w.end || b1 > w.across);
}

// Reads the engine's state afresh on each call, so the result follows every move and every new
// step. With paging off, p is 0 and both start and prev_end become 0; on the last page t lets
// items run 1 unit past the end.
Window page_window(Cengine& e, bool remark) {
    Window w{};
    double p = e.m_paging_on ? 1 : 0;
    double t = e.m_last_page ? 1 : 0;
    w.along_y = e.m_page_along_y != 0;
    w.start = p * (w.along_y ? e.m_origin_y : e.m_origin_x);
    w.step = e.m_page_step;
    w.prev_end = p * e.m_prev_page_end;
    w.end = (w.along_y ? e.m_work_y : e.page_end_x()) + t;
    w.across = (w.along_y ? e.m_work_x : e.m_work_y) + e.m_cross_slack;
    w.mode = e.m_mark_mode;
    w.prior = e.m_next_page_prior != 0;
    w.last = e.m_last_page != 0;
    w.remark = remark;
    return w;
}

// The plain test for a job without pages: the box must fit the work area, with the last-page unit
// along the page axis and m_cross_slack across it. Step, marks and the previous page play no part.
bool box_in_work_area(const Cengine& e, double x0, double y0, double x1, double y1) {
    double t = e.m_last_page ? 1 : 0;
    if (x0 < -kEdge || y0 < -kEdge) return false;
    if (e.m_page_along_y) return y1 <= e.m_work_y + t && x1 <= e.m_work_x + e.m_cross_slack;
    return x1 <= e.m_work_x + t && y1 <= e.m_work_y + e.m_cross_slack;
}

}  // namespace

// With paging off, only a drawing paged along x falls back to the work area; along y the window
// test still runs, with its start at 0. The coordinates are swapped for y so that in_window sees
// the page axis first.
int Cengine::piece_in_page(int i) {
    if (!m_paging_on && !m_page_along_y) return piece_in_work_area(i);
    const Cpiece& p = *m_pieces[i];
    Window w = page_window(*this, false);
    if (w.along_y) return in_window(w, p.min_y, p.min_x, p.max_y, p.max_x, is_mark(p)) ? 1 : 0;
    return in_window(w, p.min_x, p.min_y, p.max_x, p.max_y, is_mark(p)) ? 1 : 0;
}

int Cengine::piece_in_work_area(int i) {
    const Cpiece& p = *m_pieces[i];
    return box_in_work_area(*this, p.min_x, p.min_y, p.max_x, p.max_y) ? 1 : 0;
}

// The two page selections a send makes: what lies in the work area, and the current page.
int Cengine::select_in_work_area() {
    clear_selection();
    for (int i = 0; i < piece_count(); ++i)
        if (piece_in_work_area(i)) m_pieces[i]->select(1);
    return 0;
}

// Selects pieces only, without remarks. A step below 0.1 means no page has been set up yet, so
// first_page does the whole job, which also moves the drawing. It returns 1 and leaves the
// selection alone once the send lists are ready.
int Cengine::select_this_page() {
    if (!m_paging_on) {
        message("page is not open", "没开启分页功能");
        return 1;
    }
    if (m_send_lists_ready) return 1;
    if (m_page_step < 0.1) return first_page();
    clear_selection();
    for (int i = 0; i < piece_count(); ++i)
        if (piece_in_page(i)) m_pieces[i]->select(1);
    return 0;
}

// A remark is tested as a box of no size at its anchor, so the length of its text has no influence
// on the page it falls on.
int Cengine::remark_in_page(int i) {
    if (!m_paging_on && !m_page_along_y) return remark_in_work_area(i);
    const Cremark& r = m_remarks[i];
    Window w = page_window(*this, true);
    if (w.along_y) return in_window(w, r.y, r.x, r.y, r.x, false) ? 1 : 0;
    return in_window(w, r.x, r.y, r.x, r.y, false) ? 1 : 0;
}

int Cengine::remark_in_work_area(int i) {
    const Cremark& r = m_remarks[i];
    return box_in_work_area(*this, r.x, r.y, r.x, r.y) ? 1 : 0;
}

// m_label_type chooses what the index means: below 100 a piece, from 100 to 199 a remark. Other
// types have nothing on the page and get 0. next_in_page and label_index_out_of_range must keep
// the same limits.
int Cengine::in_page(int i) {
    if (m_label_type < 100) return m_paging_on ? piece_in_page(i) : piece_in_work_area(i);
    if (m_label_type < 200) return m_paging_on ? remark_in_page(i) : remark_in_work_area(i);
    return 0;
}

// The search starts after i, so -1 finds the first item. When nothing is left it returns the
// list's size, which label_index_out_of_range then reports as past the end.
int Cengine::next_in_page(int i) {
    if (m_label_type < 100) {
        for (int k = i + 1; k < piece_count(); ++k) {
            // Pieces whose first polyline has the skip pen get no label; an empty piece has no pen
            // to compare and goes on to the page test.
            if (m_pieces[k]->count() > 0 && m_pieces[k]->at(0).sp == m_label_skip_pen) continue;
            if (in_page(k)) return k;
        }
        return piece_count();
    }
    if (m_label_type < 200) {
        int n = static_cast<int>(m_remarks.size());
        for (int k = i + 1; k < n; ++k)
            if (in_page(k)) return k;
        return n;
    }
    // Types from 200 up have no list behind them, so the index simply counts on;
    // label_index_out_of_range sets them no upper limit either.
    return i + 1;
}

int Cengine::label_index_out_of_range(int i) {
    if (i < 0) return 1;
    if (m_label_type < 100) return i >= piece_count() ? 1 : 0;
    if (m_label_type < 200) return i >= static_cast<int>(m_remarks.size()) ? 1 : 0;
    return 0;
}

namespace {

// Selects what the current page holds: its pieces (with all their polylines) and remarks.
void select_page(Cengine& e) {
    // Clearing first matters, because the loops only ever switch items on; without it the previous
    // page's items would be counted with this page's.
    e.clear_selection();
    for (int i = 0; i < e.piece_count(); ++i)
        if (e.piece_in_page(i)) e.m_pieces[i]->select(1);
    for (int i = 0; i < static_cast<int>(e.m_remarks.size()); ++i)
        if (e.remark_in_page(i)) e.m_remarks[i].selected = 1;
}

// The drawing at this page and the paging state, for a restart; a file that cannot be
// written is named and skipped.
void write_snapshots(Cengine& e) {
    const std::string pce = e.m_log_dir + "lastpagepos.pce";
    // The result is kept in its own statement so that errno is read after the write has run.
    const bool ok = e.write_pce(pce, e.m_pce_version, 0) == 0;
    vorn::write_reported(pce, ok, errno);
    const bool pos_ok = e.write_pagepos() == 0;
    vorn::write_reported(e.m_log_dir + "pagepos.dat", pos_ok, errno);
}

}  // namespace

void send_page_notice(Cengine& e, const std::string& text, const char* arrow, uint32_t wait_ms) {
    uint32_t ip = g_page_listener_ip;
    e.send_udp_string(text, int(ip >> 24), int((ip >> 16) & 255), int((ip >> 8) & 255), int(ip & 255),
                      kPageListenerPort);
    show_status(text + arrow + vorn::ipv4_text(ip) + vorn::c_format(":%d", kPageListenerPort), 0);
    vorn::sleep_ms(wait_ms);
}

// Sums m_page_pos from entry 0 up to but not including page: for page 3 that is entries 0, 1 and
// 2, and for page 0 the sum is 0.
double page_feeds_before(const Cengine& e, int page) {
    double sum = 0;
    for (int k = 0; k < page && k < Cengine::kMaxPages; ++k) sum += e.m_page_pos[k];
    return sum;
}

namespace {

bool one_or_three_beams(const Cengine& e) { return e.m_beams == 1 || e.m_beams == 3; }

// With one or three beams the drawing is moved along one axis only and keeps its position on the
// other; other beam counts go through close_to_axis.
void place_to_axes(Cengine& e, bool along_y) {
    if (one_or_three_beams(e)) {
        if (along_y) e.align_bottom_y();
        else e.align_left_x();
    } else {
        e.close_to_axis();
    }
}

// The extents are refreshed around each alignment because the next test reads them, and a move
// would leave them stale.
void place_first_page(Cengine& e) {
    e.update_extents(1);
    if (e.m_close_to_axis) {
        place_to_axes(e, false);
        return;
    }
    bool along_y = e.m_page_along_y != 0;
    // A drawing longer than the work area needs several pages, so alignment is switched on for it.
    // m_close_to_axis stays set afterwards, and split_pages then takes the origin off each page's
    // length.
    if (along_y ? e.m_ext_max_y > e.m_work_y : e.m_ext_max_x > e.m_work_x) {
        e.message("close to axis is not open", "超幅面切割要勾上 贴近坐标轴");
        e.m_close_to_axis = 1;
        place_to_axes(e, along_y);
    }
    e.update_extents(1);
    if (along_y) {
        // Without the forced alignment, a drawing is moved only if it begins at or before the
        // origin; one that already lies beyond it stays where it was placed.
        if (e.m_origin_y >= e.m_ext_min_y) e.align_bottom_y();
        e.update_extents(1);
        if (e.m_ext_min_x <= 0 && !one_or_three_beams(e)) e.align_left_x();
    } else {
        if (e.m_origin_x >= e.m_ext_min_x) e.align_left_x();
        e.update_extents(1);
        if (e.m_ext_min_y <= 0 && !one_or_three_beams(e)) e.align_bottom_y();
    }
    e.update_extents(1);
}

}  // namespace

int Cengine::first_page() {
    m_now_page = 0;
    if (!m_paging_on) {
        message("page is not open", "分页功能没打开");
        return 1;
    }
    place_first_page(*this);
    // The step depends on where the drawing lies, so the placement must be finished; select_page
    // below in turn needs the new step and last-page flag.
    if (compute_page_step() != 0) return 1;
    m_prev_page_end = 0;
    select_page(*this);
    m_first_page = 1;
    m_now_page = 0;
    write_snapshots(*this);
    // m_split_done is still 0 while split_pages does its own walk, so those steps send no notices.
    if (m_page_notices && m_split_done) {
        send_page_notice(*this, "DMS1000;" + m_job_name + ";0,0;0;0;\n", " >>", 200);
        send_page_notice(*this,
                         "DMS2000;" + m_job_name + vorn::c_format(";%.1f,%.1f;0;0;\n", m_laser_point[0], m_laser_point[1]),
                         " >> ", 20);
    }
    return 0;
}

int Cengine::next_page() {
    if (!m_paging_on) {
        message("page is not open", "没开启分页功能");
        return 1;
    }
    // Kept because compute_page_step sets a new step further down, while the end of the page being
    // left must be worked out from the old one.
    double s0 = m_page_step;
    if (s0 < 0.1) return first_page();
    update_extents(1);
    bool along_y = m_page_along_y != 0;
    bool passed = along_y ? m_origin_y - m_last_feed_extra + 0.03 > m_ext_max_y
                          : m_origin_x - m_last_feed_extra + 0.03 > m_ext_max_x;
    // After the last page the job starts again at the first page, once the drawing has passed the
    // origin or, with marks and no notices, straight away.
    if (m_last_page && (passed || (m_mark_mode && !m_page_notices))) return first_page();
    // Brings the old step position to 0.001 past the origin, so items there do not fall before the
    // window through rounding. With step 500 and origin 10, the drawing moves by -489.999 and a
    // point at 500 lands on 10.001.
    if (along_y) move_all(0, -(s0 - m_origin_y - 0.001));
    else move_all(-(s0 - m_origin_x - 0.001), 0);
    m_first_page = 0;
    update_extents(1);
    if (m_now_page < 0) {
        m_conti_cutting = 0;
        message("nowpage < 0", "当前页nowpage<0");
        return 1;
    }
    ++m_now_page;
    bool notices = m_page_notices && m_split_done;
    // Pages are numbered from 0, so equality means the step has gone beyond the last page: with 3
    // pages, m_now_page is 3 here. The sum then covers the feeds of the whole job.
    if (notices && m_now_page == m_page_count) {
        std::string t = "DMS3000;" + m_job_name +
                        vorn::c_format(";%.1f,%.1f;0;%.2f;\n", m_laser_point[0], m_laser_point[1],
                                       page_feeds_before(*this, m_now_page));
        // A full table has 300 pages, and then m_now_page is 300, one past its last entry.
        if (m_now_page < kMaxPages) m_page_pos[m_now_page] = 0;
        send_page_notice(*this, t, " >> ", 20);
    }
    if (compute_page_step() != 0 || m_page_step < 0.1) {
        --m_now_page;
        return 1;
    }
    // The end of the page just left, in the shifted coordinates. With page end 600, old step 500
    // and origin 10 it is 110, so without next page prior an item ending at 100 was already held
    // before and is not taken again.
    m_prev_page_end = along_y ? m_work_y - s0 + m_origin_y : page_end_x() - s0 + m_origin_x;
    select_page(*this);
    write_snapshots(*this);
    if (notices) {
        const char* code = m_now_page == m_page_count ? "DMS3000;" : "DMS2000;";
        send_page_notice(*this,
                         code + m_job_name +
                             vorn::c_format(";%.1f,%.1f;0;%.2f;\n", m_laser_point[0], m_laser_point[1],
                                            page_feeds_before(*this, m_now_page)),
                         " >> ", 20);
    }
    return 0;
}

namespace {

// Polylines each beam selects on the page just set up; the messages only inform.
void count_beams(Cengine& e, int k, int lines) {
    // Three beams are counted as two here; only four beams get four counts.
    int heads = e.m_beams == 4 ? 4 : 2;
    int n[4] = {};
    for (int h = 1; h <= heads; ++h) {
        // Each assignment changes the selection, so afterwards it holds the last beam's share and
        // no longer the page. The caller must therefore count the page's polylines before calling
        // this, and the next step selects anew.
        e.assign_beam(h);
        n[h - 1] = e.count_selected_plines(1);
        e.m_beam_plines[h - 1][k] = n[h - 1];
    }
    int page = e.m_now_page + 1;
    if (heads == 2 && std::abs(n[0] + n[1] - lines) > 1) {
        std::string en = vorn::c_format("\n\n page:%d %d + %d != %d \n", page, n[0], n[1], lines);
        std::string zh = vorn::c_format("\n\n 第%d版的横梁1线条数%d + 横梁2线条数%d != 这一版线条数%d \n", page,
                                        n[0], n[1], lines);
        e.message(en.c_str(), zh.c_str());
    }
    if (heads == 4 && std::abs(n[0] + n[1] + n[2] + n[3] - lines) > 1) {
        std::string en = vorn::c_format("\n\n page:%d, %d + %d + %d + %d != %d \n", page, n[0], n[1], n[2], n[3],
                                        lines);
        std::string zh = vorn::c_format(
            "\n\n 第%d版的横梁1线条数%d + 横梁2线条数%d + 横梁3线条数%d + 横梁4线条数%d != 这一版线条数%d \n", page,
            n[0], n[1], n[2], n[3], lines);
        e.message(en.c_str(), zh.c_str());
    }
}

// The tables hold 300 pages; a longer job is refused rather than written past them.
int too_many_pages(Cengine& e) {
    e.message("page error: more than 300 pages", "分页错误: 超过300页");
    e.reset_page_state();
    return 1;
}

}  // namespace

// Returns 0 when split or already split, 1 when a page could not be set up, and 2 when the sums do
// not match the drawing. The drawing is left standing at its last page.
int Cengine::split_pages(int adjust) {
    double w = page_end_x();
    if (m_split_done) return 0;
    m_split_index = 0;
    m_page_count = 0;
    if (!m_paging_on) return 1;
    adjust = adjust && m_adjust_last_page;
    // Evening out the last two pages is for a single beam; with more, the member is cleared too,
    // not just this call's argument.
    if (m_beams > 1) adjust = m_adjust_last_page = 0;
    if (first_page() != 0) return 1;
    double origin = m_page_along_y ? m_origin_y : m_origin_x;
    // k is the member itself, so m_split_index advances with the loop and tells how many pages
    // have been recorded.
    int& k = m_split_index;
    for (;;) {
        if (k >= kMaxPages) return too_many_pages(*this);
        // The step is a position on the axis; with alignment on, the origin is taken off to get
        // the length fed.
        m_page_pos[k] = m_page_step - (m_close_to_axis ? 1 : 0) * origin;
        m_page_plines[k] = count_selected_plines(1);
        if (m_beams >= 2) count_beams(*this, k, m_page_plines[k]);
        ++k;
        if (m_last_page) break;
        if (next_page() != 0) return 1;
        m_first_page = 0;
    }
    int n = k;
    m_page_count = n;
    if (adjust && n >= 2 && m_beams <= 1) {
        double g = m_page_pos[n - 2];
        double total = g + m_page_pos[n - 1];
        // Moves length from one of the last two pages to the other when both together exceed one
        // page. With w 1000 and lengths 700 and 600, the total is 1300, below 1930, and 700 is
        // above 320, so they become 980 and 320.
        if (total > w && total < 2 * w - 70 && g > total - (w - 20)) {
            m_page_pos[n - 2] = w - 20;
            m_page_pos[n - 1] = total - (w - 20);
            // The new lengths can put other items on the last two pages, so the pages are walked
            // again and their polylines recounted.
            if (first_page() != 0) return 1;
            for (int j = 0;; ++j) {
                if (j >= kMaxPages) return too_many_pages(*this);
                m_page_plines[j] = count_selected_plines(1);
                if (m_last_page) break;
                if (next_page() != 0) return 1;
            }
        }
    }
    update_extents(1);
    double feeds = 0;
    int lines = 0;
    for (int j = 0; j < n; ++j) feeds += m_page_pos[j], lines += m_page_plines[j];
    double span = m_ext_max_x - m_ext_min_x;
    // Each shift in next_page falls 0.001 short, and n * 0.001 makes up for it. The check is left
    // out where a last-page extra or fixed feed would make the sum differ from the span.
    if (!m_page_along_y && std::fabs(n * 0.001 + feeds - span) > 1 && m_last_feed_extra < 1 &&
        m_last_feed_fixed < 1 && n > 1 && !m_last_page_closed_only) {
        std::string en = vorn::c_format("\n\npage error\n page dist sum: %.2f, X span: %.2f\n", feeds, span);
        std::string zh = vorn::c_format("\n\n分页错误\n 分页长度总和: %.2f, 图形 X 跨度: %.2f\n", feeds, span);
        message(en.c_str(), zh.c_str());
        return 2;
    }
    int all = count_plines(1);
    // Not checked in a mark mode, since a mark may be counted on two neighbouring pages.
    if (std::abs(lines - all) > 1 && m_mark_mode == 0) {
        std::string en = vorn::c_format("\n\n all page count sum: %d, pline count: %d\n", lines, all);
        std::string zh = vorn::c_format("\n\n分页错误\n 每一页的线条数总和: %d, 图形总线条数: %d\n", lines, all);
        message(en.c_str(), zh.c_str());
        return 2;
    }
    // Set only after both checks, so a failed split is done again on the next call.
    m_split_done = 1;
    return 0;
}

int Cengine::record_page_entry(int head_type) {
    // Head types outside 2 to 4 share the first table. Heads 1 to 4 read lists 0, 2, 4 and 6.
    int h = head_type >= 2 && head_type <= 4 ? head_type : 1;
    auto& table = m_page_tables[static_cast<size_t>(h - 1)];
    // Page 0 starts the table anew and later pages append, so entries match page numbers only if
    // pages are recorded in order.
    if (m_now_page == 0) table.clear();
    mpage e;
    e.plines = static_cast<int32_t>(m_head_lists[static_cast<size_t>(2 * h - 2)].size());
    e.points = send_list_points(head_type);
    e.feed = m_page_step;
    table.push_back(e);
    return 0;
}

// The clear cases are settled first; only an item straddling the split away from both ends is
// decided by its larger part. With split 500, d 100 and len 1000, an item from 450 to 600 reaches
// 100 beyond and 50 before, so it goes far.
int beam_far_side(double a0, double a1, double split, double d, double len) {
    if (a0 >= split) return 1;
    if (a0 <= d) return 0;
    if (a1 < split) return 0;
    if (a1 >= len - d) return 1;
    return std::fabs(a1 - split) > std::fabs(a0 - split) ? 1 : 0;
}

// The counterpart of beam_far_side, with the tie going here: 450 to 550 around a split of 500
// gives 1 here and 0 there. An item within d of both ends, such as 50 to 950 with len 1000, gets 0
// from both.
int beam_near_side(double a0, double a1, double split, double d, double len) {
    if (a1 <= split) return 1;
    if (a1 > len - d) return 0;
    if (a0 > split) return 0;
    if (a0 <= d) return 1;
    return std::fabs(a0 - split) >= std::fabs(a1 - split) ? 1 : 0;
}


// The min versions ask the far test and the max versions the near one; the y pair uses its own
// head distance and work size.
int Cengine::beam_side_min_x(int i, double split) {
    const Cpiece& p = *m_pieces[i];
    return beam_far_side(p.min_x, p.max_x, split, m_head_distance, m_work_x);
}

int Cengine::beam_side_max_x(int i, double split) {
    const Cpiece& p = *m_pieces[i];
    return beam_near_side(p.min_x, p.max_x, split, m_head_distance, m_work_x);
}

int Cengine::beam_side_min_y(int i, double split) {
    const Cpiece& p = *m_pieces[i];
    return beam_far_side(p.min_y, p.max_y, split, m_head_distance_y, m_work_y);
}

int Cengine::beam_side_max_y(int i, double split) {
    const Cpiece& p = *m_pieces[i];
    return beam_near_side(p.min_y, p.max_y, split, m_head_distance_y, m_work_y);
}

// Zones are kept for 20 indices; a larger index names no zone and meets nothing.
int Cengine::piece_in_zone(int i, int zone) {
    int k = zone < 1 ? 1 : zone;
    if (k >= 20) return 0;
    const Cpiece& p = *m_pieces[i];
    constexpr double grow = 100, tol = 0.03;
    // The piece is widened by 100 on each side, so a zone counts as met when it is merely near. A
    // piece beginning at x 300 reaches down to 200 and, with the tolerance, meets a zone ending at
    // 199.98.
    double x0 = p.min_x - grow, x1 = p.max_x + grow, y0 = p.min_y - grow, y1 = p.max_y + grow;
    double zx0 = m_zone_x1[k], zx1 = m_zone_x2[k], zy0 = m_zone_y1[k], zy1 = m_zone_y2[k];
    auto meets = [](double a0, double a1, double b0, double b1) {
        // Taking min and max of each pair lets a zone's two corners be stored in either order.
        // Both axes must overlap.
        return std::max(a0, a1) >= std::min(b0, b1) - tol && std::max(b0, b1) >= std::min(a0, a1) - tol;
    };
    return meets(x0, x1, zx0, zx1) && meets(y0, y1, zy0, zy1) ? 1 : 0;
}

int Cengine::select_all() {
    for (auto& p : m_pieces) p->select(1);
    return 0;
}

// Adds to the present selection without clearing it. A piece is marked selected only when all its
// polylines are, so one with mixed pens may end up partly selected.
int Cengine::select_by_pen_in_page(int n) {
    for (int i = 0; i < piece_count(); ++i) {
        if (!(m_paging_on ? piece_in_page(i) : piece_in_work_area(i))) continue;
        Cpiece& p = *m_pieces[i];
        for (auto& pl : p.plines)
            if (pl->sp == n) pl->set_selected(1);
        if (p.all_plines_selected()) p.selected = 1;
    }
    return 0;
}

// Works on the whole job, whatever page is current.
int Cengine::deselect_by_pen(int n) {
    for (auto& p : m_pieces)
        for (auto& pl : p->plines)
            if (pl->sp == n) pl->set_selected(0);
    return 0;
}
