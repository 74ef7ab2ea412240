// A main flow of 150 rows of whole-drawing operations (value rows and sub-flow rows among them)
// run by the flow runner on a drawing of 1,000,000 vertices, beside the same operations called
// directly in the same order in the same run: the bound. Both drawings are compared vertex by
// vertex and the runner's overhead over the direct calls is printed (goal: at most 5%).
// VORN_BENCH_SHORT=1 runs 20,000 vertices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench_size.h"
#include "drawings.h"
#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

Cpline pline(int sp, std::vector<Cpt> pts) {
    Cpline pl;
    pl.sp = sp;
    pl.points = std::move(pts);
    pl.calc_box(1);
    return pl;
}

// Cells of 14 x 10 mm: closed outlines of 20 vertices turning either way, with a near point
// and straight mid points (pen 2 or 3), and open zigzag strokes of 10 vertices (pen 1).
std::vector<std::unique_ptr<Cpiece>> make_drawing() {
    const int vertices = bench_size(1000000, 20000);
    std::vector<std::unique_ptr<Cpiece>> d;
    std::mt19937 rng(31);
    int count = 0;
    for (int i = 0; count < vertices; ++i) {
        const double x0 = (i % 400) * 14.0, y0 = (i / 400) * 10.0;
        std::vector<Cpt> pts;
        int sp = 1;
        if (i % 2 == 0) {
            sp = 2 + (i / 2) % 2;
            for (int k = 0; k < 5; ++k) pts.push_back({x0 + 2 * k, y0});
            pts.push_back({x0 + 10, y0 + 0.05});  // nearly on the edge: a near point
            for (int k = 1; k < 4; ++k) pts.push_back({x0 + 10, y0 + 2 * k});
            for (int k = 0; k < 5; ++k) pts.push_back({x0 + 10 - 2.5 * k, y0 + 8});
            for (int k = 0; k < 4; ++k) pts.push_back({x0, y0 + 8 - 2 * k});
            pts.push_back({x0, y0});
            if (sp == 3) std::reverse(pts.begin(), pts.end());
        } else {
            for (int k = 0; k < 10; ++k) pts.push_back({x0 + k * 1.3, y0 + 2 + (k % 2) * (0.3 + (rng() % 5) * 0.1)});
        }
        count += static_cast<int>(pts.size());
        auto pc = std::make_unique<Cpiece>();
        pc->plines.push_back(std::make_unique<Cpline>(pline(sp, std::move(pts))));
        d.push_back(std::move(pc));
    }
    std::shuffle(d.begin(), d.end(), rng);
    return d;
}

const std::vector<std::unique_ptr<Cpiece>>& master() {
    static const auto d = make_drawing();
    return d;
}

int master_vertices() { return vertex_count(master()); }

struct Step {
    int code;
    double value;
    std::function<void(Cengine&)> direct;  // what the row runs, written out
};

// The operations of the two sub flows, and the cycle of main-flow rows that calls them.
std::vector<Step> sub_flow_1() {
    return {
        {1003, 0, [](Cengine& e) { e.del_near_points(e.m_near_dist); }},
        {2002, 0, [](Cengine& e) { e.select_all(); }},
        {3002, 0, [](Cengine& e) { e.reverse_selected(); }},
        {2001, 0, [](Cengine& e) { e.clear_selection(); }},
    };
}

std::vector<Step> sub_flow_2() {
    return {
        {4039, 2.0, [](Cengine& e) { e.m_sort_weight = 2.0; }},
        {1077, 0, [](Cengine& e) { e.change_start(1, 0); }},
        {1001, 0, [](Cengine& e) { e.close_to_axis(); }},
    };
}

