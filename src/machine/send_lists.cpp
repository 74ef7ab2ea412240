// Head send lists (Cengine methods of this family): collecting one head's polylines by pen
// filter and send order, building the lists of every page of a paged job, dividing a page
// between two beams or four heads by selection, and the drawn beam split line. The page
// window itself is src/engine/pages.cpp; the transfers that send these lists are elsewhere.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/page_table.h"
#include "engine/pages.h"
#include "geometry/path_group.h"

namespace {

constexpr double kOrderTie = 5;  // send order 5: keys this close keep the order they were met in
constexpr double kNoLine = 8000000;  // no polyline found yet

// Each head owns two neighbouring lists: its page list at 1, 3, 5 or 7 and its total list one
// below, at 0, 2, 4 or 6. A head number outside 2 to 4 counts as head 1.
size_t page_list(int head) { return static_cast<size_t>(2 * (head >= 2 && head <= 4 ? head : 1) - 1); }
size_t total_list(int head) { return page_list(head) - 1; }

bool finite_points(const Cpline& pl) {
    for (const Cpt& p : pl.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.bulge)) return false;
    return true;
}

// Auxiliary pieces come from another program's output: they go out only when they would pass
// the drawing's own work-area test, so a broken file cannot drive a head off its table.
bool aux_fits(const Cengine& e, Cpiece& p) {
    // The last page is allowed 1 more along the axis the pages follow; the other axis has
    // m_cross_slack instead.
    double t = e.m_last_page ? 1 : 0;
    for (const auto& pl : p.plines)
        if (!finite_points(*pl)) return false;
    p.calc_box(1);
    if (p.min_x < -0.01 || p.min_y < -0.01) return false;
    if (e.m_page_along_y) return p.max_y <= e.m_work_y + t && p.max_x <= e.m_work_x + e.m_cross_slack;
    return p.max_x <= e.m_work_x + t && p.max_y <= e.m_work_y + e.m_cross_slack;
}

}  // namespace

// Rebuilds the head's page list in place. The entries are plain pointers to polylines that the
// pieces own, so the list must be built again after a piece or polyline is removed.
int Cengine::collect_send_list(int only_selected, int head) {
    int order = m_inner_number_mode;
    if (order == 5 && m_beams != 2 && m_beams != 3) order = m_inner_number_mode = 0;
    update_extents(1);
    std::vector<Cpline*>& list = m_head_lists[page_list(head)];
    list.clear();
    if (m_pen_filter == 3 || m_pen_filter == 4) {
        for (auto& p : m_aux_pieces) {
            if (!aux_fits(*this, *p)) continue;
            for (int k = p->count() - 1; k >= 0; --k)
                if (p->at(k).count() > 0) list.push_back(&p->at(k));
        }
        if (m_pen_filter == 4) return 0;
    }
    if (order < 0 || order > 5) {
        m_inner_number_mode = 0;
        return 0;
    }
    bool positive = order == 0 || order == 2 || order == 5;
    auto eligible = [&](const Cpline& pl) {
        if (pl.sp == 0 || pl.sp == m_no_send_sp || pl.count() == 0) return false;
        // Filters 1 and 3 leave out pen 1, filter 2 keeps nothing else, and other values pass both
        // tests.
        if ((m_pen_filter == 1 || m_pen_filter == 3) && pl.sp == 1) return false;
        if (m_pen_filter == 2 && pl.sp != 1) return false;
        if (only_selected && pl.selected != 1) return false;
        return !positive || pl.sp > 0;
    };
    std::vector<Cpiece*> pieces;
    pieces.reserve(m_pieces.size());
    for (int i = 0; i < piece_count(); ++i) {
        // Orders 0, 2 and 5 take the page window alone when paging is on; orders 1, 3 and 4 ask
        // for the work area as well.
        bool in = positive ? (m_paging_on ? piece_in_page(i) : piece_in_work_area(i))
                           : piece_in_work_area(i) && (!m_paging_on || piece_in_page(i));
        if (in) pieces.push_back(m_pieces[i].get());
    }
    auto last_first = [&](int pen) {
        for (Cpiece* p : pieces)
            for (int k = p->count() - 1; k >= 0; --k) {
                Cpline& pl = p->at(k);
                if (eligible(pl) && (pen < 0 || pl.sp == pen)) list.push_back(&pl);
            }
    };
    switch (order) {
    case 0:
        last_first(-1);
        break;
    case 1:
        // Each pen gets its own pass over the pieces, so the pen 1 polylines of all pieces come
        // before the first of pen 2, and pens above 11 are not sent in this order.
        for (int pen = 1; pen <= 11; ++pen) last_first(pen);
        break;
    case 2:
        for (Cpiece* p : pieces)
            for (auto& pl : p->plines)
                if (eligible(*pl)) list.push_back(pl.get());
        break;
    case 3:
        for (int pen = 11; pen >= 1; --pen) last_first(pen);
        break;
    case 4:
        for (int k = 0; k < 19; ++k)
            if (m_sp_order[k] != 0) last_first(m_sp_order[k]);
        break;
    default: {  // 5: by position along X, head 1 by its far end, the others by their near end
        bool by_max = page_list(head) == 1;
        auto key = [by_max](const Cpline* pl) { return by_max ? pl->max_x : pl->min_x; };
        for (Cpiece* p : pieces)
            for (int k = p->count() - 1; k >= 0; --k) {
                Cpline* pl = &p->at(k);
                if (!eligible(*pl)) continue;
                double own = key(pl);
                // The new polyline goes in front of the first one whose key is more than 5 larger.
                // With keys 100 and 110 in the list, 104 lands between them, while 106 goes to the
                // end because 110 is not above 111.
                auto at = std::find_if(list.begin(), list.end(),
                                       [&](const Cpline* o) { return key(o) > own + kOrderTie; });
                list.insert(at, pl);
            }
        break;
    }
    }
    return 0;
}

