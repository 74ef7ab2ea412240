// Overcut removal on one piece's outline and on single polylines: the knife's run-on past a
// pen-up corner is made to fall into a part already cut. The drawing-wide overshoot test is
// Cengine::overshoot_hits (src/operations/drawing_queries.cpp).
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

// A closed path starting at a turn of more than 10 degrees starts at a corner.
constexpr double kStartCornerTurn = 0.17453292519943334;
// The walk over short segments before a corner moves at most this many segments; splitting at
// the marks of the consider-other mode reaches further, up to the next marked vertex.
constexpr int kMaxMoved = 4;
constexpr int kMaxMovedMarked = 7;

struct Overcut {
    double len;         // |overcut distance|
    double up;          // radians: a turn of at least this is a pen-up corner
    int pen;            // pen of the split-off pieces
    int max_moved;      // segments a walk moves at most
    bool stop_at_mark;  // a vertex carrying a mark ends a walk like a corner
};

double seg_len(const Cpline& p, int k) {
    const Cpt& a = p.points[k - 1];
    const Cpt& b = p.points[k];
    return dist(a.x, a.y, b.x, b.y);
}

// A split-off piece takes only the selected flag of the path it comes from.
Cpline split_off(const Cpline& from, int pen) {
    Cpline r;
    r.selected = from.selected;
    r.sp = pen;
    r.points.reserve(kMaxMovedMarked + 2);  // a walk's points at most: no regrowth
    return r;
}

void add_xy(Cpline& r, const Cpt& p) { r.add_point(p.x, p.y); }

// Walks back from f's end over segments shorter than what is left of the overcut, moving each
// whole segment into the reverse piece r and shortening the last partial one. turn(j) is the
// turn of f's vertex j in the path before the split; a corner there ends the walk.
template <class Turn>
void walk_back(Cpline& f, Cpline& r, double acc, Turn turn, const Overcut& o) {
    for (int moved = 1; moved < o.max_moved; ++moved) {
        int j = f.count() - 1;
        if (!(turn(j) < o.up)) return;
        if (o.stop_at_mark && f.points[j].flag != 0) return;
        double l = j >= 1 ? seg_len(f, j) : 0;
        if (acc + l > o.len) {
            f.extend(0, acc - o.len, 0, 0);
            add_xy(r, f.points.back());
            return;
        }
        if (f.count() < 3) {
            f.set_sp(2);  // the whole rest is shorter than the overcut
            return;
        }
        acc += l;
        f.remove_points(j, 1);
        add_xy(r, f.points.back());
    }
}

// |turn| of vertices last, last-1, ... of s as they are now, for the walk to read after s
// has been cut; vertices out of the walk's reach get no entry.
std::vector<double> turns_before(Cpline& s, int last, int max_moved) {
    std::vector<double> t;
    for (int j = last; j >= 0 && j > last - max_moved - 1; --j) t.push_back(std::fabs(s.vertex_angle(j)));
    return t;
}

// The pen-up split at corner i of s: s keeps the path from the corner on; the path before it
// goes in at index 1 ending |d| before the corner, then the reverse piece (corner back to
// there) at index 1 before it, so the knife overshoots into what it has just cut.
void pen_up_split(Cpiece& pc, Cpline& s, int i, const Overcut& o) {
    std::vector<double> t = turns_before(s, i - 1, o.max_moved);
    auto turn = [&](int j) { return i - 1 - j < static_cast<int>(t.size()) ? t[i - 1 - j] : 0.0; };
    const Cpt corner = s.points[i];
    const double l = seg_len(s, i);
    Cpline f(s);
    s.truncate_to(i - 1);
    Cpline r = split_off(s, o.pen);
    add_xy(r, corner);
    if (l > o.len) {
        f.truncate_from(i + 1);
        f.extend(0, -o.len, 0, 0);
        add_xy(r, f.points.back());
    } else {
        f.truncate_from(i);
        add_xy(r, f.points.back());
        walk_back(f, r, l, turn, o);
    }
    if (o.stop_at_mark) f.clear_point_flags();
    // A single point left before the corner holds no cut: the knife would only plunge there.
    if (f.count() >= 2) pc.insert_pline(1, f);
    if (r.count() > 0) pc.insert_pline(1, r);
}

