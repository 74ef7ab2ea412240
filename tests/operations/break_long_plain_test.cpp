// Breaking at page lines walks each polyline once, cutting its parts out of one list, and
// joins the pieces split off at the end; here it is compared with a plain transcription of the
// loops it replaced (a whole copy of the polyline at each crossing, the later part looked at
// again from its start, each split inserted into the piece list) on seeded drawings: zigzags
// across the lines, vertices on them, closed outlines, arcs, pieces of several polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "seeded_drawing.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/line_breaking.h"
#include "platform/text.h"

namespace {

int plain_break_at_x(Cpiece& pc, double x, int type, int only_index) {
    Cengine& e = theEngine;
    const double near = e.m_near_dist;
    const double g = std::max(near / 4, 0.03);
    const double page_end = e.page_end_x();
    const bool dual = e.m_beams == 2 || e.m_beams == 3;
    const double heads = 1.6 * e.m_head_distance;
    int breaks = 0;
    auto shorten_end = [&](Cpline& p, int mode) {
        const int i = mode == 1 ? 0 : p.count() - 1;
        const Cpt before = p.point_at(i);
        p.extend(mode, -g, 0, 0);
        const Cpt after = p.point_at(mode == 1 ? 0 : p.count() - 1);
        if (p.count() >= 1 && after.x == before.x && after.y == before.y) {
            p.remove_points(i, 1);
            return false;
        }
        return true;
    };
    for (int f = pc.count() - 1; f >= 0;) {
        if (only_index >= 1 && f != only_index) {
            --f;
            continue;
        }
        Cpline& p = pc.at(f);
        p.calc_box(1);
        const double w = p.max_x - p.min_x;
        const bool skip = (dual && type == 0 && w < 0.6 * e.m_work_x - 1) ||
                          (dual && type == 3 && (w <= heads || (e.m_break_long_len > heads && w <= e.m_break_long_len))) ||
                          (!dual && (type == 0 || type == 3) && w < page_end - 1) || p.max_x <= x + 2 * near ||
                          p.min_x >= x - 2 * near || (type == 2 && p.sp == 7) || !p.all_finite();
        if (skip) {
            --f;
            continue;
        }
        p.smash_arcs(0);
        const int n = p.count();
        int on = -1;
        for (int i = 0; i < n && on < 0; ++i)
            if (std::fabs(p.points[i].x - x) < 0.49 * g) on = i;
        if (on == 0 || on == n - 1) {
            if (shorten_end(p, on == 0 ? 1 : 0)) ++breaks;
            continue;
        }
        if (on > 0) {
            Cpline c(p);
            p.truncate_from(on + 1);
            p.extend(0, -g, 0, 0);
            c.truncate_to(on - 1);
            c.extend(1, -g, 0, 0);
            pc.insert_pline(f, c);
            ++breaks;
            continue;
        }
        int j = -1;
        for (int k = 0; k + 1 < n && j < 0; ++k)
            if ((p.points[k].x - x) * (p.points[k + 1].x - x) < 0) j = k;
        if (j < 0) {
            --f;
            continue;
        }
        const Cpt a0 = p.points[j], b0 = p.points[j + 1];
        const double cy = a0.y + (b0.y - a0.y) * (x - a0.x) / (b0.x - a0.x);
        const double a = dist(a0.x, a0.y, x, cy), b = dist(x, cy, b0.x, b0.y);
        if (p.is_closed(0)) {
            p.rotate_start(j);
            p.extend(1, -(a + g), 0, 0);
            Cpt second = p.points[1];
            p.add_pt(second);
            p.extend(0, -(b + g), 0, 0);
            if (f == 0) pc.outer_first = 0;
        } else {
            Cpline c(p);
            p.truncate_from(j + 2);
            p.extend(0, -(b + g), 0, 0);
            c.truncate_to(j - 1);
            c.extend(1, -(a + g), 0, 0);
            pc.insert_pline(f, c);
        }
        ++breaks;
    }
    if (breaks > 0) pc.delete_near(0.03);
    return breaks;
}

double half_break_x(double min_x, double max_x) { return (54 * max_x + 46 * min_x) / 100; }

void plain_split_piece(Cengine& e, int index) {
    Cpiece* p = e.m_pieces[index].get();
    if (p->count() < 2) return;
    for (int j = 1; j < p->count(); ++j) e.insert_piece_from_pline(index, p->at(j));
    e.drop_head_lists();
    p->plines.erase(p->plines.begin() + 1, p->plines.end());
    p->box_dirty = 1;
    p->outer_first = 0;
}

// Types 0, 1 and 3 (the mark break only adds where its lines stand).
int plain_break_long(Cengine& e, int type) {
    const bool dual = e.m_beams == 2 || e.m_beams == 3;
    double h = e.page_end_x() - 10;
    if (dual && e.m_inner_number_mode != 5) h = std::min(std::trunc((e.m_work_x - 10) / 2.0), h);
    if (!(h >= 1)) return 1;
    e.update_extents(1);
    const double q0 = e.m_ext_min_x / h, q1 = e.m_ext_max_x / h;
    if (!std::isfinite(q0) || !std::isfinite(q1) || q0 <= INT_MIN || q1 >= INT_MAX) return 1;
    const int l0 = static_cast<int>(q0), l1 = static_cast<int>(q1);
    for (int v = 0; v < e.piece_count();) {
        Cpiece& p = *e.m_pieces[v];
        bool broken = false;
        if (type == 0 || type == 1) {
            p.calc_box(1);
            long long from = l0, to = l1;
            const double lo = std::floor((p.min_x + type) / h), hi = std::ceil((p.max_x + type) / h);
            if (p.min_x > p.max_x) {
                to = from - 1;
            } else if (std::isfinite(lo) && std::isfinite(hi)) {
                from = static_cast<long long>(std::clamp(lo, static_cast<double>(l0), static_cast<double>(l1) + 1));
                to = static_cast<long long>(std::clamp(hi, static_cast<double>(l0) - 1, static_cast<double>(l1)));
            }
            for (long long l = from; l <= to; ++l)
                if (plain_break_at_x(p, static_cast<double>(l) * h - type, type, -1) != 0) broken = true;
        } else if (type == 3 && dual) {
            for (int k = p.count() - 1; k >= 0; --k) {
                Cpline& pl = p.at(k);
                if (!pl.all_finite() || pl.points.empty()) continue;
                pl.calc_box(1);
                if (plain_break_at_x(p, half_break_x(pl.min_x, pl.max_x), 3, k) != 0) {
                    broken = true;
                    break;
                }
            }
        } else if (type == 3) {
            p.calc_box(1);
            double x = half_break_x(p.min_x, p.max_x);
            if (std::isfinite(x) && plain_break_at_x(p, x, 3, -1) != 0) broken = true;
        }
        if (!broken) {
            ++v;
            continue;
        }
        if (type == 3) p.link_gaps(0, 0.015, 0, kPi, 0);
        p.calc_box(1);
        if (!(type == 3 && dual && e.m_inner_number_mode == 5)) plain_split_piece(e, v);
        v = v > 0 ? v - 1 : 0;
    }
    e.reset_page_state();
    return 0;
}

// What lies wholly beyond the send's reach (pages along x: before the origin on either axis, or
// past the work area across the pages) goes before the lines cut: each polyline with a segment
// beyond is replaced in its place by a copy of each run of segments within reach, a closed
// path's runs across its start joined; a piece left empty goes.
void plain_drop_beyond_reach(Cengine& e) {
    const double lo = -10, hi_y = e.m_work_y + std::max(e.m_cross_slack, 0.0) + 10;
    auto beyond = [&](const Cpt& a, const Cpt& b) {
        double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (b.bulge != 0) {
            double ax0, ay0, ax1, ay1;
            bulge_arc_box(a.x, a.y, b.x, b.y, b.bulge, ax0, ay0, ax1, ay1);
            x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
        }
        return x1 < lo || y1 < lo || y0 > hi_y;
    };
    std::vector<char> emptied(e.m_pieces.size(), 0);
    for (size_t i = 0; i < e.m_pieces.size(); ++i) {
        Cpiece& p = *e.m_pieces[i];
        const bool had = p.count() > 0;
        for (int k = p.count() - 1; k >= 0; --k) {
            const Cpline pl = p.at(k);
            const std::vector<Cpt>& v = pl.points;
            const int n = pl.count();
            if (n < 2 || !pl.all_finite()) continue;
            std::vector<std::pair<int, std::vector<Cpt>>> runs;  // first vertex, vertices
            bool any = false;
            for (int s = 1; s < n; ++s) {
                if (beyond(v[s - 1], v[s])) {
                    any = true;
                    continue;
                }
                if (runs.empty() || runs.back().first + static_cast<int>(runs.back().second.size()) != s)
                    runs.push_back({s - 1, {v[s - 1]}});
                runs.back().second.push_back(v[s]);
            }
            if (!any) continue;
            const bool closed = n > 2 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y;
            if (closed && runs.size() > 1 && runs.front().first == 0 &&
                runs.back().first + static_cast<int>(runs.back().second.size()) == n) {
                runs.back().second.insert(runs.back().second.end(), runs.front().second.begin() + 1,
                                          runs.front().second.end());
                runs.erase(runs.begin());
            }
            if (pl.sp != 0 && pl.sp != e.m_no_send_sp) {
                int kept = 0;
                for (const auto& r : runs) kept += static_cast<int>(r.second.size());
                e.m_dropped_plines += 1;
                e.m_dropped_points += std::max(n - kept, 0);
            }
            p.plines.erase(p.plines.begin() + k);
            if (k == 0) p.outer_first = 0;
            for (size_t r = 0; r < runs.size(); ++r) {
                auto part = std::make_unique<Cpline>(pl);
                part->points = runs[r].second;
                part->calc_box(1);
                p.plines.insert(p.plines.begin() + k + static_cast<int>(r), std::move(part));
            }
        }
        p.calc_box(1);
        emptied[i] = had && p.count() == 0 ? 1 : 0;
    }
    e.delete_pieces_marked(emptied);
}

// Every field the steps keep of the drawing, to the bit: pieces' flags and boxes, polylines'
// flags, keys, boxes and vertices with their flags.
std::string whole_state(const Cengine& e) {
    std::string s = vorn::c_format("dropped %d %d\n", e.m_dropped_plines, e.m_dropped_points);
    for (const auto& pc : e.m_pieces) {
        s += vorn::c_format("piece %d %d %d %d %a %a %a %a\n", pc->selected, pc->outer_first, pc->tag, pc->box_dirty,
                            pc->min_x, pc->min_y, pc->max_x, pc->max_y);
        for (const auto& pl : pc->plines) {
            s += vorn::c_format(" pline %d %d %d %d %d %a %a %a %a:", pl->sp, pl->selected, pl->sort_key, pl->tag,
                                pl->box_dirty, pl->min_x, pl->min_y, pl->max_x, pl->max_y);
            for (const Cpt& v : pl->points) s += vorn::c_format(" %a,%a,%a,%d", v.x, v.y, v.bulge, v.flag);
            s += "\n";
        }
    }
    return s;
}

// Polylines wandering across the lines at multiples of pitch (less shift): steps of every
// length, some vertices put on a line, some outlines closed, some segments arcs; sendable, all
// at or past the origin. Pieces of a few polylines, or of `together` each when given.
Pieces wandering_lines(std::mt19937& rng, int count, double pitch, double shift, bool sendable = false,
                       int together = 0) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Cpline> lines;
    for (int i = 0; i < count; ++i) {
        Cpline pl;
        pl.sp = 1 + static_cast<int>(u(rng) * 8);
        pl.selected = u(rng) < 0.2;
        const int n = 2 + static_cast<int>(u(rng) * u(rng) * 120);
        double x = u(rng) * 3 * pitch, y = u(rng) * 500;
        const double reach = u(rng) < 0.5 ? pitch * 0.2 : pitch * 1.5;
        for (int k = 0; k < n; ++k) {
            Cpt v(x, y);
            if (u(rng) < 0.08) v.x = std::round(x / pitch) * pitch - shift;  // on the line
            if (u(rng) < 0.1) v.bulge = u(rng) - 0.5;
            pl.points.push_back(v);
            x += (u(rng) - 0.5) * reach;
            y += (u(rng) - 0.3) * 20;
        }
        if (u(rng) < 0.15 && n > 3) pl.points.push_back(Cpt(pl.points[0].x, pl.points[0].y));
        pl.points[0].bulge = 0;
        lines.push_back(pl);
    }
    if (sendable) {
        // Moved by whole pitches past the origin, where break_long keeps them.
        double min_x = 0, min_y = 0;
        for (const Cpline& pl : lines)
            for (const Cpt& v : pl.points) min_x = std::min(min_x, v.x), min_y = std::min(min_y, v.y);
        const double dx = std::ceil(-min_x / pitch) * pitch;
        for (Cpline& pl : lines)
            for (Cpt& v : pl.points) v.x += dx, v.y -= min_y;
    }
    if (together > 0) return group_lines(lines, [&] { return together - 1; });
    return group_lines(lines, [&] { return u(rng) < 0.25 ? 1 + static_cast<int>(u(rng) * 3) : 0; });
}

