// The drawing of the after-open benchmarks (bench/after_open_bench.cpp, and the speed-up of
// the chain on more threads in bench/parallel_ops_bench.cpp) and the settings that switch every
// step of the chain on.
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "flows/after_open.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

namespace after_open_drawing {

constexpr double kPiRad = 3.1415926535898;

struct Drawing {
    std::vector<std::unique_ptr<Cpiece>> pieces;
    std::vector<Cremark> remarks;
};

inline Cpline pline(int sp, std::vector<Cpt> pts) {
    Cpline pl;
    pl.sp = sp;
    pl.points = std::move(pts);
    pl.calc_box(1);
    return pl;
}

// Rows of 14 x 10 mm cells, each with one of: a closed rectangular outline (pen 4), one in
// ten with a V notch in its bottom edge; a zigzag stroke (pen 1 or 2, one in five repeated,
// ending 0 to 0.3 mm short of the cell's end); or a small closed 10-gon (pen 3). One outline
// in a thousand holds a text. Outlines start at their notch or at a chamfered corner: one
// that ends at a square corner makes the tail I-notch step scan the whole drawing for it.
inline Drawing make_drawing() {
    const int vertices = bench_size(1000000, 5000);
    Drawing d;
    std::mt19937 rng(23);
    int count = 0;
    for (int i = 0; count < vertices; ++i) {
        const double x0 = (i % 100) * 14.0, y0 = (i / 100) * 10.0;
        std::vector<Cpline> made;
        switch (i % 3) {
        case 0:
            if (i % 30 == 0) {
                made.push_back(pline(4, {{x0 + 5, y0 + 1.5}, {x0 + 6, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 3},
                                         {x0 + 10, y0 + 6}, {x0 + 5, y0 + 6}, {x0, y0 + 6}, {x0, y0}, {x0 + 4, y0},
                                         {x0 + 5, y0 + 1.5}}));
            } else {
                made.push_back(pline(4, {{x0 + 1, y0}, {x0 + 7, y0}, {x0 + 13, y0}, {x0 + 13, y0 + 4},
                                         {x0 + 13, y0 + 8}, {x0 + 6, y0 + 8}, {x0, y0 + 8}, {x0, y0 + 4},
                                         {x0, y0 + 1}, {x0 + 1, y0}}));
            }
            if (i % 3000 == 0) d.remarks.push_back(Cremark{0, x0 + 5, y0 + 3, 2, 0, "T" + std::to_string(i)});
            break;
        case 1: {
            const double gap = (rng() % 4) * 0.1;
            std::vector<Cpt> pts;
            for (int k = 0; k < 10; ++k) pts.push_back({x0 + k * (14 - gap) / 9, y0 + 2 + (k % 2) * 1.2});
            made.push_back(pline(1 + i % 2, pts));
            if (i % 5 == 1) made.push_back(made.back());
            break;
        }
        default: {
            std::vector<Cpt> pts;
            for (int k = 0; k <= 10; ++k)
                pts.push_back({x0 + 5 + 1.5 * std::cos(k * kPiRad / 5), y0 + 5 + 1.5 * std::sin(k * kPiRad / 5)});
            made.push_back(pline(3, pts));
            break;
        }
        }
        for (Cpline& pl : made) {
            count += static_cast<int>(pl.points.size());
            auto pc = std::make_unique<Cpiece>();
            pc->plines.push_back(std::make_unique<Cpline>(pl));
            d.pieces.push_back(std::move(pc));
        }
    }
    std::shuffle(d.pieces.begin(), d.pieces.end(), rng);
    return d;
}

// Every switch of the chain on; the lists at entries that call an operation.
inline void configure(Cengine& e) {
    for (int* s : after_open_switches(e)) *s = 1;
    e.m_near_dist = 0.2;
    e.m_mark_mode = 0, e.m_beams = 0;
    e.m_auto_rotate = 1, e.m_industry_process = 2, e.m_text_center = 3, e.m_auto_del_overlap = 4;
    e.m_sort_prior = 1, e.m_near_prior_judge = 1, e.m_near_prior_consider = 0, e.m_near_prior_start = 0;
    e.m_pen_offset_type = 1, e.m_auto_overcut_mode = 1, e.m_consider_other = 1;
    e.m_change_start_mode = 0, e.m_change_start_mode2 = 4, e.m_inner_sort_kind = 1;
    e.m_smooth_passes = 2;
}

}  // namespace after_open_drawing