// The pen-down split at the start of s: the first |d| is split off as a forward piece at
// index 1. True when the walk over short segments stopped at a corner.
bool pen_down_split(Cpiece& pc, Cpline& s, const Overcut& o) {
    if (s.count() < 2) return false;
    const double l = seg_len(s, 1);
    Cpline r = split_off(s, o.pen);
    bool corner = false;
    if (l > o.len) {
        add_xy(r, s.points[0]);
        s.extend(1, -o.len, 0, 0);
        add_xy(r, s.points[0]);
    } else if (s.count() < 3) {
        s.set_sp(2);
    } else {
        add_xy(r, s.points[0]);
        add_xy(r, s.points[1]);
        auto stops = [&] { return std::fabs(s.vertex_angle(1)) > o.up || (o.stop_at_mark && s.points[1].flag != 0); };
        corner = stops();
        s.remove_points(0, 1);
        double acc = l;
        for (int moved = 1; !corner && moved < o.max_moved; ++moved) {
            double next = seg_len(s, 1);
            if (acc + next > o.len) {
                s.extend(1, acc - o.len, 0, 0);
                add_xy(r, s.points[0]);
                break;
            }
            if (s.count() < 3) {
                s.set_sp(2);
                break;
            }
            acc += next;
            corner = stops();
            s.remove_points(0, 1);
            add_xy(r, s.points[0]);
        }
    }
    if (r.count() > 0) pc.insert_pline(1, r);
    return corner;
}

// The pen-up at the end of s: its last |d| is split off reversed and cut last (index 0).
void end_split(Cpiece& pc, Cpline& s, const Overcut& o) {
    const int n = s.count();
    if (n < 2) return;
    const double l = seg_len(s, n - 1);
    Cpline r = split_off(s, o.pen);
    if (l > o.len) {
        add_xy(r, s.points.back());
        s.extend(0, -o.len, 0, 0);
        add_xy(r, s.points.back());
    } else if (n == 2) {
        s.set_sp(2);
    } else {
        std::vector<double> t = turns_before(s, n - 2, o.max_moved);
        auto turn = [&](int j) { return n - 2 - j < static_cast<int>(t.size()) ? t[n - 2 - j] : 0.0; };
        add_xy(r, s.points.back());
        s.remove_points(n - 1, 1);
        add_xy(r, s.points.back());
        walk_back(s, r, l, turn, o);
    }
    if (r.count() > 0) {
        pc.outer_first = 0;
        pc.insert_pline(0, r);
    }
}

}  // namespace

int Cpiece::no_overcut(int type, int only_selected, int uncut) {
    Cengine& e = theEngine;
    if (e.m_overcut_dist > 0.1) e.m_overcut_dist = -e.m_overcut_dist;
    if (plines.empty()) return 0;
    Cpline& s = *plines[0];  // stays polyline 0: every new piece goes in behind it
    if ((only_selected && !s.selected) || s.sp < 3) return 0;
    if (!s.all_finite()) return 0;  // a coordinate that is no number: left as it was
    const Overcut o{std::fabs(e.m_overcut_dist), e.m_up_angle * kPi / 180, uncut ? 0 : 2, kMaxMoved, false};
    // Lengths are measured along what the knife cuts, so arcs become their points first.
    s.smash_arcs(0);
    auto is_corner = [&](int i) { return std::fabs(s.vertex_angle(i)) >= o.up; };
    if (type == 0) {
        for (int i = 1; i < s.count() - 1;) {
            if (is_corner(i)) {
                pen_up_split(*this, s, i, o);
                i = 1;
            } else {
                ++i;
            }
        }
    } else {
        for (int i = 0; i < s.count() - 1;) {
            if (i == 0) {
                i = pen_down_split(*this, s, o) ? 0 : 1;
            } else if (is_corner(i)) {
                pen_up_split(*this, s, i, o);
                i = 0;
            } else {
                ++i;
            }
        }
    }
    end_split(*this, s, o);
    if (outer_first && !s.is_closed(0)) outer_first = 0;
    return 0;
}

