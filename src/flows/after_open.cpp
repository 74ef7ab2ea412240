// The after-open chain: the fixed order of clean-up and conversion steps a freshly opened
// drawing goes through, each under its own switch; and the backup of the drawing as opened.
#include "flows/after_open.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/path_group.h"
#include "geometry/pt.h"
#include "geometry/remark.h"
#include "platform/parallel.h"
#include "platform/status.h"
#include "platform/ticks.h"
#include "platform/work.h"

namespace {

// Null means no timing. The vector belongs to whoever passed it to time_after_open_steps() and
// must outlive the chains run meanwhile; entries are appended, so an earlier chain's times stay in
// front.
std::vector<AfterOpenStepTime>* g_step_times = nullptr;

// The two overloads are picked by the declared parameter type of the engine method, since run()
// casts each argument to it before calling.
std::string arg_text(int v) { return std::to_string(v); }

std::string arg_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The few settings the chain itself changes on its way.
struct ChainSettings {
    // Each of these is assigned by the chain outside run(), or saved by it around a step, so the
    // counting pass and a cancelled chain both have to bring them back.
    int refine, mirrored, clockwise, near_prior, arc_mode;
    double break_len;
    explicit ChainSettings(const Cengine& e)
        : refine(e.m_refine_select), mirrored(e.m_mirrored_once), clockwise(e.m_auto_clockwise),
          near_prior(e.m_auto_near_prior), arc_mode(e.m_arc_mode), break_len(e.m_break_long_len) {}
    // Used by count() after its dry pass and by after_open() when a stopped chain is undone; a
    // chain that runs to its end keeps the values it set.
    void put_back(Cengine& e) const {
        e.m_refine_select = refine;
        e.m_mirrored_once = mirrored;
        e.m_auto_clockwise = clockwise;
        e.m_auto_near_prior = near_prior;
        e.m_arc_mode = arc_mode;
        e.m_break_long_len = break_len;
    }
};

// One step of the chain, run through this so that a test can see the calls and their order,
// and the window its progress step by step. Once a stop was asked no further step runs.
class Chain {
public:
    explicit Chain(Cengine& e) : e(e) {}

    // P comes from the engine method and A from the call, as two separate packs, so a call may
    // pass a type that merely converts to the parameter's, and the trace still shows the value as
    // the method receives it.
    template <typename... P, typename... A>
    int run(const char* name, int (Cengine::*fn)(P...), A... args) {
        // The dry pass leaves before the stop check, the trace and the call, so the engine method
        // is not touched and the count does not depend on a stop already asked for.
        if (m_counting) {
            ++m_steps;
            return 0;
        }
        // m_steps holds the steps already finished, so the one about to begin is m_steps + 1. With
        // the variable set to 1 the chain waits before its first step.
        if (m_steps + 1 == m_hold_before && !m_holding) hold_for_stop();
        // A skipped step does not advance m_steps, which therefore still tells how far the chain
        // got when report_hold() prints it.
        if (vorn::stop_requested()) return 0;
        if (m_hold_before > 0) {
            std::fprintf(stderr, "vorn: after-open step %d of %d began: %s\n", m_steps + 1, m_total, name);
            std::fflush(stderr);
        }
        // Written before the call, and also for a step that is passed over, so the trace follows
        // the settings rather than what the drawing needed. Each argument adds its text and a
        // comma and the last comma is removed; without arguments the text ends in the bracket and
        // stays, as in clear_selection().
        if (e.m_after_open_trace) {
            std::string s = name;
            s += '(';
            ((s += arg_text(static_cast<P>(args)), s += ','), ...);
            if (s.back() == ',') s.pop_back();
            s += ')';
            e.m_after_open_trace->push_back(std::move(s));
        }
        int r = 0;
        // A step passed over answers 0, as a counted one does.
        if (!m_pass_over) r = g_step_times ? timed(name, fn, args...) : (e.*fn)(args...);
        else if (g_step_times) g_step_times->push_back({name, 0.0, 0.0});  // the times list every step
        // The step number advances only when a WorkScope was given, so report_to() has to come
        // before all() in a real run; the progress then ends at the total that count() found.
        if (m_work) m_work->long_step(++m_steps);
        return r;
    }

