// The grid of points the drawing-wide passes file ends in: whatever was filed before its first
// query or after, a query gives every id whose point lies in the rectangle, and only ids whose
// point lies within a cell of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "operations/point_grids.h"

namespace {

struct Filed {
    double x, y;
};

// The ids a query must give (points inside the rectangle) and may give (within a cell of it).
std::set<int> inside(const std::vector<Filed>& pts, double x0, double y0, double x1, double y1, double margin) {
    std::set<int> ids;
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].x >= x0 - margin && pts[i].x <= x1 + margin && pts[i].y >= y0 - margin && pts[i].y <= y1 + margin)
            ids.insert(static_cast<int>(i));
    return ids;
}

}  // namespace

// Late points spread over many cells (the filter of late cells grows several times), crowded
// into a few, far from the origin, or in columns too far apart to be found by place; asked of with small rectangles about filed points and empty places, and with
// rectangles wider than the grid.
TEST(PointGrids, QueriesFindEveryPointFiledBeforeOrAfterTheFirst) {
    struct Case {
        const char* name;
        int early, late;
        double spread, offset;
    } cases[] = {
        {"few late", 500, 20, 100, 0},
        {"many late cells", 200, 6000, 300, 0},
        {"late crowd", 300, 3000, 0.5, 0},
        {"far away", 400, 2000, 50, 1e7},
        {"columns far apart", 150, 30, 20000, -5000},
    };
    const double cell = 0.2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> at(c.offset, c.offset + c.spread);
        PointGrid grid(cell, c.offset + c.spread);
        std::vector<Filed> pts;
        auto file = [&] {
            const Filed p{at(rng), at(rng)};
            const int id = static_cast<int>(pts.size());
            pts.push_back(p);
            grid.add(id, p.x, p.y);
        };
        for (int k = 0; k < c.early; ++k) file();
        std::vector<int> found;
        grid.query(0, 0, 0, 0, found);  // sorts what was filed: what follows is filed late
        for (int k = 0; k < c.late; ++k) {
            file();
            if (k % 97 != 0) continue;
            // Between the late filings, about the point just filed, one filed before, and a place
            // maybe empty.
            for (const Filed& q : {pts.back(), pts[rng() % pts.size()], Filed{at(rng), at(rng)}}) {
                const double r = k % 2 ? 0.05 : 0.3;
                grid.query(q.x - r, q.y - r, q.x + r, q.y + r, found);
                const std::set<int> got(found.begin(), found.end());
                const std::set<int> must = inside(pts, q.x - r, q.y - r, q.x + r, q.y + r, 0);
                const std::set<int> may = inside(pts, q.x - r, q.y - r, q.x + r, q.y + r, 2 * cell);
                EXPECT_TRUE(std::includes(got.begin(), got.end(), must.begin(), must.end()));
                EXPECT_TRUE(std::includes(may.begin(), may.end(), got.begin(), got.end()));
            }
        }
        grid.query(c.offset - 1, c.offset - 1, c.offset + c.spread + 1, c.offset + c.spread + 1, found);
        const std::set<int> all(found.begin(), found.end());
        EXPECT_EQ(all.size(), pts.size());
    }
}

// Read in order, the grid gives every id once, as sorting the ids by their cells' columns, rows
// and numbers would: ids filed out of their order, many in one cell, cells either side of the
// origin and of a column's border, points far away, columns too far apart to be counted into,
// and a grid already asked before.
TEST(PointGrids, EachInOrderIsTheOrderOfASortByCellAndNumber) {
    struct Case {
        const char* name;
        int count;
        double spread, offset;
        bool shuffled, asked;
    } cases[] = {
        {"in order", 800, 20, -10, false, false},
        {"shuffled", 800, 20, -10, true, false},
        {"one crowded cell", 500, 0.05, 0.01, true, false},
        {"far away", 600, 50, -1e7, true, false},
        {"asked before", 700, 5, -2.5, true, true},
        {"columns far apart", 300, 20000, -5000, true, false},
    };
    const double cell = 0.2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(23);
        std::uniform_real_distribution<double> at(c.offset, c.offset + c.spread);
        std::vector<int> ids(c.count);
        for (int k = 0; k < c.count; ++k) ids[k] = k;
        if (c.shuffled) std::shuffle(ids.begin(), ids.end(), rng);
        std::vector<Filed> pts(c.count);
        PointGrid grid(cell, std::fabs(c.offset) + c.spread);
        for (int id : ids) {
            pts[id] = {at(rng), at(rng)};
            grid.add(id, pts[id].x, pts[id].y);
        }
        if (c.asked) {
            std::vector<int> found;
            grid.query(c.offset, c.offset, c.offset + c.spread, c.offset + c.spread, found);
            ASSERT_EQ(found.size(), static_cast<size_t>(c.count));
        }
        std::vector<int> plain(ids);
        std::sort(plain.begin(), plain.end(), [&](int a, int b) {
            const int64_t ax = grid.cell(pts[a].x), ay = grid.cell(pts[a].y);
            const int64_t bx = grid.cell(pts[b].x), by = grid.cell(pts[b].y);
            return ax != bx ? ax < bx : ay != by ? ay < by : a < b;
        });
        std::vector<int> read;
        grid.each_in_order([&](int id) { read.push_back(id); });
        EXPECT_EQ(read, plain);
    }
}