int Cengine::build_send_lists(int only_selected, int head) {
    free_head_lists(head >= 2 && head <= 4 ? head : 1);
    std::vector<Cpline*>& total = m_head_lists[total_list(head)];
    const std::vector<Cpline*>& page = m_head_lists[page_list(head)];
    // The whole job is built page by page only for a single beam; with more beams, a one-page send
    // or mark mode, the page already set up is collected once below.
    if (m_beams <= 1 && m_paging_on && !m_one_page_send && !m_mark_mode) {
        m_now_page = -1;
        int rc = first_page();
        for (bool first = true; rc == 0; first = false) {
            // The page list is replaced on each pass while the total list grows, so at the end the
            // total holds the job in page order and the page list holds just the last page.
            collect_send_list(only_selected, head);
            total.insert(total.end(), page.begin(), page.end());
            record_page_entry(head);
            if (first) m_first_page = 0;
            // Reaching the last page is the one successful way out of the loop; a nonzero code
            // from first_page or next_page drops to the error path.
            if (m_last_page) return 0;
            rc = next_page();
        }
        message("page error", "分页错误");
        free_head_lists(0);
        return 1;
    }
    if (m_paging_on && m_page_step < 0.1) {
        message("pagepos error", "分页错误");
        return 1;
    }
    collect_send_list(only_selected, head);
    total.insert(total.end(), page.begin(), page.end());
    return 0;
}

namespace {

// Selects the polylines of a whole page for one head (the page already set up, or the work
// area when paging is off).
void take_page(Cengine& e) {
    e.clear_selection();
    for (int i = 0; i < e.piece_count(); ++i)
        if (e.m_paging_on ? e.piece_in_page(i) : e.piece_in_work_area(i)) e.m_pieces[i]->select(1);
}

}  // namespace