    // The steps all() will run: a pass that runs nothing, with the few settings the chain
    // itself changes on its way put back afterwards.
    int count() {
        // The dry pass still executes the plain assignments in all(). Without putting them back, a
        // mirroring chain would find m_mirrored_once already 1 from its own count and refuse to
        // mirror.
        const ChainSettings before(e);
        m_counting = true;
        m_steps = 0;
        // Counting goes through the same code as the real run, so a step added to all() is counted
        // with no second list to keep. The conditions around the steps must give the same answer
        // in both passes; one that depends on a step's result has to go through m_pass_over.
        all();
        m_counting = false;
        before.put_back(e);
        const int n = m_steps;
        m_steps = 0;
        return n;
    }

    // The scope is borrowed, not owned, and must live until all() has returned.
    void report_to(vorn::WorkScope* work) { m_work = work; }

    // The tests of the unattended run stop the chain in its middle however fast the build is:
    // the variable names the step (counted from 1) before which the chain waits for a stop,
    // and the chain says on standard error where it waited, each step as it begins and how far
    // it went.
    void hold_from_environment(int total) {
        // An unset variable, or text that atoi reads as 0, turns the hold and its messages off.
        const char* v = std::getenv("VORN_TEST_HOLD_AFTER_OPEN");
        m_hold_before = v ? std::atoi(v) : 0;
        m_total = total;
    }
    void report_hold() const {
        if (m_hold_before <= 0) return;
        std::fprintf(stderr, "vorn: after-open processing ran %d of %d steps\n", m_steps, m_total);
        std::fflush(stderr);
    }

    // An assignment and not a step: it happens in the counting pass too, and is not undone when
    // the chain completes.
    void refine_off() { e.m_refine_select = 0; }
    // The setting is in degrees and its sign is ignored: 30 and -30 both give about 0.524 radians.
    double merge_angle() const { return std::fabs(e.m_merge_angle) * kPi / 180; }

    // The repeat, near-point and mid-point clean-ups; they run again after each gap linking.
    void clean_up() {
        if (e.m_auto_del_repeat) run("del_repeat_plines", &Cengine::del_repeat_plines, e.m_overlap_dist, 0, 0, 0.0);
        if (e.m_auto_del_near) run("del_near_points", &Cengine::del_near_points, e.m_near_dist);
        if (e.m_smooth_del_mid) {
            // Edits begun on pool threads are seen here as well, because run_tasks_apart() adds
            // each task's count to m_edit_serial before it returns. While counting, nothing
            // changes the serial, but run() counts the step before it looks at m_pass_over.
            const uint64_t before = e.m_edit_serial;
            run("del_mid_points", &Cengine::del_mid_points, e.m_chord_tol);
            // The second pass removes only what the first's removals left removable: after a
            // first that removed nothing (every removal begins an edit) it is counted, not run.
            m_pass_over = e.m_edit_serial == before;
            if (e.m_near_dist > 0.16) run("del_mid_points", &Cengine::del_mid_points, e.m_chord_tol);
            // Cleared even when the distance left the second pass out; otherwise the flag would
            // stay set and the next step of the chain, whatever it is, would be skipped.
            m_pass_over = false;
        }
    }

    // Follows steps that reshape lines, under the same switch as the mid-point pass in clean_up()
    // but with a tolerance of the caller's choice.
    void del_mid_after(double err) {
        if (e.m_smooth_del_mid) run("del_mid_points", &Cengine::del_mid_points, err);
    }

    // Clearing comes first so that the pen change at the end does not also reach pieces left
    // selected by an earlier step.
    void select_to_pen(int (Cengine::*select)(), const char* name, int pen) {
        run("clear_selection", &Cengine::clear_selection);
        refine_off();
        run(name, select);
        run("set_pen_selected", &Cengine::set_pen_selected, pen, 0);
    }