// The set of cells answers as asking each cell the rectangle meets of a plain set would: points
// either side of the origin and of the blocks' borders, crowded into one block or spread over
// many (the table grows several times), far from the origin, and cleared and filled again.
TEST(PointGrids, CellSetAnswersAsAPlainSetOfCells) {
    struct Case {
        const char* name;
        int count;
        double spread, offset;
    } cases[] = {
        {"about the origin", 300, 6, -3},
        {"one block", 40, 1.5, 0.05},
        {"spread", 3000, 400, -200},
        {"far away", 500, 30, -1e7},
    };
    const double cell = 0.2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(29);
        std::uniform_real_distribution<double> at(c.offset, c.offset + c.spread);
        const double extent = std::fabs(c.offset) + c.spread;
        CellSet cells(cell, extent);
        std::set<std::pair<int64_t, int64_t>> plain;
        auto index = [&](double v) { return static_cast<int64_t>(std::floor(v / cell)); };
        auto plain_any = [&](double x0, double y0, double x1, double y1) {
            if (plain.empty()) return false;
            const int64_t i0 = index(x0), i1 = index(x1), j0 = index(y0), j1 = index(y1);
            if (i1 - i0 > 8 || j1 - j0 > 8) return true;
            for (int64_t i = i0; i <= i1; ++i)
                for (int64_t j = j0; j <= j1; ++j)
                    if (plain.count({i, j})) return true;
            return false;
        };
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < c.count; ++k) {
                const double x = at(rng), y = at(rng);
                cells.add(x, y);
                plain.insert({index(x), index(y)});
                if (k % 7 != 0) continue;
                // Squares of 1 to 10 cells about the point just added, one near the border of its
                // block, and a place maybe empty.
                const double border_x = 8 * cell * std::floor(x / (8 * cell)) + 1e-3;
                for (const Filed q : {Filed{x, y}, Filed{border_x, y}, Filed{at(rng), at(rng)}}) {
                    for (double r : {0.01, 0.1, 0.35, 0.79, 0.85, 1.1}) {
                        const double dx = r * (k % 3), dy = r * (k % 5 == 0);
                        EXPECT_EQ(cells.any_in(q.x - r, q.y - r + dy, q.x + r - dx, q.y + r),
                                  plain_any(q.x - r, q.y - r + dy, q.x + r - dx, q.y + r))
                            << q.x << " " << q.y << " " << r;
                    }
                }
            }
            cells.clear();
            plain.clear();
            EXPECT_FALSE(cells.any_in(c.offset, c.offset, c.offset + 0.5, c.offset + 0.5));
        }
    }
}

// The column of a coordinate: floor of the cell count, clamped far out; one that is no number
// has a column too (the integer of a NaN is undefined), the lowest, like minus infinity.
TEST(PointGrids, EveryCoordinateHasAColumn) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        double v, cell;
        int64_t column;
    } cases[] = {{0, 1, 0},         {-0.0, 1, 0},      {2.5, 1, 2},       {-2.5, 1, -3},  {7, 2, 3},
                 {1e20, 1, 1000000000000000}, {-1e20, 1, -1000000000000000}, {inf, 1, 1000000000000000},
                 {-inf, 1, -1000000000000000}, {nan, 1, -1000000000000000}, {1, nan, -1000000000000000}};
    for (const Case& c : cases) EXPECT_EQ(grid_index(c.v, c.cell), c.column) << c.v << " / " << c.cell;
}
