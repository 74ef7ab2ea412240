// Head send lists of a paged job: a drawing of 1,000,000 vertices over 100 pages, built page by
// page as a send does (page window, selection, the page snapshots, the list and page table).
// Beside it, plain_pass_ms: one loop over the same drawing that reads every vertex and measures
// every box, the least any drawing-wide step costs. VORN_BENCH_SHORT=1 builds 3 pages.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/page_table.h"
#include "geometry/path_group.h"
#include "bench_size.h"
#include "plain_pass.h"

namespace {

const int kPages = bench_size(100, 3);
constexpr int kPiecesPerPage = 200;
constexpr int kVerticesPerPiece = 50;  // 100 x 200 x 50 = 1,000,000
constexpr double kPageLength = 2400;   // one work length: every page starts where the last ended

void make_drawing() {
    theEngine.new_document(nullptr);
    for (int page = 0; page < kPages; ++page)
        for (int k = 0; k < kPiecesPerPage; ++k) {
            double x = page * kPageLength + (k % 20) * 95.0 + 1, y = (k / 20) * 140.0 + 1;
            Cpline pl;
            pl.sp = 1 + k % 3;
            for (int i = 0; i < kVerticesPerPiece - 1; ++i) {
                double a = 2 * kPi * i / (kVerticesPerPiece - 1);
                pl.points.emplace_back(x + 40 + 40 * std::cos(a), y + 60 + 60 * std::sin(a));
            }
            pl.points.push_back(pl.points.front());
            Cpiece p(pl);
            theEngine.add_piece(p);
        }
    theEngine.end_edit(1);
}

void BM_PagedSendLists(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn_bench_XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    theEngine.m_log_dir = dir + "/";
    theEngine.m_work_x = 2400;
    theEngine.m_work_y = 1500;
    theEngine.m_paging_on = 1;
    theEngine.m_beams = 0;
    make_drawing();
    for (auto _ : state) {
        theEngine.reset_page_state();
        if (theEngine.build_send_lists(0, 1) != 0) {
            state.SkipWithError("paged build failed");
            break;
        }
        if (theEngine.m_page_tables[0].size() != static_cast<size_t>(kPages)) {
            state.SkipWithError(("pages: " + std::to_string(theEngine.m_page_tables[0].size())).c_str());
            break;
        }
        benchmark::DoNotOptimize(theEngine.m_head_lists[0].data());
    }
    state.counters["vertices"] = theEngine.send_list_points(1);
    state.counters["plain_pass_ms"] = plain_pass_ms();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PagedSendLists)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