    void industry() {
        switch (e.m_industry_process) {
        case 1:
        case 2: {
            if (e.m_mirrored_once == 1) {
                // The counting pass comes first and takes this same branch, so without the guard
                // the message would appear twice for one opening, and also whenever only the
                // number of steps is asked for.
                if (!m_counting) e.message("already done,please reopen graph", "已经镜像过了,要重新打开图形,或者点新建清除图形,重新来");
                break;
            }
            if (e.m_industry_process == 1) {
                run("mirror_all_x_about_zero", &Cengine::mirror_all_x_about_zero);
            } else {
                run("mirror_all_y_about_zero", &Cengine::mirror_all_y_about_zero);
                run("close_to_axis", &Cengine::close_to_axis);
            }
            // Both mirrors mark the drawing: a second run would otherwise turn it back.
            e.m_mirrored_once = 1;
            break;
        }
        case 3: run("sort_bars", &Cengine::sort_bars, 0, 0, 0); break;
        case 4:
            refine_off();
            run("select_short", &Cengine::select_short, 2, e.m_short_size);
            // The two selections run under different values of the setting: select_short with 0,
            // select_closed with 1. The assignment has to stay between them.
            e.m_refine_select = 1;
            run("select_closed", &Cengine::select_closed, 0);
            run("shrink_to_center", &Cengine::shrink_to_center, 0.0);
            break;
        case 5: run("sort_bars", &Cengine::sort_bars, 1, 0, 0); break;
        default: break;
        }
    }

    void overlap_group() {
        const int choice = e.m_auto_del_overlap;
        // Choice 1 is a single del_overlap; 2 is merge_collinear then del_overlap; 3 is
        // del_overlap then merge_collinear; 4 is del_overlap, merge_collinear, del_overlap. Any
        // other value skips the whole group, the linking and piece making below included.
        if (choice < 1 || choice > 4) return;
        if (e.m_auto_del_repeat) run("del_repeat_plines", &Cengine::del_repeat_plines, e.m_overlap_dist, 0, 0, 0.0);
        const double d = e.m_overlap_dist;
        auto del_overlap = [&] { run("del_overlap", &Cengine::del_overlap, d, 0); };
        auto collinear = [&] { run("merge_collinear", &Cengine::merge_collinear, d, 0); };
        if (choice == 2) collinear();
        del_overlap();
        if (choice >= 3) collinear();
        if (choice == 4) del_overlap();
        // The linking and piece making from earlier in the chain are repeated under the same
        // switches, once the overlap steps have changed the lines. Unlike there, no clean_up()
        // follows the linking.
        if (e.m_auto_merge_linked) run("link_gaps_all", &Cengine::link_gaps_all, 0.03, merge_angle(), 0, 0);
        if (e.m_auto_merge_near) run("link_gaps_all", &Cengine::link_gaps_all, e.m_near_dist, merge_angle(), 0, 0);
        if (e.m_auto_make_piece) run("make_piece", &Cengine::make_piece);
    }

    // The directional sort of the "left prior" entry, shared by the sort and break groups.
    void sort_left_prior() {
        // The judge value is the units part of the sort code and the consider setting adds ten: a
        // judge of 2 gives 12 when consider is 1 and 2 otherwise.
        const int s = e.m_near_prior_judge;
        run("sort_pieces_directional", &Cengine::sort_pieces_directional, e.m_near_prior_consider == 1 ? s + 10 : s,
            e.m_sort_weight, 1);
    }

    void sort_group() {
        const int s = e.m_near_prior_judge, t = e.m_near_prior_consider;
        const double w = e.m_sort_weight;
        // Each priority has its own band of sort codes, with the judge value added: 50 for
        // priority 2, 100 for 3, 150 for 5 and 200 to 220 for 4. Priority 4 with judge 3 and
        // consider 2 gives 223.
        switch (e.m_sort_prior) {
        case 1: sort_left_prior(); break;
        case 2: run("sort_pieces_directional", &Cengine::sort_pieces_directional, s + 50, w, 1); break;
        case 3: run("sort_pieces_directional", &Cengine::sort_pieces_directional, s + 100, w, 1); break;
        case 4:
            // all() tests this switch right after sort_group(), so clearing it here keeps
            // sort_pieces_near from reordering what this sort has just arranged. The counting pass
            // clears it too and so leaves the same step out.
            e.m_auto_near_prior = 0;
            run("sort_pieces_directional", &Cengine::sort_pieces_directional, s + (t == 1 ? 210 : t == 2 ? 220 : 200),
                w, 1);
            break;
        case 5: run("sort_pieces_directional", &Cengine::sort_pieces_directional, s + 150, w, 1); break;
        case 6:
        case 7:
        case 8:
        case 9:
            e.m_auto_near_prior = 0;
            // Priorities 6 to 9 become zone kinds 1 to 4.
            run("sort_pieces_zones", &Cengine::sort_pieces_zones, e.m_sort_prior - 5, e.m_zone_gap, s);
            break;
        default: break;
        }
    }

