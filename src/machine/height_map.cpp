// The table-height map's pure parts: the reply values of its transfers and the check of a map.
// The CvornDoc methods that check, load, save, upload and download it are in
// commands/height_transfer.cpp.
#include "machine/height_map.h"

#include <algorithm>
#include <cmath>

#include "machine/link_exchange.h"

HeightTiming g_height_timing;

void parse_height_values(std::string_view reply, int values[10]) { parse_reply_values(reply, values); }

int check_height_map(int rows, int cols, const double* grid, const char** en, const char** zh) {
    if (!height_size_ok(rows, cols)) {
        *en = "param error!";
        *zh = " 参数有错误";
        return 1;
    }
    // The extremes start from the first point: fixed starting values would hide a table that
    // lies wholly below or above them.
    double lo = grid[0], hi = grid[0];
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            double h = grid[height_index(i, j)];
            if (!std::isfinite(h)) {  // its comparisons are all false: it would pass as a number
                *en = "height error2! ";
                *zh = "台面数据有错误,误差太大";
                return 2;
            }
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    }
    const double spread = std::fabs(hi - lo);
    if (spread < kHeightMinSpread) {
        *en = "height error1! ";
        *zh = "台面数据有错误,没测台面";
        return 1;
    }
    if (spread > kHeightMaxSpread) {
        *en = "height error2! ";
        *zh = "台面数据有错误,误差太大";
        return 2;
    }
    return 0;
}