int Cpiece::split_at_overcut_marks(int uncut) {
    Cengine& e = theEngine;
    if (plines.empty() || !plines[0]->all_finite()) return 0;
    bool marked = false;
    for (const Cpt& p : plines[0]->points) marked = marked || p.flag != 0;
    if (!marked) return 0;
    const Overcut o{std::fabs(e.m_overcut_dist), e.m_up_angle * kPi / 180, uncut ? 0 : 2, kMaxMovedMarked, true};
    plines[0]->smash_arcs(0);
    // Polyline 0 is taken anew after every split: an end split puts its unmarked reverse
    // piece in front, which ends the walk.
    for (int j = 0; j < plines[0]->count();) {
        Cpline& s = *plines[0];
        const int n = s.count();
        int& f = s.points[j].flag;
        if (j == 0) f = f == 11 ? 10 : f == 1 ? 0 : f;          // no pen-up at the start
        if (j == n - 1) f = f == 11 ? 1 : f == 10 ? 0 : f;      // no pen-down at the end
        if (f == 1 || f == 11) {
            f = f == 11 ? 10 : 0;
            if (j == n - 1) end_split(*this, s, o);
            else pen_up_split(*this, s, j, o);
        } else if (f == 10 && j > 0) {
            Cpline part(s);
            part.truncate_from(j + 1);
            part.clear_point_flags();
            s.truncate_to(j - 1);
            insert_pline(1, part);
        } else if (f == 10) {
            f = 0;
            pen_down_split(*this, s, o);
        } else {
            ++j;
            continue;
        }
        outer_first = 0;
        j = 0;
    }
    return 0;
}

int Cpline::straighten(double x) {
    if (count() < 3) return -100;
    if (sp < 2) return -1;
    if (!all_finite()) return 1;
    Cengine& e = theEngine;
    smash_arcs(0);
    delete_near(e.m_near_dist);
    double lim = e.m_straight_limit_angle;
    if (e.m_up_angle < 25 && lim > e.m_up_angle * 4 / 5) lim = e.m_up_angle * 4 / 5;
    lim = lim * kPi / 180;
    const double up = e.m_up_angle * kPi / 180;
    const bool other = e.m_consider_other != 0;
    auto seg = [&](int k) { return seg_len(*this, k); };
    auto gentle = [&](int i) { return std::fabs(vertex_angle(i)) <= lim; };
    // The knife's run-on at vertex i: on along the segment that arrives there (pen-up) or
    // back along the one that leaves it (pen-down). A zero-length segment points nowhere.
    auto overshoot = [&](int i, int from) {
        const Cpt& a = points[from];
        const Cpt& b = points[i];
        double len = dist(a.x, a.y, b.x, b.y);
        if (len < kNoDirection) return 0;
        return e.overshoot_hits(b.x, b.y, (b.x - a.x) / len, (b.y - a.y) / len, x);
    };
    // 1 the pen-up run-on hits another line, 10 the pen-down one, 11 both.
    auto hits = [&](int up_at, int up_from, int down_at, int down_from) {
        return (overshoot(up_at, up_from) ? 1 : 0) + (overshoot(down_at, down_from) ? 10 : 0);
    };

    if (count() >= 3 && std::fabs(vertex_angle(0)) > kStartCornerTurn) {
        int n = count();
        int f = other ? hits(n - 1, n - 2, 0, 1) : 0;
        if (!other || f >= 10)
            while (count() >= 3 && seg(1) < x && gentle(1)) remove_points(1, 1);
        if (!other || f == 1 || f == 11)
            while (count() >= 3 && seg(count() - 1) < x && gentle(count() - 2)) remove_points(count() - 2, 1);
    }
    for (int i = 1; i < count() - 1; ++i) {
        if (!(std::fabs(vertex_angle(i)) > up)) continue;
        int f = other ? hits(i, i - 1, i, i + 1) : 0;
        if (!other || f >= 10)
            while (count() >= 3 && i + 1 < count() - 1 && seg(i + 1) < x && gentle(i + 1)) remove_points(i + 1, 1);
        if ((!other || f == 1 || f == 11) && seg(i) < x) {
            for (int h = i - 1; count() > 2 && h > 0 && gentle(h); --h) {
                remove_points(h, 1);
                --i;
                if (!(i >= 1 && seg(i) < x)) break;
            }
        }
    }
    return 0;
}

int Cpiece::straighten_plines(double x) {
    for (int k = count() - 1; k >= 0; --k) at(k).straighten(x);
    return 0;
}