    // Selects by pen, rounds, thins the new points and clears the selection again, so the next
    // step does not start from the pieces chosen here.
    void rounding(int pen, double size, double max_deg, int kind) {
        run("clear_selection", &Cengine::clear_selection);
        refine_off();
        run("select_by_pen", &Cengine::select_by_pen, pen, -1, -1);
        run("round_corners_all", &Cengine::round_corners_all, size, max_deg, e.m_round_min_angle, 1, kind);
        del_mid_after(0.0003);
        run("clear_selection", &Cengine::clear_selection);
    }

    void overcut_step() {
        // consider_other goes into the tens of the mode and the kind of overcut into the units:
        // with it at 1, mode 2 calls overcut with 11 and mode 1 with 10.
        const int o = 10 * e.m_consider_other;
        switch (e.m_auto_overcut_mode) {
        // Mode 0 makes no overcut but straightens, with a length a tenth above the overcut
        // distance and its sign ignored: -5 gives 5.5.
        case 0: run("straighten", &Cengine::straighten, 1.1 * std::fabs(e.m_overcut_dist)); break;
        case 1: run("overcut", &Cengine::overcut, o, 0, 0); break;
        case 2: run("overcut", &Cengine::overcut, o + 1, 0, 0); break;
        case 3: run("overcut", &Cengine::overcut, o + 1, 0, 1); break;
        case 4: run("overcut", &Cengine::overcut, o, 0, 1); break;
        default: break;
        }
    }

    void break_group(int mode) {
        // In this mark mode the caller's mode is not used. With both break switches on, the same
        // break_long call therefore runs twice, once for each.
        if (e.m_mark_mode == 1) {
            run("break_long", &Cengine::break_long, 2);
            return;
        }
        run("break_long", &Cengine::break_long, mode);
        if (e.m_beams != 2 && e.m_beams != 3) return;
        if (e.m_sort_prior == 1) sort_left_prior();
        if (e.m_inner_number_mode != 5) return;
        // Only lowers the length: with a work width of 1000, a length of 300 becomes 200 and one
        // of 150 stays. all() calls mode 0 before mode 1, so the lowered value does not reach the
        // first group. The division is done in the type of m_work_x, before the cast.
        if (mode == 1) e.m_break_long_len = std::min(e.m_break_long_len, static_cast<double>(e.m_work_x / 5));
        run("break_long", &Cengine::break_long, 3);
    }

    void all();

private:
    template <typename... P, typename... A>
    int timed(const char* name, int (Cengine::*fn)(P...), A... args) {
        // The pool's loop time is a running total, so the difference around the call is this
        // step's own share, stored beside its wall time.
        const double pool0 = vorn::parallel_loop_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        const int r = (e.*fn)(args...);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        g_step_times->push_back({name, took.count(), vorn::parallel_loop_seconds() - pool0});
        return r;
    }

    // Once only; a stop that never comes lets the chain go on after a minute. The window is
    // served meanwhile, as between steps, so that its Cancel can be clicked.
    void hold_for_stop() {
        m_holding = true;
        std::fprintf(stderr, "vorn: after-open processing held before step %d of %d\n", m_steps + 1, m_total);
        std::fflush(stderr);
        // Ends on a stop, after 60000 ms, or when work_poll() answers false; run() then checks for
        // the stop itself and otherwise carries on with the step.
        for (uint32_t t0 = vorn::ticks_ms(); !vorn::stop_requested() && !vorn::ticks_passed(t0, 60000);) {
            if (!vorn::work_poll()) break;
            vorn::sleep_ms(10);
        }
    }

    Cengine& e;
    bool m_counting = false;
    bool m_pass_over = false;  // the next step is counted and traced, not run
    int m_steps = 0;
    int m_hold_before = 0;
    bool m_holding = false;
    int m_total = 0;
    vorn::WorkScope* m_work = nullptr;
};

// The change-start types of the second change-start list, by entry.
constexpr int kStartTypes2[] = {20, 21, 22, 23, 1, 2, 3, 4, 11, 12, 13, 14, 29};
// The inner-sort criteria by entry: "define SP order" and "min down+near" skip 9 to 11.
constexpr int kInnerSortKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13};