class BreakLongPlain : public EngineTest {
protected:
    // The settings below are this suite's own: the suites after it in one process read the
    // engine's as they were.
    Csettings kept_;

    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        kept_ = e;
        e.m_work_x = 300;
        e.m_page_len_setting = 0;
        e.m_origin_x = 0;
        e.m_inner_number_mode = 0;
        e.m_mark_mode = 0;
        e.m_head_distance = 40;
        e.m_break_long_len = 0;
        e.m_work_y = 100000;  // the lines wander far across the pages; nothing here is dropped
    }
    void TearDown() override {
        static_cast<Csettings&>(theEngine) = kept_;
        EngineTest::TearDown();
    }
};

// The boxes left marked measured are those a measure finds: pieces and the parts split off
// them keep the boxes measured before the cut instead of reading their points again.
void expect_marked_boxes_true_to_the_points() {
    auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    int kept = 0;
    for (const auto& pc : theEngine.m_pieces) {
        double x0 = kBoxStart, y0 = kBoxStart, x1 = -kBoxStart, y1 = -kBoxStart;
        for (const auto& pl : pc->plines) {
            Cpline measured(*pl);
            measured.calc_box(1);
            x0 = std::min(x0, measured.min_x), y0 = std::min(y0, measured.min_y);
            x1 = std::max(x1, measured.max_x), y1 = std::max(y1, measured.max_y);
            if (pl->box_dirty) continue;
            ++kept;
            ASSERT_TRUE(same(pl->min_x, measured.min_x) && same(pl->min_y, measured.min_y) &&
                        same(pl->max_x, measured.max_x) && same(pl->max_y, measured.max_y));
        }
        if (pc->box_dirty) continue;
        ASSERT_TRUE(same(pc->min_x, x0) && same(pc->min_y, y0) && same(pc->max_x, x1) && same(pc->max_y, y1));
    }
    EXPECT_GT(kept, 0);
}

