// Smoothing, fitting and point steps over the drawing, and the small rewrites some trades
// want: dashes, circles in place of cross marks or short lines, identical circles to the mark
// pen, round holes filling outlines, circles through paths, short details shrunk or enlarged.
// The polyline steps are in geometry/smooth*.cpp; arc flattening is in arcs.cpp.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

namespace {

// Lengths within this of each other count as equal when a dash or a gap is cut.
constexpr double kDashSlack = 0.03;
// A dash shorter than this would take a near-empty bite per step: refused.
constexpr double kMinDash = 0.03;
// No fill makes more holes than this: beyond it the spacing is surely a typing error.
constexpr double kMaxHoles = 1e6;
// At most this many mean smoothing passes run.
constexpr int kMaxPasses = 5;
// Identical circles: size and length within these shares of the reference.
constexpr double kSameLow = 0.92, kSameHigh = 1.08;
// A selected reference larger than this on average is no mark.
constexpr double kMaxReference = 50;
// Cross arms: within 4 degrees of square.
constexpr double kCrossSquareTol = 0.06981317007977333;
// Enlarged details: a union box wider or taller than this many limits is no detail.
constexpr double kZoomBoxLimits = 5;
// A detail box more than this much longer one way gets no shift that way.
constexpr double kZoomFlat = 1.8;

// Removes whole leading segments while their summed length stays within len, then shortens
// the start by the rest, so the polyline starts exactly len further along.
void cut_start(Cpline& pl, double len) {
    double sum = 0;
    int k = 0;
    while (k + 2 < pl.count() && sum + pl.seg_length(k) <= len) sum += pl.seg_length(k++);
    if (k > 0) pl.remove_points(0, k);
    if (len - sum > 1e-9) pl.extend(1, -(len - sum), 0, 0);
}

// The first len of pl as a new polyline of its pen, cut off the source.
Cpline take_dash(Cpline& pl, double len) {
    Cpline d;
    d.sp = pl.sp;
    d.add_point(pl.points[0].x, pl.points[0].y);
    double sum = 0;
    int k = 1;
    for (; k < pl.count() && sum < len - 1e-7; ++k) {
        sum += pl.seg_length(k - 1);
        d.add_point(pl.points[k].x, pl.points[k].y);
    }
    d.extend(0, len - d.length(), 0, 0);
    cut_start(pl, len);
    return d;
}

Cpt box_centre(Cpline& pl) {
    pl.calc_box(0);
    return Cpt((pl.min_x + pl.max_x) / 2, (pl.min_y + pl.max_y) / 2);
}

Cpline circle(double cx, double cy, double r, int pen, int sides) {
    Cpline c;
    c.sp = pen;
    c.make_ellipse_in_box(cx - r, cy - r, cx + r, cy + r, sides);
    return c;
}

bool within(double v, double ref) { return v >= kSameLow * ref && v <= kSameHigh * ref; }

// The fill grid of one offset piece: rows of points, odd rows one longer and run back.
struct HoleGrid {
    double x0 = 0, y0 = 0, mx = 0, my = 0, step_x = 0, row = 0;
    double nx = 0, ny = 0;
    double holes() const { return (ny + 1) * (nx + 2); }
};

}  // namespace

int Cengine::smooth(int mode, int only_selected) {
    for_each_piece(*this, true, [&](Cpiece& p) { p.smooth_plines(mode, only_selected); });
    return 0;
}

int Cengine::form_arc(int only_selected, double tol) {
    for_each_piece(*this, false, [&](Cpiece& p) { p.form_arc(only_selected, tol); });
    return 0;
}

int Cengine::form_long_line(int only_selected, double tol) {
    for_each_piece(*this, false, [&](Cpiece& p) { p.form_long_line(only_selected, tol); });
    return 0;
}

int Cengine::insert_mid_points(double x, int type) {
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->insert_mid_points(x, type);
    return 0;
}

int Cengine::insert_curve_points(int mode, double step, double total) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i)
        for (auto& pl : m_pieces[i]->plines)
            if (pl->sp > 1) pl->insert_curve_points(mode, step, total);
    return 0;
}