// Runs in full twice for each opening, first to count and then to work. Whatever acts on the
// engine outside run() happens both times: a setting written here must be in ChainSettings, and
// anything visible needs a check of m_counting. The steps work on what earlier ones left, so their
// order is part of the result.
void Chain::all() {
    clean_up();
    if (e.m_auto_merge_linked) {
        run("link_gaps_all", &Cengine::link_gaps_all, 0.03, merge_angle(), 0, 0);
        clean_up();
    }
    if (e.m_auto_merge_near) {
        run("link_gaps_all", &Cengine::link_gaps_all, e.m_near_dist, merge_angle(), 0, 0);
        clean_up();
    }
    if (e.m_part_tail_i_notch) run("break_i_notch", &Cengine::break_i_notch, 0);
    if (e.m_auto_del_isolate) run("del_isolated_points", &Cengine::del_isolated_points, e.m_near_dist);
    if (e.m_del_z_shape)
        run("del_z_nodes", &Cengine::del_z_nodes, e.m_z_max_len, e.m_z_min_angle, e.m_z_max_angle, e.m_z_max_error,
            e.m_z_del_two);
    if (e.m_del_sharp_corner)
        run("del_sharp_corner", &Cengine::del_sharp_corner, e.m_sharp_max_error, e.m_sharp_max_angle,
            e.m_sharp_after_angle);
    if (e.m_sharp_groove) run("sharpen_grooves", &Cengine::sharpen_grooves, e.m_groove_width);
    if (e.m_auto_rotate == 1) run("exchange_xy", &Cengine::exchange_xy);
    if (e.m_auto_rotate == 2) run("toggle_rotation_90", &Cengine::toggle_rotation_90);
    if (e.m_same_circle_to_sp7 || e.m_mark_mode != 0) run("circles_to_sp7", &Cengine::circles_to_sp7, 1);
    if (e.m_cross_to_circle) run("cross_to_circle", &Cengine::cross_to_circle, 0, e.m_cross_pen);
    if (e.m_reduce_sp7_mark) run("reduce_mark_lines", &Cengine::reduce_mark_lines, e.m_reduce_marks_with_y);
    industry();
    if (e.m_auto_del_frame) run("del_outer_frame", &Cengine::del_outer_frame);
    if (e.m_auto_make_piece) run("make_piece", &Cengine::make_piece);
    if (e.m_auto_anticlockwise) {
        run("clear_selection", &Cengine::clear_selection);
        run("select_clockwise", &Cengine::select_clockwise, 0);
        run("reverse_selected", &Cengine::reverse_selected);
        // Anticlockwise wins when both switches are on: clearing this one before its test below
        // keeps the second block from turning the pieces back.
        e.m_auto_clockwise = 0;
    }
    if (e.m_auto_clockwise) {
        run("clear_selection", &Cengine::clear_selection);
        run("select_anticlockwise", &Cengine::select_anticlockwise, 0);
        run("reverse_selected", &Cengine::reverse_selected);
    }
    if (e.m_auto_outer_to_sp4) {
        run("clear_selection", &Cengine::clear_selection);
        refine_off();
        run("select_outer_frames", &Cengine::select_outer_frames, 1);
        run("set_pen_selected", &Cengine::set_pen_selected, 4, 0);
    }
    // The gap is passed negated for the two placements behind, with a last argument of 0. Centring
    // passes 1, and its first two arguments are then on or off per direction: choice 1 the first,
    // 2 the second, 3 both.
    const double g = e.m_text_gap;
    if (e.m_text_behind) run("place_texts", &Cengine::place_texts, -g, 0.0, 0);
    if (e.m_text_behind_corner) run("place_texts", &Cengine::place_texts, -g, g, 0);
    if (e.m_text_center == 1) run("place_texts", &Cengine::place_texts, 1.0, 0.0, 1);
    if (e.m_text_center == 2) run("place_texts", &Cengine::place_texts, 0.0, 1.0, 1);
    if (e.m_text_center == 3) run("place_texts", &Cengine::place_texts, 1.0, 1.0, 1);
    if (e.m_text_piece_size) run("text_add_piece_size", &Cengine::text_add_piece_size, e.m_text_new_line);
    if (e.m_auto_change_start) {
        // Entries 0 to 3 become start types 20 to 23 and entry 4 becomes 29; any other value adds
        // no step.
        const int m = e.m_change_start_mode;
        if (m >= 0 && m <= 3) run("change_start", &Cengine::change_start, 20 + m, 0);
        if (m == 4) run("change_start", &Cengine::change_start, 29, 0);
    }
    if (e.m_auto_v_to_v) run("notch_v_to_v", &Cengine::notch_v_to_v);
    if (e.m_auto_resize_v) run("part_v_notch", &Cengine::part_v_notch, 2);
    if (e.m_auto_u_to_v) run("notch_u_to_v", &Cengine::notch_u_to_v);
    if (e.m_auto_t_to_v) run("notch_t_to_v", &Cengine::notch_t_to_v);
    if (e.m_auto_i_to_v) run("notch_i_to_v", &Cengine::notch_i_to_v);
    if (e.m_auto_round_v) {
        run("part_v_notch", &Cengine::part_v_notch, 1);
        del_mid_after(0.0003);
    }
    if (e.m_auto_select_t) select_to_pen(&Cengine::select_t_notches, "select_t_notches", e.m_i_notch_sp);
    if (e.m_auto_t_to_i) {
        run("part_t_notch", &Cengine::part_t_notch, 5);
        run("notch_t_to_i", &Cengine::notch_t_to_i, e.m_notch_no_outer);
    }
    if (e.m_auto_select_v) select_to_pen(&Cengine::select_v_notches, "select_v_notches", e.m_i_notch_sp);
    if (e.m_auto_select_i) select_to_pen(&Cengine::select_i_notches, "select_i_notches", e.m_i_notch_sp);
    if (e.m_auto_u_to_i) {
        run("part_u_notch", &Cengine::part_u_notch, 5);
        run("notch_u_to_i", &Cengine::notch_u_to_i);
    }
    if (e.m_auto_v_to_i) {
        run("part_v_notch", &Cengine::part_v_notch, 5);
        run("v_notch_to_i", &Cengine::v_notch_to_i, e.m_notch_no_outer);
    }
    if (e.m_auto_short_to_sp1) {
        run("clear_selection", &Cengine::clear_selection);
        refine_off();
        run("select_short", &Cengine::select_short, 2, e.m_short_size);
        run("set_pen_selected", &Cengine::set_pen_selected, 1, 0);
    }
    if (e.m_auto_inner_to_sp1) {
        run("clear_selection", &Cengine::clear_selection);
        refine_off();
        run("select_inner_lines", &Cengine::select_inner_lines, 1, e.m_inner_len_min, e.m_inner_len_max,
            e.m_inner_pen_min, e.m_inner_pen_max, 1);
        run("set_pen_selected", &Cengine::set_pen_selected, 1, 0);
    }
    overlap_group();
    if (e.m_auto_form_long_line) run("form_long_line", &Cengine::form_long_line, 0, e.m_smooth_error);
    if (e.m_auto_mean_smooth) {
        // A setting of 0 still smooths once and one of 9 smooths five times. Each pass is a step
        // of its own, so progress moves and a stop can act between passes.
        const int n = std::clamp(e.m_smooth_passes, 1, 5);
        for (int k = 0; k < n; ++k) run("smooth", &Cengine::smooth, 0, 0);
        del_mid_after(e.m_min_smooth_error * 0.5);
    }
    if (e.m_auto_insert_smooth) run("smooth", &Cengine::smooth, 100, 0);
    if (e.m_auto_form_arc) {
        // Kept across the two arc steps so that whatever they leave in the setting does not reach
        // later steps or outlast the chain.
        const int arc_mode = e.m_arc_mode;
        run("form_arc", &Cengine::form_arc, 0, e.m_smooth_error);
        run("smash_arcs", &Cengine::smash_arcs, 0);
        e.m_arc_mode = arc_mode;
        del_mid_after(e.m_min_smooth_error * 0.5);
    }
    if (e.m_select_nc_hole) run("select_holes", &Cengine::select_holes, e.m_hole_sp, e.m_hole_max_size, 0);
    if (e.m_select_nc_text)
        run("select_text_marks", &Cengine::select_text_marks, e.m_text_mark_sp, e.m_text_mark_max_size, 0);
    sort_group();
    if (e.m_auto_near_prior)
        run("sort_pieces_near", &Cengine::sort_pieces_near, e.m_near_prior_start, e.m_sort_weight, 1, 1);
    if (e.m_auto_round1_sp4) rounding(4, e.m_round_dist, e.m_round1_sp4_dist, 1);
    if (e.m_auto_round2_sp4) rounding(4, e.m_round2_sp4_err, e.m_round2_sp4_max_angle, 2);
    if (e.m_auto_round2_sp1) rounding(1, e.m_round2_sp1_err, e.m_round2_sp1_max_angle, 2);
    if (e.m_pen_offset_type != 0) run("offset_eccentric", &Cengine::offset_eccentric, e.m_pen_offset_type);
    if (e.m_auto_change_start2) {
        const int m = e.m_change_start_mode2;
        // The entry is an index into the table, so it is checked against both ends: entry 4 gives
        // type 1, entry 12 gives 29, and 13 or a negative value adds no step.
        if (m >= 0 && m < static_cast<int>(std::size(kStartTypes2)))
            run("change_start", &Cengine::change_start, kStartTypes2[m], 0);
    }
    if (e.m_after_open_curve_points)
        run("insert_curve_points", &Cengine::insert_curve_points, 10, e.m_curve_pt_gap, e.m_curve_pt_len);
    if (e.m_auto_forward_cut) run("forward_cut", &Cengine::forward_cut, 0);
    if (e.m_auto_do_overcut) overcut_step();
    if (e.m_close_to_axis) run("close_to_axis", &Cengine::close_to_axis);
    if (e.m_last_page_closed_only) run("only_closed", &Cengine::only_closed);
    if (e.m_auto_break_long) break_group(0);
    if (e.m_auto_break_at_workrect) break_group(1);
    if (e.m_auto_insert_mid) run("insert_mid_points", &Cengine::insert_mid_points, e.m_mid_point_gap, 0);
    if (e.m_auto_inner_sort) {
        const int m = e.m_inner_sort_kind;
        // Entries 0 to 8 stand for themselves, 9 becomes 12 and 10 becomes 13; an entry outside
        // the table leaves the sort out.
        if (m >= 0 && m < static_cast<int>(std::size(kInnerSortKinds)))
            run("sort_key_ops", &Cengine::sort_key_ops, kInnerSortKinds[m], e.m_sort_weight, 0, 0);
    }
    // The one step under no switch, so the count is at least 1 even with everything turned off.
    run("del_near_points", &Cengine::del_near_points, 0.0003);
}

}  // namespace

