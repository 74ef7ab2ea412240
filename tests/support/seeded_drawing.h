// The seeded drawings that the indexed operations are compared with their plain loops on:
// lines grouped into pieces in order, and the engine's drawing replaced by a copy of one.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "geometry/closed_test.h"
#include "geometry/path_group.h"

using Pieces = std::vector<std::unique_ptr<Cpiece>>;

// Each piece takes the next line and as many more as more() says, while lines are left.
template <class More>
Pieces group_lines(std::vector<Cpline>& lines, More more) {
    Pieces pieces;
    for (size_t k = 0; k < lines.size();) {
        auto pc = std::make_unique<Cpiece>();
        for (int in = 1 + more(); in > 0 && k < lines.size(); --in) {
            lines[k].calc_box(1);
            pc->plines.push_back(std::make_unique<Cpline>(lines[k++]));
        }
        pieces.push_back(std::move(pc));
    }
    return pieces;
}

// The engine's drawing replaced by a copy of d, without an undo snapshot.
inline void load_copy(const Pieces& d) {
    theEngine.new_document(nullptr);
    for (const auto& p : d) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(*p));
}

// Repeats in every way the repeat search takes them, shuffled: copies of a line exact, reversed,
// moved within the tolerance 0.2 and in chains of such moves (a copy of a copy), of another
// pen; closed outlines whose end is 0.02 short of their start (the closed test snaps it) beside
// copies closed exactly, and outlines 0.05 short of closing along their last side beside a copy
// 0.17 longer (a repeat only once the snap closed the first); open lines with arcs; three-point
// lines; a stack of one shape copied forty times; and sprays of six hundred and of two hundred
// strokes up and right from one point, some of them twice, each with every box's lower corner
// in one cell and the upper corners spread over a few. Some pieces hold several lines.
inline Pieces repeats_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto coord = [&](double span) { return std::round(std::uniform_real_distribution<double>(0, span)(rng) * 100) / 100; };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    auto shape = [&](double x, double y) {
        Cpline pl;
        pl.sp = 1 + pick(3);
        pl.selected = pick(3) == 0;
        const int kind = pick(4);
        if (kind == 0) {  // an outline, open by 0.02 now and then
            const double w = 2 + coord(10), h = 2 + coord(10);
            pl.points = {{x, y}, {x + w, y}, {x + w, y + h}, {x + coord(2), y + h + coord(2)}, {x, y + h}, {x, y}};
            if (pick(2)) pl.points.back().x += 0.02;
        } else if (kind == 1) {
            pl.points = {{x, y}, {x + 1 + coord(5), y + coord(3)}, {x + 3 + coord(5), y}};
        } else {
            const int n = 2 + pick(6);
            for (int k = 0; k < n; ++k) pl.points.emplace_back(x + k * (1 + coord(4)), y + coord(4));
            if (kind == 3)
                for (size_t k = 1; k < pl.points.size(); ++k) pl.points[k].bulge = pick(2) ? 0.0 : 0.3;
        }
        return pl;
    };
    auto copy_of = [&](Cpline cp) {
        switch (pick(6)) {
            case 0: cp.reverse(); break;
            case 1: cp.move(0.1, -0.1); break;
            case 2: cp.move(0.3, 0); break;
            case 3: cp.sp = cp.sp % 3 + 1; break;
            case 4:
                if (cp.count() > 3 && closes(cp, 1)) cp.points.back() = cp.points.front();
                break;
            default: break;
        }
        cp.selected = pick(3) == 0;
        return cp;
    };
    while (static_cast<int>(lines.size()) < count) {
        Cpline pl = shape(coord(400), coord(400));
        lines.push_back(pl);
        for (int copies = pick(4); copies > 0; --copies) {
            if (pick(3) == 0)
                pl.move(0.15, 0);
            else
                pl = copy_of(pl);
            lines.push_back(pl);
        }
    }
    for (int k = 0; k < 30; ++k) {
        const double x = 700 + coord(100), y = coord(400), w = 3 + coord(5), h = 3 + coord(5);
        Cpline open;
        open.sp = 1;
        open.points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y + 0.05}};
        Cpline longer = open;
        longer.points = {{x, y}, {x + w + 0.085, y}, {x + w + 0.085, y + h}, {x, y + h}, {x, y}};
        lines.push_back(open);
        lines.push_back(longer);
    }
    const Cpline stacked = shape(500, 500);
    for (int k = 0; k < 40; ++k) lines.push_back(k % 4 ? stacked : copy_of(stacked));
    for (const auto& [from, count, length] : {std::tuple{600.0, 600, 5.0}, std::tuple{650.0, 200, 2.5}})
        for (int k = 0; k < count; ++k) {
            Cpline pl;
            pl.sp = 1 + k % 3;
            const double a = k * kPi / 2 / count;
            pl.points = {{from, from}, {from + length * std::cos(a), from + length * std::sin(a)}};
            lines.push_back(pl);
            if (k % 7 == 0) lines.push_back(copy_of(pl));
        }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(10) == 0 ? pick(3) : 0; });
}
