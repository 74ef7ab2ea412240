// The table-height map: the grid of measured table heights the machine corrects its tool depth
// with, its ".het" file and the pure parts of its transfers. The CvornDoc methods that check,
// load, save, upload and download it are in commands/height_transfer.cpp; the machine applies
// the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The grid holds 1000 x 240 points, row-major; a map of rows x cols intervals uses the first
// (rows + 1) x (cols + 1) of them, so rows stays below 1000 and cols below 240.
inline constexpr int kHeightGridRows = 1000;
inline constexpr int kHeightGridCols = 240;
inline constexpr size_t kHeightGridPoints = size_t(kHeightGridRows) * kHeightGridCols;
inline constexpr int kHeightMinIntervals = 5;
// Marker, rows, cols, then the whole grid: every ".het" file has this size.
inline constexpr size_t kHeightFileSize = 12 + kHeightGridPoints * 8;
// The machine listens for the height exchanges here on both transports.
inline constexpr int kHeightPort = 1234;
// Tries of the opening handshake and of every request.
inline constexpr int kHeightTries = 5;
// A flatter table was not measured; a more uneven one was measured wrongly (mm).
inline constexpr double kHeightMinSpread = 0.1;
inline constexpr double kHeightMaxSpread = 10.0;

// Waits of the height transfers. The machines need them; the tests shorten them, the program
// never changes them.
struct HeightTiming {
    uint32_t reply_ms = 400;     // send deadline and reply wait of one request
    uint32_t udp_open_ms = 400;  // the same for the opening handshake over UDP
    uint32_t tcp_open_ms = 800;  // ... and over TCP
};
extern HeightTiming g_height_timing;

// A map of this many intervals fits the grid and is large enough to correct anything.
inline bool height_size_ok(int rows, int cols) {
    return rows >= kHeightMinIntervals && cols >= kHeightMinIntervals && rows < kHeightGridRows &&
           cols < kHeightGridCols;
}

// Index of point (i, j) in the grid.
inline size_t height_index(int i, int j) { return size_t(i) * kHeightGridCols + size_t(j); }

// The values of a "ghs" or "ght" reply: its first four characters are skipped, then up to 10
// signed decimal values separated by single characters, ended by ")". A value that is not a
// number, or lies beyond the int range, ends the parse and sets value 0 to 0. All ten are
// cleared first.
void parse_height_values(std::string_view reply, int values[10]);

// How a map of rows x cols intervals over the grid fares: 0 valid, 1 bad size or flat table,
// 2 too uneven (or a height that is no number); *en and *zh the message of a refusal.
int check_height_map(int rows, int cols, const double* grid, const char** en, const char** zh);
