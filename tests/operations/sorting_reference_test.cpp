// The sorts against a plain transcription of their scans: one move per winner, every
// candidate compared in list order, on seeded drawings whose coordinates lie on a coarse
// grid, so keys tie and starts coincide all the time.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "sorting_reference.h"

namespace {

using namespace sortref;

// Pieces of one to three polylines on a 5 mm grid; about one in four repeats the one before.
void seeded_drawing_reference(unsigned seed, int n) {
    std::mt19937 rng(seed);
    auto grid = [&] { return 5.0 * static_cast<int>(rng() % 11); };
    const int pens[] = {0, 1, 1, 2, 7, 3};
    for (int t = 0; t < n; ++t) {
        if (t > 0 && rng() % 4 == 0) {
            auto copy = std::make_unique<Cpiece>(*theEngine.m_pieces.back());
            copy->tag = t;
            theEngine.m_pieces.push_back(std::move(copy));
            continue;
        }
        auto p = std::make_unique<Cpiece>();
        int plines = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < plines; ++k) {
            auto pl = std::make_unique<Cpline>();
            int verts = 2 + static_cast<int>(rng() % 2);
            for (int v = 0; v < verts; ++v) pl->points.emplace_back(grid(), grid());
            pl->sp = pens[rng() % 6];
            p->plines.push_back(std::move(pl));
        }
        p->tag = t;
        theEngine.m_pieces.push_back(std::move(p));
    }
}

// Glyph-like outlines 10 m across, each shifted from the last by 60 mm along a row and rows
// 8 mm apart, with coordinates off any binary grid: every piece lies over all the others and
// the keys of neighbours differ in their last bits.
void piled_drawing_reference(int n) {
    for (int t = 0; t < n; ++t) {
        const double x = t % 30 * 60.1, y = t / 30 * 8.3;
        const int shape = t % 3;
        auto p = std::make_unique<Cpiece>();
        auto pl = std::make_unique<Cpline>();
        pl->points.emplace_back(x + 0.7 + shape * 1700.3, y + 9000.1);
        pl->points.emplace_back(x + 5100.9, y + 0.3 + shape * 2300.7);
        pl->points.emplace_back(x + 10000.3 - shape * 900.1, y + 10000.7);
        pl->sp = 1;
        p->plines.push_back(std::move(pl));
        p->tag = t;
        theEngine.m_pieces.push_back(std::move(p));
    }
}

// Rays out of the origin and back, cut at each return as the read cuts such a path: every piece
// starts and ends at the origin, and on a 5 mm grid whole groups share each box edge and corner,
// so most keys tie with many others.
void returns_drawing_reference(int n) {
    for (int t = 0; t < n; ++t) {
        const double a = t * 2.399963, r = 20 + t % 7 * 5;
        auto pl = std::make_unique<Cpline>();
        pl->points = {{0, 0}, {5 * std::round(r * std::cos(a) / 5), 5 * std::round(r * std::sin(a) / 5)}, {0, 0}};
        pl->sp = t % 5 == 0 ? 2 : 1;
        auto p = std::make_unique<Cpiece>();
        p->plines.push_back(std::move(pl));
        p->tag = t;
        theEngine.m_pieces.push_back(std::move(p));
    }
}

class SortingReference : public EngineTest {};

TEST_F(SortingReference, NearSort) {
    for (unsigned seed : {0u, 1u, 2u, 3u})  // 0: rays out of one point and back
        for (int same_pen : {0, 1})
            for (int move_first : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " same pen " << same_pen << " first " << move_first);
                theEngine.new_document(nullptr);
                if (seed == 0)
                    returns_drawing_reference(1500);
                else
                    seeded_drawing_reference(seed, 1500);
                std::vector<R> want = model();
                near_sort(want, move_first, same_pen);
                theEngine.sort_pieces_near(0, 6, move_first, same_pen);
                expect_same(want);
            }
}

TEST_F(SortingReference, DirectionalModes) {
    const int modes[] = {0,   1,   2,   10,  11,  12,  20,  21,  22,  50,  51,  52,  100, 101,
                         102, 150, 151, 152, 200, 201, 202, 210, 211, 212, 220, 221, 222};
    for (int mode : modes)
        for (double w : {6.0, 0.5, 1e7})
            for (int kind : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " weight " << w << " drawing " << kind);
                theEngine.new_document(nullptr);
                if (kind == 0)
                    seeded_drawing_reference(10 + mode, 1000);
                else if (kind == 1)
                    piled_drawing_reference(600);
                else
                    returns_drawing_reference(1000);
                std::vector<R> want = model();
                directional(want, mode, w, 1);
                theEngine.sort_pieces_directional(mode, w, 1);
                expect_same(want);
            }
}

TEST_F(SortingReference, Zones) {
    for (int type = 1; type <= 4; ++type)
        for (int edge = 0; edge <= 2; ++edge)
            for (double gap : {0.0, 5.0, 40.0}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " edge " << edge << " gap " << gap);
                theEngine.new_document(nullptr);
                seeded_drawing_reference(100 + type * 10 + edge, 1500);
                std::vector<R> want = model();
                zones(want, type, gap, edge);
                theEngine.sort_pieces_zones(type, gap, edge);
                expect_same(want);
            }
}

}  // namespace