int Cengine::make_dash(int order) {
    const double gap = m_dash_gap, line = m_dash_line;
    // Each step advances by the dash and the gap: a dash of nothing or a negative gap as long
    // as the dash would never end.
    if (!(line > kMinDash) || !(gap >= 0) || !std::isfinite(line) || !std::isfinite(gap)) return 1;
    for (int i = 0; i < piece_count(); ++i) {
        Cpiece& p = *m_pieces[i];
        for (int j = 0; j < p.count(); ++j) {
            Cpline& pl = p.at(j);
            if (pl.selected != 1 || pl.count() < 2 || !pl.all_finite()) continue;
            pl.smash_arcs(0);
            bool gone = false;
            for (;;) {
                const double before = pl.length();
                if (order == 0) {
                    if (pl.length() <= gap + kDashSlack) {
                        gone = true;
                        break;
                    }
                    cut_start(pl, gap);
                    if (pl.length() <= line + kDashSlack) break;  // the rest is the last dash
                    Cpline d = take_dash(pl, line);
                    p.insert_pline(j + 1, d);
                } else {
                    if (pl.length() <= line + kDashSlack) break;
                    Cpline d = take_dash(pl, line);
                    p.insert_pline(j + 1, d);
                    if (pl.length() <= gap + kDashSlack) {
                        gone = true;
                        break;
                    }
                    cut_start(pl, gap);
                }
                if (!(pl.length() < before)) break;  // a step that cut nothing would repeat forever
            }
            if (gone) {
                drop_head_lists();
                p.remove_pline(j--);
            }
        }
    }
    delete_empty_pieces();
    clear_selection();
    return 0;
}

int Cengine::cross_to_circle(int keep_size, int pen) {
    double s = m_mark_size;
    if (!keep_size) {
        for (auto& p : m_pieces)
            for (auto& pl : p->plines)
                if (pl->selected && pl->count() >= 2) {
                    s = std::round(pl->seg_length(0) * 100) / 100;
                    m_mark_size = s;
                    break;
                }
    }
    int made = 0;
    const int pieces = piece_count();
    for (int i = 0; i < pieces; ++i)
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& a = m_pieces[i]->at(j);
            auto arm = [&](Cpline& pl) {
                return pl.count() == 2 && pl.sp != 0 && pl.all_finite() && std::fabs(pl.length() - s) <= s / 5;
            };
            if (!arm(a)) continue;
            const double ax = (a.points[0].x + a.points[1].x) / 2, ay = (a.points[0].y + a.points[1].y) / 2;
            for (int k = 0; k < pieces && a.sp != 0; ++k)
                for (int l = 0; l < m_pieces[k]->count(); ++l) {
                    Cpline& b = m_pieces[k]->at(l);
                    if ((k == i && l == j) || b.sp != a.sp || !arm(b)) continue;
                    const double bx = (b.points[0].x + b.points[1].x) / 2, by = (b.points[0].y + b.points[1].y) / 2;
                    if (std::fabs(bx - ax) > s / 10 || std::fabs(by - ay) > s / 10) continue;
                    double t = vec_angle_between(a.points[1].x - a.points[0].x, a.points[1].y - a.points[0].y,
                                                 b.points[1].x - b.points[0].x, b.points[1].y - b.points[0].y);
                    if (is_no_angle(t) || std::fabs(t - kHalfPi) > kCrossSquareTol) continue;
                    a.set_sp(0);
                    b.set_sp(0);
                    Cpline c = circle(ax, ay, s / 2, pen, 0);
                    if (keep_size && m_pieces[i]->count() > 1)
                        m_pieces[i]->add_pline(c, 0);
                    else
                        add_pline(c);
                    ++made;
                    break;
                }
        }
    return made;
}

