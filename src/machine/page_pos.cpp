// Where the current page ends (Cengine::compute_page_step): the feed to the next page and
// whether this page is the last, from the piece boxes at the drawing's present position, or
// from the registration marks (SP7 pieces, four to a page). The stepping is src/engine/pages.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

// Leaves its answer in m_page_step and m_last_page. With pages along Y, the first piece reaching
// past the width sets the feed. Along X, the marks are checked first, then a piece crossing the
// page end or a further mark column sets it. When nothing is left over, the page is the last and
// the feed is the fixed one or the far edge plus m_last_feed_extra. Failures go through
// page_failure, which resets the paging and gives 1; an empty drawing gives -100 and changes
// neither result.
constexpr int kMarkPen = 7;
constexpr double kNone = 8000000;    // sentinel of the smallest-start searches
constexpr double kColumnGap = 6;      // marks whose starts lie this close form one column
constexpr double kNextColumn = 16;    // the second column starts at least this far on

bool first_pen(const Cpiece& p, int pen) { return p.count() > 0 && p.at(0).sp == pen; }

// Clears paging after a reported failure, so the next first page starts over.
int page_failure(Cengine& e, const char* en, const char* zh) {
    e.m_conti_cutting = 0;
    e.message(en, zh);
    e.reset_page_state();
    return 1;
}

}  // namespace

int Cengine::compute_page_step() {
    double len = m_work_x, width = m_work_y, slack = m_cross_slack;
    double end = page_end_x();
    if (m_pieces.empty()) return -100;
    update_extents(1);
    if (m_beams == 2 && m_last_feed_fixed > 1) {
        m_last_page = 1;
        m_page_step = m_last_feed_fixed;
        return 0;
    }
    m_last_page = 0;
    double pos = 0;
    // Pieces that fail this test have no say in the feed along X.
    auto across = [&](const Cpiece& p) { return p.min_y >= 0 && p.max_y <= width + slack; };
    if (m_page_along_y) {
        double low = kNone, high = -kNone;
        for (const auto& pp : m_pieces) {
            const Cpiece& p = *pp;
            if (p.min_x < 0 || p.max_x > len + slack) continue;
            high = std::max(high, p.max_y);
            // The feed stops at the start of the first piece that does not fit, so the next page
            // has it whole: with width 1000, a piece from 850 to 1100 gives 850.
            if (p.max_y > width) low = std::min(low, p.min_y);
        }
        if (low < kNone) {
            pos = low;
        } else {
            m_last_page = 1;
            if (m_last_feed_fixed > 1) {
                m_page_step = m_last_feed_fixed;
                return 0;
            }
            pos = m_last_feed_extra + high;
        }
    } else {
        int mode = m_mark_mode;
        double d = 0, f = kNone;
        int n = 0;
        if (mode == 1 || mode == 2) {
            auto is_mark = [&](const Cpiece& p) {
                return across(p) && p.min_x >= 0 && p.max_x < end && first_pen(p, kMarkPen);
            };
            for (const auto& pp : m_pieces) {
                if (!is_mark(*pp)) continue;
                double x = pp->min_x - 1;
                // Follows the farthest column, less 1. Marks starting at 10, 10, 500 and 503 take
                // d through 9, 9, 499 and 499, because 503 lies within 6 of 499 and counts as the
                // same column.
                d = std::fabs(d - pp->min_x) < kColumnGap ? std::min(d, x) : std::max(d, x);
                f = std::min(f, x);
                ++n;
            }
            bool valid = n == 4;
            if (n > 4 && m_next_page_prior) {
                // Mode 1 brings d back to the second column: starts at 10, 500 and 990 give f = 9,
                // from = 25 and d = 499. The pad of 16 then lets the count include that column's
                // own marks.
                double from = f + kNextColumn, limit_pad = kNextColumn;
                if (mode == 2) {
                    // Mode 2 goes one column further. With starts at 10, 500, 520 and 1010, g is
                    // 499, from is 506.5 and d becomes 519, so the four marks before 519 belong to
                    // this page.
                    double g = kNone;
                    for (const auto& pp : m_pieces)
                        if (is_mark(*pp) && pp->min_x >= f + kNextColumn) g = std::min(g, pp->min_x - 1);
                    from = g + 7.5;
                    limit_pad = 0;
                }
                for (const auto& pp : m_pieces)
                    if (is_mark(*pp) && pp->min_x >= from) d = std::min(d, pp->min_x - 1);
                int counted = 0;
                for (const auto& pp : m_pieces) {
                    const Cpiece& p = *pp;
                    if (first_pen(p, kMarkPen) && across(p) && p.min_x >= 0 && p.min_x < d + limit_pad) ++counted;
                }
                valid = counted == 4;
            }
            if (!valid)
                return page_failure(*this, "mark error, is not 4 mark in this page",
                                    "mark标记点错误, 当前页面内不是4个");
        }
        double over = kNone, high = -kNone;
        for (const auto& pp : m_pieces) {
            const Cpiece& p = *pp;
            if (!across(p)) continue;
            high = std::max(high, p.max_x);
            if (p.max_x > end) over = std::min(over, p.min_x);
        }
        // The marks beyond this page's four show that another page follows even when no piece
        // crosses the end.
        bool more_marks = (mode == 1 && n >= 5) || (mode == 2 && n >= 6);
        if (over < kNone) {
            pos = over;
            if ((mode == 1 || mode == 2) && (!m_first_page || m_close_to_axis || end < m_ext_max_x) && d > 50 &&
                d < pos)
                pos = d;
        } else if (!more_marks) {
            m_last_page = 1;
            if (m_last_feed_fixed > 1) {
                m_page_step = m_last_feed_fixed;
                return 0;
            }
            pos = m_last_feed_extra + high;
            if (m_last_page_closed_only) {
                // Open first polylines lying wholly in the tail, the last 20% of the length but at
                // most 100, are left out of the feed. For a drawing from 0 to 300 the tail starts
                // at 240, and an open line from 250 to 290 pulls c back to 250.
                double t = std::min(100.0, 0.2 * (m_ext_max_x - m_ext_min_x));
                double c = m_ext_max_x;
                for (const auto& pp : m_pieces) {
                    if (pp->count() == 0) continue;
                    Cpline& first = pp->at(0);
                    if (first.count() == 0 || first.is_closed(0)) continue;
                    double cut = m_ext_max_x - t;
                    if (first.points.front().x > cut && first.points.back().x > cut) c = std::min(c, first.min_x);
                }
                pos = m_last_feed_extra + c;
            }
        } else {
            pos = d;
        }
        // A step slightly over the bed is cut back to it: on a bed of 1000, 1200 becomes 1000 and
        // 1600 stays.
        if (pos > len && pos < (3 * m_work_x) / 2 && !m_last_page && !m_one_page_send) pos = len;
    }
    // A page that is not the last must advance, or the run would repeat it; the last may have a
    // step of 0 but not a negative one.
    if ((pos < 0.1 && !m_last_page) || pos < 0) return page_failure(*this, "page pos error", "分页错误");
    m_page_step = pos;
    // The split's table overrides the computed step, but m_last_page stays as found above; the
    // range test guards the index.
    if (m_adjust_last_page && m_split_done && m_now_page >= 0 && m_now_page < kMaxPages)
        m_page_step = m_page_pos[m_now_page];
    return 0;
}