// The whole of break_long, by type and beam layout; and the boxes it leaves. Pieces of many
// polylines spread over many pages have most of them waiting for a later line, some changed by
// the clean-up meanwhile.
TEST_F(BreakLongPlain, SameDrawingAsThePlainLoops) {
    struct Case {
        const char* name;
        int type, beams, inner_mode;
        int together = 0;
    };
    const Case cases[] = {
        {"page_lines", 0, 0, 0},     {"work_edge", 1, 0, 0},        {"half_one_beam", 3, 0, 0},
        {"page_lines_dual", 0, 2, 0}, {"half_dual", 3, 2, 0}, {"half_dual_unsplit", 3, 3, 5},
        {"page_lines_large_pieces", 0, 0, 0, 60}, {"page_lines_dual_large_pieces", 0, 2, 0, 60},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            theEngine.m_beams = c.beams;
            theEngine.m_inner_number_mode = c.inner_mode;
            std::mt19937 rng(seed);
            const Pieces d =
                wandering_lines(rng, 120, theEngine.page_end_x() - 10, c.type == 1 ? 1 : 0, true, c.together);
            load_copy(d);
            plain_break_long(theEngine, c.type);
            const std::string want = document_json(theEngine, true);
            load_copy(d);
            theEngine.break_long(c.type);
            expect_marked_boxes_true_to_the_points();
            const std::string got = document_json(theEngine, true);
            ASSERT_EQ(got, want);
        }
    }
}