// The pointers lead into the engine passed in, so writing through them changes its settings, and
// they are good only while it lives. Choices with several values, such as m_auto_rotate,
// m_auto_del_overlap, m_sort_prior and m_industry_process, are not in the list.
std::vector<int*> after_open_switches(Cengine& e) {
    return {&e.m_auto_del_repeat, &e.m_auto_del_near, &e.m_smooth_del_mid, &e.m_auto_merge_linked,
            &e.m_auto_merge_near, &e.m_part_tail_i_notch, &e.m_auto_del_isolate, &e.m_del_z_shape,
            &e.m_del_sharp_corner, &e.m_sharp_groove, &e.m_same_circle_to_sp7, &e.m_cross_to_circle,
            &e.m_reduce_sp7_mark, &e.m_auto_del_frame, &e.m_auto_make_piece, &e.m_auto_anticlockwise,
            &e.m_auto_clockwise, &e.m_auto_outer_to_sp4, &e.m_text_behind, &e.m_text_behind_corner,
            &e.m_text_piece_size, &e.m_auto_change_start, &e.m_auto_v_to_v, &e.m_auto_resize_v, &e.m_auto_u_to_v,
            &e.m_auto_t_to_v, &e.m_auto_i_to_v, &e.m_auto_round_v, &e.m_auto_select_t, &e.m_auto_t_to_i,
            &e.m_auto_select_v, &e.m_auto_select_i, &e.m_auto_u_to_i, &e.m_auto_v_to_i, &e.m_auto_short_to_sp1,
            &e.m_auto_inner_to_sp1, &e.m_auto_form_long_line, &e.m_auto_mean_smooth, &e.m_auto_insert_smooth,
            &e.m_auto_form_arc, &e.m_select_nc_hole, &e.m_select_nc_text, &e.m_auto_near_prior,
            &e.m_auto_round1_sp4, &e.m_auto_round2_sp4, &e.m_auto_round2_sp1, &e.m_auto_change_start2,
            &e.m_after_open_curve_points, &e.m_auto_forward_cut, &e.m_auto_do_overcut, &e.m_close_to_axis,
            &e.m_last_page_closed_only, &e.m_auto_break_long, &e.m_auto_break_at_workrect, &e.m_auto_insert_mid,
            &e.m_auto_inner_sort};
}

