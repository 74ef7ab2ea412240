// Array copies of a 10-vertex piece of 6 x 5 mm: the Edit menu's fill of a 2400 x 1500 work
// area (399 x 299 places, about 1.2 million vertices) and array-copy mode placing as many
// cells, each beside a plain loop making the same copies (copy, move, append) in the same
// run. Nothing may walk the growing drawing per copy. VORN_BENCH_SHORT=1 fills 240 x 150.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "geometry/path_group.h"

namespace {

Cpiece piece() {
    Cpline pl;
    pl.sp = 1;
    const double xy[10][2] = {{0, 1}, {1, 0}, {5, 0}, {6, 1}, {6, 4}, {5, 5}, {1, 5}, {0, 4}, {0, 2.5}, {0, 1}};
    for (const auto& p : xy) pl.points.emplace_back(p[0], p[1]);
    pl.calc_box(1);
    return Cpiece(pl);
}

void set_work() {
    theEngine.m_work_x = bench_size(2400, 240);
    theEngine.m_work_y = bench_size(1500, 150);
}
int cols() { return static_cast<int>((theEngine.m_work_x - 0.1) / 6); }
int rows() { return static_cast<int>((theEngine.m_work_y - 0.1) / 5); }

void BM_PlainCopyLoop(benchmark::State& state) {
    set_work();
    const Cpiece src = piece();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Cpiece>> out;
        out.reserve(size_t(cols()) * rows());
        for (int i = 0; i < cols(); ++i)
            for (int j = 0; j < rows(); ++j) {
                auto c = std::make_unique<Cpiece>(src);
                c->move(i * 6.0, j * 5.0);
                out.push_back(std::move(c));
            }
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
    state.counters["copies"] = double(cols()) * rows();
}
BENCHMARK(BM_PlainCopyLoop)->Unit(benchmark::kMillisecond);

void BM_ArrayFill(benchmark::State& state) {
    set_work();
    theEngine.m_language = 2;
    size_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        theEngine.new_document(nullptr);
        Cpiece p = piece();
        p.select(1);
        theEngine.add_piece(p);
        theEngine.m_arrcopy_gap_x = theEngine.m_arrcopy_gap_y = 0;
        theEngine.m_arrcopy_direction = 0;
        state.ResumeTiming();
        array_fill(theEngine);
        state.PauseTiming();
        made = theEngine.m_pieces.size();
        state.ResumeTiming();
    }
    state.counters["copies"] = static_cast<double>(made);
    theEngine.new_document(nullptr);
}
BENCHMARK(BM_ArrayFill)->Unit(benchmark::kMillisecond);

void BM_ArrayUpdate(benchmark::State& state) {
    set_work();
    theEngine.new_document(nullptr);
    theEngine.m_array_source.clear();
    theEngine.m_array_source.push_back(std::make_unique<Cpiece>(piece()));
    theEngine.m_array_pitch_x = 6, theEngine.m_array_pitch_y = 5;
    theEngine.m_array_cell[2] = 6, theEngine.m_array_cell[3] = 5;
    theEngine.m_array_cols = cols(), theEngine.m_array_rows = rows();
    for (auto _ : state) {
        array_update(theEngine);
        state.PauseTiming();
        theEngine.new_document(nullptr);
        state.ResumeTiming();
    }
    state.counters["copies"] = double(cols()) * rows();
}
BENCHMARK(BM_ArrayUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
