// The after-open chain with every step switched on, on a drawing of 1,000,000 vertices
// (rectangular outlines, some with V notches, zigzag strokes, repeats, small holes, texts),
// beside the same operations called directly in the same order in the same run: the bound.
// Both drawings are compared vertex by vertex; the chain's overhead over the direct calls is
// printed (goal: at most 5%). VORN_BENCH_SHORT=1 runs 5,000 vertices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "after_open_drawing.h"
#include "bench_size.h"
#include "drawings.h"
#include "engine/engine.h"
#include "flows/after_open.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

namespace {

using after_open_drawing::configure;
using after_open_drawing::Drawing;
using after_open_drawing::kPiRad;
using after_open_drawing::make_drawing;

// Drawn once, on the first call, and never changed after. That call comes from load() while the
// benchmark's timer is paused, so building the drawing is not timed, and both sides start from the
// same pieces and remarks.
const Drawing& master() {
    static const Drawing d = make_drawing();
    return d;
}

int master_vertices() { return vertex_count(master().pieces); }

// Run before every turn, because the steps edit pieces and remarks in place and direct_calls()
// also writes settings such as m_auto_clockwise and m_mirrored_once. Pending edit and undo are
// reset too, so neither side inherits state from the turn before.
void load() {
    Cengine& e = theEngine;
    load_copy(master().pieces, false);
    e.m_remarks = master().remarks;
    e.m_pending_edit = 0;
    e.reset_undo();
    configure(e);
}

// The chain's calls for the configuration above, written out.
void direct_calls() {
    Cengine& e = theEngine;
    // Degrees to radians with the sign dropped: 30 and -30 both give about 0.5236.
    const double angle = std::fabs(e.m_merge_angle) * kPiRad / 180;
    // The second del_mid_points works on the vertices the first one left.
    auto clean = [&] {
        e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
        e.del_near_points(e.m_near_dist);
        e.del_mid_points(e.m_chord_tol);
        e.del_mid_points(e.m_chord_tol);
    };
    clean();
    // Linking goes from a narrow reach to a wider one: 0.03 here, then m_near_dist, which
    // configure() sets to 0.2. The clean-up between them means the wider pass sees the joined
    // lines already tidied.
    e.link_gaps_all(0.03, angle, 0, 0);
    clean();
    e.link_gaps_all(e.m_near_dist, angle, 0, 0);
    clean();
    e.break_i_notch(0);
    e.del_isolated_points(e.m_near_dist);
    e.del_z_nodes(e.m_z_max_len, e.m_z_min_angle, e.m_z_max_angle, e.m_z_max_error, e.m_z_del_two);
    e.del_sharp_corner(e.m_sharp_max_error, e.m_sharp_max_angle, e.m_sharp_after_angle);
    e.sharpen_grooves(e.m_groove_width);
    e.exchange_xy();
    e.circles_to_sp7(1);
    e.cross_to_circle(0, e.m_cross_pen);
    e.reduce_mark_lines(e.m_reduce_marks_with_y);
    e.mirror_all_y_about_zero();
    e.close_to_axis();
    e.m_mirrored_once = 1;
    e.del_outer_frame();
    e.make_piece();
    // From here on the selection is shared state: a select call marks pieces and the next call
    // acts on the marks. Clearing first keeps marks left by an earlier step out of the reversal.
    e.clear_selection();
    e.select_clockwise(0);
    e.reverse_selected();
    e.m_auto_clockwise = 0;
    e.clear_selection();
    e.m_refine_select = 0;
    e.select_outer_frames(1);
    e.set_pen_selected(4, 0);
    const double g = e.m_text_gap;
    e.place_texts(-g, 0.0, 0);
    e.place_texts(-g, g, 0);
    e.place_texts(1.0, 1.0, 1);
    e.text_add_piece_size(e.m_text_new_line);
    e.change_start(20, 0);
    e.notch_v_to_v();
    e.part_v_notch(2);
    e.notch_u_to_v();
    e.notch_t_to_v();
    e.notch_i_to_v();
    e.part_v_notch(1);
    e.del_mid_points(0.0003);
    auto select_to_pen = [&](int (Cengine::*select)()) {
        e.clear_selection();
        e.m_refine_select = 0;
        (e.*select)();
        e.set_pen_selected(e.m_i_notch_sp, 0);
    };
    // The pen is set before part_t_notch and notch_t_to_i change what this selection looks for.
    select_to_pen(&Cengine::select_t_notches);
    e.part_t_notch(5);
    e.notch_t_to_i(e.m_notch_no_outer);
    select_to_pen(&Cengine::select_v_notches);
    select_to_pen(&Cengine::select_i_notches);
    e.part_u_notch(5);
    e.notch_u_to_i();
    e.part_v_notch(5);
    e.v_notch_to_i(e.m_notch_no_outer);
    e.clear_selection();
    e.m_refine_select = 0;
    e.select_short(2, e.m_short_size);
    e.set_pen_selected(1, 0);
    e.clear_selection();
    e.m_refine_select = 0;
    e.select_inner_lines(1, e.m_inner_len_min, e.m_inner_len_max, e.m_inner_pen_min, e.m_inner_pen_max, 1);
    e.set_pen_selected(1, 0);
    e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
    e.del_overlap(e.m_overlap_dist, 0);
    e.merge_collinear(e.m_overlap_dist, 0);
    // Run again because merge_collinear has changed the lines since the last pass.
    e.del_overlap(e.m_overlap_dist, 0);
    e.link_gaps_all(0.03, angle, 0, 0);
    e.link_gaps_all(e.m_near_dist, angle, 0, 0);
    e.make_piece();
    e.form_long_line(0, e.m_smooth_error);
    // Two calls, matching m_smooth_passes = 2 in configure(). The count is written out here, not
    // read from the setting, so the two must be changed together.
    e.smooth(0, 0);
    e.smooth(0, 0);
    e.del_mid_points(e.m_min_smooth_error * 0.5);
    e.smooth(100, 0);
    // Saved and put back around form_arc and smash_arcs, so a mode they leave behind does not
    // reach the later steps.
    const int arc_mode = e.m_arc_mode;
    e.form_arc(0, e.m_smooth_error);
    e.smash_arcs(0);
    e.m_arc_mode = arc_mode;
    e.del_mid_points(e.m_min_smooth_error * 0.5);
    e.select_holes(e.m_hole_sp, e.m_hole_max_size, 0);
    e.select_text_marks(e.m_text_mark_sp, e.m_text_mark_max_size, 0);
    e.sort_pieces_directional(e.m_near_prior_judge, e.m_sort_weight, 1);
    e.sort_pieces_near(e.m_near_prior_start, e.m_sort_weight, 1, 1);
    // Selects by pen, rounds, thins the new points and clears the selection, so the next call
    // starts with none. Pen 4 goes through twice, the second time on corners the first has already
    // rounded.
    auto rounding = [&](int pen, double size, double max_deg, int kind) {
        e.clear_selection();
        e.m_refine_select = 0;
        e.select_by_pen(pen, -1, -1);
        e.round_corners_all(size, max_deg, e.m_round_min_angle, 1, kind);
        e.del_mid_points(0.0003);
        e.clear_selection();
    };
    rounding(4, e.m_round_dist, e.m_round1_sp4_dist, 1);
    rounding(4, e.m_round2_sp4_err, e.m_round2_sp4_max_angle, 2);
    rounding(1, e.m_round2_sp1_err, e.m_round2_sp1_max_angle, 2);
    e.offset_eccentric(e.m_pen_offset_type);
    e.change_start(1, 0);
    e.insert_curve_points(10, e.m_curve_pt_gap, e.m_curve_pt_len);
    e.forward_cut(0);
    // With m_consider_other at 1, as configure() sets it, the first argument is 10; at 0 it would
    // be 0.
    e.overcut(10 * e.m_consider_other, 0, 0);
    e.close_to_axis();
    e.only_closed();
    e.break_long(0);
    e.break_long(1);
    e.insert_mid_points(e.m_mid_point_gap, 0);
    e.sort_key_ops(1, e.m_sort_weight, 0, 0);
    e.del_near_points(0.0003);
}


// Bit for bit: every piece, polyline, pen, selection and vertex, and every remark.
bool same_drawing(const Drawing& a, const Cengine& e) {
    // The sizes are compared before the loop, which indexes both remark lists by the same r. Order
    // counts: the same remarks in another order are a difference.
    if (!same_pieces(a.pieces, e.m_pieces) || a.remarks.size() != e.m_remarks.size()) return false;
    for (size_t r = 0; r < a.remarks.size(); ++r) {
        const Cremark &s = a.remarks[r], &t = e.m_remarks[r];
        if (!same_bits(s.x, t.x) || !same_bits(s.y, t.y) || s.text != t.text || s.selected != t.selected) return false;
    }
    return true;
}

// The chain and the direct calls run by turns, each first in every other round so that
// neither gains from the other's warm caches; the best time of each counts.
void BM_AfterOpenEverySwitch(benchmark::State& state) {
    double chain_best = 1e300, direct_best = 1e300;
    bool alike = true;
    int left = 0, round = 0;
    for (auto _ : state) {
        Drawing chained;
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs the chain on turn 0 and the direct calls on turn 1. In round 1 the
            // second comparison is false, so turn 0 gives the direct calls and turn 1 the chain.
            const bool chain = (turn == 0) == (round % 2 == 0);
            state.PauseTiming();
            load();
            state.ResumeTiming();
            // The framework's timer adds both turns together, so each side is also timed on its
            // own clock; the reported figures come from this one.
            const auto t0 = std::chrono::steady_clock::now();
            if (chain)
                theEngine.after_open(0);
            else
                direct_calls();
            const double ms = ms_since(t0);
            state.PauseTiming();
            if (chain) {
                chain_best = std::min(chain_best, ms);
            } else {
                direct_best = std::min(direct_best, ms);
            }
            if (turn == 0) {
                // The first result is moved out before the next load() refills the engine. The
                // clear() leaves the moved-from list in a known empty state.
                chained.pieces = std::move(theEngine.m_pieces);
                chained.remarks = theEngine.m_remarks;
                theEngine.m_pieces.clear();
                left = static_cast<int>(chained.pieces.size());
            } else {
                // Once a round differs, the flag stays false and later comparisons are skipped.
                alike = alike && same_drawing(chained, theEngine);
            }
            // The timer must be running again here, since the next turn begins by pausing it.
            state.ResumeTiming();
        }
        ++round;
    }
    // Done before the early return, so the engine is emptied on failure as well.
    theEngine.new_document(nullptr);
    if (!alike) {
        state.SkipWithError("the chain and the direct calls left different drawings");
        return;
    }
    // Best times of 105 ms and 100 ms give 5; the figure is negative when the chain's best is the
    // faster. It is shown, not checked against the goal.
    const double overhead = 100.0 * (chain_best - direct_best) / direct_best;
    state.counters["vertices"] = master_vertices();
    state.counters["pieces_left"] = left;
    state.counters["chain_ms"] = chain_best;
    state.counters["direct_ms"] = direct_best;
    state.counters["overhead_pct"] = overhead;
    std::printf("after-open chain %.1f ms, direct calls %.1f ms: overhead %.2f%% (goal: at most 5%%)\n", chain_best,
                direct_best, overhead);
}
// The fixed two iterations give each side the first turn once; an odd count would favour one side.
BENCHMARK(BM_AfterOpenEverySwitch)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