// With a narrow work area the wandering paths run out of it and back, closed ones across their
// start, arcs among them: what stays of each path is the plain loop's to the bit, flags, keys and
// boxes too, and so is the breaking after it.
TEST_F(BreakLongPlain, DropBeyondTheWorkAreaSameAsThePlainLoop) {
    struct Case {
        const char* name;
        int type, together;  // the break's type; polylines a piece, when not a few
        double work_y;
    };
    const Case cases[] = {
        {"page_lines", 0, 0, 300},
        {"work_edge", 1, 0, 300},
        {"little_kept", 0, 0, 40},
        {"large_pieces", 0, 60, 300},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {3u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            Cengine& e = theEngine;
            e.m_beams = 0;
            std::mt19937 rng(seed);
            const Pieces d = wandering_lines(rng, 150, e.page_end_x() - 10, c.type == 1 ? 1 : 0, true, c.together);
            for (const auto& pc : d) {
                pc->outer_first = 1;
                for (auto& pl : pc->plines) {
                    pl->sort_key = static_cast<int>(rng() % 100);
                    pl->tag = static_cast<int>(rng() % 100);
                }
            }
            load_copy(d);
            e.m_work_y = c.work_y;
            e.m_dropped_plines = e.m_dropped_points = 0;
            plain_drop_beyond_reach(e);
            plain_break_long(e, c.type);
            const std::string want = whole_state(e);
            ASSERT_GT(e.m_dropped_plines, 0);
            load_copy(d);
            e.m_work_y = c.work_y;
            e.m_dropped_plines = e.m_dropped_points = 0;
            e.break_long(c.type);
            ASSERT_EQ(whole_state(e), want);
        }
    }
}