// Calls no engine step and puts the settings back, so it can be asked without changing the
// drawing.
int after_open_steps(Cengine& e) { return Chain(e).count(); }

void time_after_open_steps(std::vector<AfterOpenStepTime>* out) { g_step_times = out; }

// Counts the steps first, because the progress scope needs the total, then copies the drawing
// where a cancel is offered, and runs the chain. The result is 0 whether it completed or was
// stopped, so a caller cannot tell the two apart by it.
int Cengine::after_open(int /*ignored*/) {
    // Judged once, by the vertices the drawing has before the first step, and in force until the
    // function returns.
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    Chain chain(*this);
    const int steps = chain.count();
    vorn::WorkScope work(m_language >= 2 ? "after-open processing" : "打开后处理", steps);
    chain.hold_from_environment(steps);
    // A chain stopped half way would leave a drawing no setting describes: where the operator
    // can cancel it, the drawing as it was before the chain is kept to come back to. A stop by
    // a signal ends the program, which needs no copy.
    // The copy is storage, not the drawing: making and freeing it opens no edit.
    struct Quiet {
        Cengine& e;
        // A counter and not a flag, so it can nest inside another such stretch, and the destructor
        // lowers it again also when a copy throws. The piece loops in worker_steps.cpp take a
        // count above 0 as an edit already open.
        explicit Quiet(Cengine& e) : e(e) { ++e.m_no_edits; }
        ~Quiet() { --e.m_no_edits; }
    };
    std::vector<std::unique_ptr<Cpiece>> pieces;
    std::vector<Cremark> remarks;
    // Taken after count(), which has put its own changes back, so these are the values from before
    // the chain.
    const ChainSettings settings(*this);
    // Decided once, before the first step, so that later tests agree with whether a copy was
    // really made.
    const bool keep = vorn::work_cancel_offered() && !vorn::stop_requested();
    if (keep) {
        Quiet quiet(*this);
        pieces.reserve(m_pieces.size());
        for (const auto& p : m_pieces) pieces.push_back(std::make_unique<Cpiece>(*p));
        remarks = m_remarks;
    }
    chain.report_to(&work);
    chain.all();
    chain.report_hold();
    if (keep && !vorn::stop_requested()) {
        Quiet quiet(*this);
        pieces.clear();
    }
    if (keep && vorn::stop_requested()) {
        // An edit that a step of the chain has already opened keeps its value; only a closed or
        // selection-only one is marked open, before delete_all_pieces() changes the drawing.
        if (m_pending_edit == 0 || m_pending_edit == kEditSelectionOnly) m_pending_edit = 10;  // as a restore: no snapshot
        delete_all_pieces();
        m_pieces = std::move(pieces);
        m_remarks = std::move(remarks);
        // Among others this brings m_mirrored_once back, so a later chain is not refused the
        // mirroring that was undone here.
        settings.put_back(*this);
        clear_selection();
        m_has_arcs = 1;  // arcs the chain turned into chords may be back
        show_output_line(lang_text("after-open processing stopped: the drawing is as it was opened",
                                   "打开后处理已停止: 图形保持打开时的样子"));
    }
    return 0;
}

// Replaces any earlier backup. These copies live in the engine and outlast the chain, unlike the
// ones after_open() keeps for a cancel.
int Cengine::save_original_pieces() {
    m_opened_pieces.clear();
    m_opened_pieces.reserve(m_pieces.size());
    for (const auto& p : m_pieces) m_opened_pieces.push_back(std::make_unique<Cpiece>(*p));
    m_opened_remarks = m_remarks;
    return 0;
}

int Cengine::restore_original_pieces() {
    delete_all_pieces();
    m_pieces.reserve(m_opened_pieces.size());
    // Copied and not moved, so the backup stays whole and the drawing can be restored from it
    // again.
    for (const auto& p : m_opened_pieces) m_pieces.push_back(std::make_unique<Cpiece>(*p));
    m_remarks = m_opened_remarks;
    return 0;
}
