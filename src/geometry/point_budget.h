// The points one read may make: a budget set from the file's size and the memory there is, so
// that a small file (a glyph replayed a million times, circles of huge radius) cannot ask for
// gigabytes. Polylines stop growing past it; the reader then refuses the file as too large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

// Points allowed per byte of the file, and the allowance of any file however small. A drawing
// a person makes needs well under a point a byte (the 50 MB benchmark plots about 0.1); at these
// figures a file of 1 MB makes at most about 5 million points, read or refused within seconds
// and a few hundred megabytes, and every curve is counted before it is flattened.
constexpr uint64_t kPointsPerByte = 2;
constexpr uint64_t kPointsBase = 3'000'000;
// DXF says a circle or an arc in some 70 bytes, and CAD drawings are full of small ones: a sheet
// of 1.5 to 10 mm holes makes 2.4 points a byte at the default near distance, 3 at 0.16. A 50 MB
// drawing of them is read whole; 1 MB of DXF still makes at most about 7 million points.
constexpr uint64_t kDxfPointsPerByte = 4;
// Memory a point costs as a read goes on: the working path, its piece and an undo snapshot.
constexpr uint64_t kBytesPerPoint = 128;
// What a stroke of a text costs the steps after the read (clean-ups, gap linking, making
// pieces), in points: a file of small labels, a stroke a byte, spent some 45 us a stroke there
// against under 1 us a point, and spends about 0.63 of that since those passes lost their
// allocations and whole-array searches for each stroke. Texts take it from the budget for each
// stroke they make.
constexpr uint64_t kPointsPerTextStroke = 32;

// Points the read in progress may still make (unlimited outside a read), and whether it asked
// for more than that.
inline uint64_t g_points_left = UINT64_MAX;
inline bool g_points_refused = false;
inline bool points_refused() { return g_points_refused; }
// True when a path may grow to n points; else the read is marked refused.
inline bool room_for(uint64_t n) {
    if (n <= g_points_left) return true;
    g_points_refused = true;
    return false;
}
// Takes n points from the budget; false (and the read marked refused) when they are not there.
inline bool take_points(uint64_t n) {
    if (!room_for(n)) return false;
    if (g_points_left != UINT64_MAX) g_points_left -= n;
    return true;
}

// The points a file of that many bytes may make, before the memory there is counts.
uint64_t points_for_bytes(uint64_t file_bytes, uint64_t per_byte = kPointsPerByte);
// The memory a read of that many bytes may take: its points' worth, within what the system
// has available.
uint64_t memory_for_bytes(uint64_t file_bytes, uint64_t per_byte = kPointsPerByte);

// The budget of one read for its scope, from the file's size (or the size of bytes read from
// memory); a read inside another (the converter's page file) has its own, never more than the
// outer one has left, and gives back the outer one's when it ends (refused when it was).
class PointBudget {
public:
    explicit PointBudget(uint64_t file_bytes, uint64_t per_byte = kPointsPerByte);
    explicit PointBudget(const std::string& path, uint64_t per_byte = kPointsPerByte);
    ~PointBudget();
    PointBudget(const PointBudget&) = delete;
    PointBudget& operator=(const PointBudget&) = delete;

private:
    uint64_t outer_left_;
    bool outer_refused_;
};

}  // namespace vorn