// One piece's polylines at one line, as the other steps call it: every type, every polyline or
// one of them.
TEST_F(BreakLongPlain, BreakAtXSameAsThePlainLoop) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        theEngine.m_beams = round % 5 == 0 ? 2 : 0;
        theEngine.m_near_dist = u(rng) < 0.5 ? 0.2 : 0.05;
        const int type = round % 4, only = static_cast<int>(u(rng) * 4) - 1;
        const Pieces d = wandering_lines(rng, 1 + static_cast<int>(u(rng) * 4), 100, 0);
        for (const auto& pc : d) {
            const double x = std::round(u(rng) * 3) * 100;
            Cpiece want(*pc), got(*pc);
            want.outer_first = got.outer_first = 1;
            const int bw = plain_break_at_x(want, x, type, only), bg = got.break_at_x(x, type, only);
            ASSERT_EQ(bg, bw);
            ASSERT_EQ(got.outer_first, want.outer_first);
            ASSERT_EQ(got.count(), want.count());
            for (int k = 0; k < got.count(); ++k) {
                ASSERT_EQ(got.at(k).sp, want.at(k).sp);
                ASSERT_EQ(got.at(k).selected, want.at(k).selected);
                ASSERT_EQ(got.at(k).count(), want.at(k).count()) << k;
                for (int i = 0; i < got.at(k).count(); ++i) {
                    const Cpt &a = got.at(k).points[i], &b = want.at(k).points[i];
                    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.bulge == b.bulge) << k << " " << i;  // exact: same steps
                }
            }
        }
    }
}

// A path holding a coordinate or bulge that is no number is never cut, whether or not a line
// comes near its box, and does not keep a finite path beside it from being cut; the lines read
// boxes just measured as they stand.
TEST_F(BreakLongPlain, PathsWithNoNumberAsThePlainLoopLeavesThem) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<Cpt> across = {{50, 0}, {150, 10}}, away = {{300, 0}, {400, 10}};
    struct Case {
        const char* name;
        std::vector<std::vector<Cpt>> paths;
    } cases[] = {
        {"no number across the line", {{{50, 0}, {nan, 5}, {150, 10}}}},
        {"no number away from the line", {{{300, 0}, {nan, 5}, {400, 10}}, away}},
        {"infinite bulge across the line", {{{50, 0}, {150, 0, inf}}}},
        {"finite path across beside one with no number", {{{300, 0}, {nan, 5}, {400, 10}}, across}},
        {"no number beside a finite path away", {away, {{60, 0}, {140, nan}}}},
        {"no number across before a finite path across", {{{50, 0}, {nan, 5}, {150, 10}}, across}},
    };
    auto bits = [](const Cpiece& pc) {
        std::string t;
        for (const auto& pl : pc.plines) {
            for (const Cpt& v : pl->points) t += vorn::c_format("%a,%a,%a ", v.x, v.y, v.bulge);
            t += "| ";
        }
        return t;
    };
    theEngine.m_beams = 0;
    for (const Case& c : cases)
        for (int type : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
            Cpiece d;
            for (const auto& pts : c.paths) {
                Cpline pl;
                pl.sp = 1;
                pl.points = pts;
                d.add_pline(pl, 1);
            }
            for (bool measured : {false, true}) {
                Cpiece want(d), got(d);
                const int bw = plain_break_at_x(want, 100, type, -1);
                ASSERT_EQ(break_at_lines(got, XLines({100.0}), type, -1, measured), bw);
                ASSERT_EQ(bits(got), bits(want));
            }
        }
}

// A path cut at thousands of crossings keeps no more room than its vertices: each part holds
// exactly its own, where the copies once kept the whole path's.
TEST_F(BreakLongPlain, PartsHoldOnlyTheirOwnVertices) {
    Cpline zig;
    zig.sp = 1;
    for (int i = 0; i < 4000; ++i) zig.points.push_back(Cpt(i % 2 ? 130 : 70, i * 0.5));
    zig.points.push_back(Cpt(400, 2000));
    Cpiece pc(zig);
    theEngine.m_beams = 0;
    ASSERT_GT(pc.break_at_x(100, 1, -1), 3000);
    size_t held = 0, used = 0;
    for (const auto& p : pc.plines) held += p->points.capacity(), used += p->points.size();
    EXPECT_EQ(held, used);
}

}  // namespace