int Cengine::circles_to_sp7(int use_setting) {
    break_at_pen_up(0);
    update_extents(1);
    double w = 0, h = 0, len = 0;
    if (use_setting) {
        w = h = m_mark_size;
        len = kPi * m_mark_size;
    } else {
        bool found = false;
        for (auto& p : m_pieces) {
            if (p->plines.empty() || p->at(0).selected != 1) continue;
            Cpline& pl = p->at(0);
            pl.calc_box(0);
            w = pl.max_x - pl.min_x, h = pl.max_y - pl.min_y, len = pl.length();
            found = true;
        }
        // Nothing selected gives no reference: the mark size keeps its value.
        if (!found) return 0;
        if ((w + h) / 2 > kMaxReference) {
            message(" too large", "选中的图形太大");
            return 1;
        }
        m_mark_size = std::round((w + h) / 2);
    }
    clear_selection();
    for (auto& p : m_pieces) {
        if (p->plines.empty()) continue;
        Cpline& pl = p->at(0);
        if (pl.sp <= 0 || !pl.all_finite()) continue;
        pl.calc_box(0);
        if (!within(pl.length(), len) || !within(pl.max_x - pl.min_x, w) || !within(pl.max_y - pl.min_y, h)) continue;
        pl.set_sp(7);
        pl.set_selected(1);
    }
    return 0;
}

int Cengine::fill_holes(double step_x, double step_y, double radius, double interlace, double margin, int sides) {
    if (!(step_x > 0) || !(step_y > 0) || !std::isfinite(step_x) || !std::isfinite(step_y)) return 1;
    const double row = interlace == 1 ? step_y / 2 : step_y;
    struct Job {
        std::unique_ptr<Cpiece> area;
        HoleGrid g;
    };
    std::vector<Job> jobs;
    // The helper pieces are not the drawing: making and dropping them opens no edit.
    auto drop_jobs = [&] {
        ++m_no_edits;
        jobs.clear();
        --m_no_edits;
    };
    double total = 0;
    ++m_no_edits;
    for (auto& p : m_pieces) {
        if (p->plines.empty() || !p->all_plines_selected()) continue;
        Cpiece src;
        for (auto& pl : p->plines)
            if (pl->sp != 0 && pl->all_finite() && pl->is_closed(1)) src.add_pline(*pl, 0);
        if (src.plines.empty()) continue;
        auto area = std::make_unique<Cpiece>();
        area->offset_closed(src, -(radius + margin), 0, 0, 0, 0);
        if (area->plines.empty()) continue;
        HoleGrid g;
        double x1 = 0, y1 = 0;
        area->get_box(g.x0, g.y0, x1, y1);
        g.step_x = step_x, g.row = row;
        g.nx = std::floor((x1 - g.x0) / step_x);
        g.ny = std::floor((y1 - g.y0) / row);
        g.mx = (x1 - g.x0 - g.nx * step_x) / 2;
        g.my = (y1 - g.y0 - g.ny * row) / 2;
        total += g.holes();
        jobs.push_back({std::move(area), g});
        if (!(total <= kMaxHoles)) break;
    }
    --m_no_edits;
    if (!(total <= kMaxHoles)) {  // checked before any hole is added
        drop_jobs();
        return 1;
    }
    for (Job& job : jobs) {
        const HoleGrid& g = job.g;
        for (int e = 0; e <= static_cast<int>(g.ny); ++e) {
            const double y = g.y0 + g.my + e * g.row;
            const bool odd = e % 2 == 1;
            const int n = static_cast<int>(g.nx) + (odd ? 1 : 0);
            for (int k = 0; k <= n; ++k) {
                const int j = odd ? n - k : k;
                double x = g.x0 + g.mx + j * g.step_x;
                if (odd && interlace == 1) x -= g.step_x / 2;
                if (!job.area->contains_point(x, y)) continue;
                set_paging_mode(0);
                Cpline c = circle(x, y, radius, 2, sides);
                add_pline(c);
            }
        }
    }
    drop_jobs();
    return 0;
}