// Selects the share of one head after clearing what was selected before, so that share has to be
// collected with only_selected before the next head is asked. It gives -100 when there is nothing
// to divide or the heads cannot fit, and 1 when another head takes the whole page.
int Cengine::assign_beam(int head) {
    int h = head < 1 ? 1 : head;
    clear_selection();
    update_extents(1);
    if (m_pieces.empty()) return -100;
    if (m_work_x > 2400 && m_head_distance < 400) m_head_distance = 400;
    if (2 * m_head_distance > m_work_x) return -100;
    auto eligible = [&](int i) { return m_paging_on ? piece_in_page(i) : piece_in_work_area(i); };
    // d and e become the largest and smallest x of the eligible pieces, c and b the same for y;
    // the split positions are measured from these edges, not from the table.
    double d = -kBoxStart, e = kBoxStart, c = -kBoxStart, b = kBoxStart;
    for (int i = 0; i < piece_count(); ++i) {
        if (!eligible(i)) continue;
        const Cpiece& p = *m_pieces[i];
        d = std::max(d, p.max_x), e = std::min(e, p.min_x), c = std::max(c, p.max_y), b = std::min(b, p.min_y);
    }
    double len = m_work_x, hd = m_head_distance, vd = m_head_distance_y;
    auto whole_page_to = [&](int taker) {
        if (h != taker) return 1;
        take_page(*this);
        return 0;
    };
    auto percent = [](double v) { return std::clamp(v, 0.0, 100.0); };
    double px = percent(m_beam2_percent);
    if (m_beams == 4) {
        if (m_beam2_mode != 0) return 0;
        if (d < hd + 20 && c < vd + 20) return whole_page_to(1);
        if (e > len - hd - 20 && c < vd + 20) return whole_page_to(2);
        // A drawing too small to share goes whole to the side it lies nearer. With len 3000, hd
        // 300 and a drawing from x 200 to 900, 200 is below 2100, so head 1 takes it if the y test
        // passes too.
        if (hd * 2.5 > d - e && hd < 500 && vd * 2.5 > c - b) return whole_page_to(e < len - d ? 1 : 2);
        double py = percent(m_beam3_percent);
        double sx = std::max((100 - px) * d / 100 + px * e / 100, hd + e + 100);
        double sy = std::max((100 - py) * c / 100 + py * b / 100, vd + b + 100);
        bool high_x = h == 2 || h == 4, high_y = h == 3 || h == 4;
        for (int i = 0; i < piece_count(); ++i) {
            if (!eligible(i)) continue;
            bool ox = high_x ? beam_side_min_x(i, sx) : beam_side_max_x(i, sx);
            bool oy = high_y ? beam_side_min_y(i, sy) : beam_side_max_y(i, sy);
            if (ox && oy) m_pieces[i]->select(1);
        }
        return 0;
    }
    if (m_beams != 2 && m_beams != 3) return 0;
    bool beam2 = h == 2;
    // 0 percent puts the split at the far edge d and 100 at the near edge e, but it never comes
    // closer to e than hd + pad. With e 0, d 2000, hd 600 and pad 150, 50 percent gives 1000, and
    // 90 percent is raised from 200 to 750.
    auto split_at = [&](double pad) { return std::max((100 - px) * d / 100 + px * e / 100, hd + e + pad); };
    auto select_side = [&](double s) {
        for (int i = 0; i < piece_count(); ++i) {
            if (!eligible(i)) continue;
            Cpiece& p = *m_pieces[i];
            // Order 5 divides single polylines, so the polylines of one piece may go to different
            // beams; the piece flag is set only when all of them are selected.
            if (m_inner_number_mode == 5) {
                for (auto& pl : p.plines) {
                    pl->calc_box(0);
                    int side = beam2 ? beam_far_side(pl->min_x, pl->max_x, s, hd, len)
                                     : beam_near_side(pl->min_x, pl->max_x, s, hd, len);
                    if (side) pl->set_selected(1);
                }
                if (p.all_plines_selected()) p.selected = 1;
            } else if (beam2 ? beam_side_min_x(i, s) : beam_side_max_x(i, s)) {
                p.select(1);
            }
        }
    };
    switch (m_beam2_mode) {
    case 0:
        if (d < hd + 20) return whole_page_to(1);
        if (e > len - hd - 20) return whole_page_to(2);
        if ((hd * 2.2 > d - e && hd < 500) || (d - e < hd * 3 && m_few_send_near && hd < 450))
            return whole_page_to(e < len - d ? 1 : 2);
        select_side(split_at(150));
        return 0;
    case 1:
        // The drawing goes whole to the beam whose table edge is nearer, and a tie goes to beam 2.
        if ((m_ext_min_x < len - m_ext_max_x) == !beam2) select_all();
        return 0;
    case 2:
        m_refine_select = 0;
        for (int i = 0; i < piece_count(); ++i) {
            if (!eligible(i)) continue;
            Cpiece& p = *m_pieces[i];
            for (auto& pl : p.plines)
                if (beam2 ? pl->sp == 1 : (pl->sp != 0 && pl->sp != 1)) pl->set_selected(1);
            if (p.all_plines_selected()) p.selected = 1;
        }
        return 0;
    case 3:
        select_side(split_at(150));
        if (beam2) select_by_pen_in_page(1);
        else deselect_by_pen(1);
        return 0;
    case 4:
        m_refine_select = 0;
        if (beam2) {
            for (int i = 0; i < piece_count(); ++i)
                if (eligible(i)) m_pieces[i]->select(1);
        }
        return 0;
    default:
        m_beam2_mode = 0;
        return 0;
    }
}

// The split is the lowest y of the pen 0 polylines, kept only when it is at least 140 above the
// lowest y of the other counted pens and at least 100 below the table's end. On a table of 3000
// with b 50, an a of 200 passes, while 180 misses the limit of 190, resets both members to 0 and
// returns 1.
int Cengine::beam_split_position() {
    if (m_pieces.empty()) return -100;
    update_extents(1);
    m_beam_split = 0;
    double a = kNoLine, b = kNoLine;
    for (const auto& pp : m_pieces) {
        const Cpiece& p = *pp;
        if (p.min_x < 0 || p.min_y < 0 || p.max_x > m_work_x || p.max_y > m_work_y + m_cross_slack) continue;
        for (const auto& pl : p.plines) {
            if (pl->count() == 0) continue;
            if (pl->sp == 0) a = std::min(a, pl->min_y);
            else if (pl->sp != m_split_ignore_sp1 && pl->sp != m_split_ignore_sp2) b = std::min(b, pl->min_y);
        }
    }
    if (b >= kNoLine) {
        m_beam_split = m_split_base = 0;
        return 1;
    }
    m_split_base = b;
    if (a >= kNoLine) {
        m_beam_split = m_split_base = 0;
        return 0;
    }
    m_beam_split = a;
    if (a >= b + 140 && a <= m_work_y - 100) return 0;
    m_beam_split = m_split_base = 0;
    return 1;
}