std::vector<Step> cycle() {
    auto run_all = [](std::vector<Step> steps) {
        return [steps](Cengine& e) {
            for (const Step& s : steps) s.direct(e);
        };
    };
    return {
        {4001, 0.2, [](Cengine& e) { e.m_near_dist = 0.2; }},
        {1003, 0, [](Cengine& e) { e.del_near_points(e.m_near_dist); }},
        {1004, 0, [](Cengine& e) { e.del_mid_points(e.m_chord_tol); }},
        {1038, 0, [](Cengine& e) { e.rotate_all(1.5707963267949, 0.0, 0.0), e.close_to_axis(); }},
        {1039, 0, [](Cengine& e) { e.rotate_all(-1.5707963267949, 0.0, 0.0), e.close_to_axis(); }},
        {1010, 0, [](Cengine& e) { e.clear_selection(), e.select_clockwise(0), e.reverse_selected(); }},
        {1011, 0, [](Cengine& e) { e.clear_selection(), e.select_anticlockwise(0), e.reverse_selected(); }},
        {1021, 0, [](Cengine& e) { e.change_start(20, 0); }},
        {5001, 0, run_all(sub_flow_1())},
        {2034, 0, [](Cengine& e) { e.select_clockwise(0); }},
        {2003, 0, [](Cengine& e) { e.invert_selection(); }},
        {3002, 0, [](Cengine& e) { e.reverse_selected(); }},
        {2001, 0, [](Cengine& e) { e.clear_selection(); }},
        {4048, 1.0, [](Cengine& e) { e.m_zoom_scale = 1.0; }},
        {5002, 0, run_all(sub_flow_2())},
    };
}

void set_table(flow_table& t, const std::vector<Step>& steps) {
    t.rows = static_cast<int>(steps.size());
    for (int i = 0; i < t.rows; ++i) t.code[i] = steps[i].code, t.checked[i] = 1, t.param[i] = steps[i].value;
}

// 150 main-flow rows: the cycle ten times.
std::vector<Step> main_flow() {
    std::vector<Step> rows;
    while (rows.size() < kFlowRows)
        for (Step& s : cycle()) rows.push_back(std::move(s));
    rows.resize(kFlowRows);
    return rows;
}

void load() {
    Cengine& e = theEngine;
    load_copy(master(), true);
    e.m_near_dist = 0.5;
    e.m_chord_tol = 0.01;
    e.m_sort_weight = 1.0;
    e.m_zoom_scale = 1.0;
}


// Bit for bit: every piece, polyline, pen, selection and vertex.
// The flow and the direct calls run by turns, each first in every other round so that neither
// gains from the other's warm caches; the best time of each counts.
void BM_FlowRunner150Rows(benchmark::State& state) {
    const std::vector<Step> rows = main_flow();
    Cengine& e = theEngine;
    for (flow_table& t : e.m_flows) t = flow_table{};
    set_table(e.m_flows[0], rows);
    set_table(e.m_flows[1], sub_flow_1());
    set_table(e.m_flows[2], sub_flow_2());
    double flow_best = 1e300, direct_best = 1e300;
    bool alike = true;
    int round = 0, left = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Cpiece>> first;
        for (int turn = 0; turn < 2; ++turn) {
            const bool flow = (turn == 0) == (round % 2 == 0);
            state.PauseTiming();
            load();
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            if (flow)
                e.run_flow(0, 0, 0);
            else
                for (const Step& s : rows) s.direct(e);
            const double ms = ms_since(t0);
            state.PauseTiming();
            (flow ? flow_best : direct_best) = std::min(flow ? flow_best : direct_best, ms);
            e.end_edit(1);
            if (turn == 0) {
                first = std::move(e.m_pieces);
                e.m_pieces.clear();
                left = static_cast<int>(first.size());
            } else {
                alike = alike && same_pieces(first, e.m_pieces);
            }
            state.ResumeTiming();
        }
        ++round;
    }
    e.new_document(nullptr);
    if (!alike) {
        std::fprintf(stderr, "flow runner: the flow and the direct calls left different drawings\n");
        state.SkipWithError("the flow and the direct calls left different drawings");
        return;
    }
    const double overhead = 100.0 * (flow_best - direct_best) / direct_best;
    state.counters["vertices"] = master_vertices();
    state.counters["pieces_left"] = left;
    state.counters["flow_ms"] = flow_best;
    state.counters["direct_ms"] = direct_best;
    state.counters["overhead_pct"] = overhead;
    std::printf("flow of %d rows %.1f ms, direct calls %.1f ms: overhead %.2f%% (goal: at most 5%%)\n",
                static_cast<int>(rows.size()), flow_best, direct_best, overhead);
}
BENCHMARK(BM_FlowRunner150Rows)->Unit(benchmark::kMillisecond)->Iterations(bench_size(4, 2));

}  // namespace