int Cengine::similar_to_circle(int only_selected) {
    const int pieces = piece_count();
    for (int i = 0; i < pieces; ++i)
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& pl = m_pieces[i]->at(j);
            if ((only_selected && !pl.selected) || !pl.all_finite()) continue;
            const int n = pl.count();
            int a = 0, b = 0, c = 0;
            if (pl.is_closed(1) && n > 3)
                b = n / 3, c = 2 * n / 3;
            else if (!pl.is_closed(1) && n > 2)
                b = n / 2, c = n - 1;
            else
                continue;
            double r = 0, cx = 0, cy = 0;
            const Cpt &p = pl.points[a], &q = pl.points[b], &t = pl.points[c];
            if (circle_3pt(p.x, p.y, q.x, q.y, t.x, t.y, r, cx, cy) != 0) continue;
            m_has_arcs = 1;
            set_paging_mode(0);
            Cpline k = circle(cx, cy, r, 5, 0);
            add_pline(k);
        }
    return 0;
}

int Cengine::short_lines_to_circles(double radius, double max_len) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i)
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& pl = m_pieces[i]->at(j);
            if (pl.sp == 0 || !pl.all_finite() || !(pl.length() < max_len)) continue;
            const Cpt m = box_centre(pl);
            pl.set_sp(0);
            Cpline c = circle(m.x, m.y, radius, 2, 0);
            add_pline(c);
        }
    return 0;
}

int Cengine::shrink_short_closed(double limit, double len) {
    m_refine_select = 0;
    select_short(2, limit);
    m_refine_select = 1;
    select_closed(0);
    return shrink_to_center(len);
}

int Cengine::zoom_short_lines(double limit, double rate, double shift) {
    set_paging_mode(0);
    make_piece();
    update_extents(1);
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (p.plines.empty() || !p.at(0).all_finite()) continue;  // no outline to anchor on
        std::vector<Cpline*> shorts;
        double ex0 = kBoxStart, ey0 = kBoxStart, ex1 = -kBoxStart, ey1 = -kBoxStart;
        for (auto& pl : p.plines) {
            if (!pl->all_finite() || !(pl->span(0) < limit)) continue;
            shorts.push_back(pl.get());
            ex0 = std::fmin(ex0, pl->min_x), ey0 = std::fmin(ey0, pl->min_y);
            ex1 = std::fmax(ex1, pl->max_x), ey1 = std::fmax(ey1, pl->max_y);
        }
        const double w = ex1 - ex0, h = ey1 - ey0;
        if (shorts.empty() || w > kZoomBoxLimits * limit || h > kZoomBoxLimits * limit) continue;
        Cpline& outline = p.at(0);
        auto inside = [&](double x, double y) {
            double d = outline.distance_to(x, y, 0);
            return outline.point_in_polygon(x, y) != 0 ? d : -d;
        };
        // Left corners first: the right ones win only when strictly smaller.
        double ax = ex0, ay = ey0, best = inside(ex0, ey0);
        const double corners[3][2] = {{ex0, ey1}, {ex1, ey1}, {ex1, ey0}};
        for (const auto& c : corners) {
            double v = inside(c[0], c[1]);
            if (v < best) best = v, ax = c[0], ay = c[1];
        }
        double dx = ax == ex0 ? shift : -shift;
        double dy = ay == ey0 ? shift : -shift;
        if (w > kZoomFlat * h) dx = 0;
        if (h > kZoomFlat * w) dy = 0;
        for (Cpline* pl : shorts) {
            pl->scale(rate, rate, 0, ax, ay);
            pl->move(dx, dy);
        }
    }
    return 0;
}

int Cengine::smoothing_operation(int code) {
    switch (code) {
    case 1019:
        for (int k = 0; k < kMaxPasses && (k == 0 || m_smooth_passes > k); ++k) smooth(0, 0);
        if (m_smooth_del_mid) del_mid_points(m_min_smooth_error * 0.5);
        return 0;
    case 1020:
        return smooth(100, 0);
    case 1096:
        form_arc(0, m_smooth_error);
        smash_arcs(0);
        return 0;
    case 1095:
        return form_long_line(0, m_smooth_error);
    case 1044:
        return insert_mid_points(m_mid_point_gap, 0);
    case 1054:
        cross_to_circle(0, m_cross_pen);
        return 0;
    case 1053:
        circles_to_sp7(1);
        return 0;
    case 1045:
        return shrink_short_closed(m_short_size, 0);
    case 1048:
        return zoom_short_lines(m_short_size, 2.5, 10.0);
    default:
        return 1;
    }
}
