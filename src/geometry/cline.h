// Cline, one record of the path list every job output is made from, and Cgroup, the summary
// of a run of records of one group. Building and joining the list are elsewhere.
#pragma once

#include <cstdint>
#include <type_traits>

// A path-list record in a job-group file (".arr", ".tav", version 2): group, kind, pen, x0, y0,
// x1, y1, without the padding.
constexpr unsigned kArrRecordBytes = 44;

// 64 bytes, little-endian, field by field as output files and other programs hold it. The
// padding is a named zero so that a record copied as bytes is always the same bytes.
struct Cline {
    int32_t group = 0;
    int32_t kind = 0;  // 0 pen-up move to the start of a polyline; any other kind is a cut
    int32_t pen = 0;
    int32_t pad = 0;
    double x0 = 0, y0 = 0;  // start, mm
    double x1 = 0, y1 = 0;  // end, mm
    double zero = 0.0;      // always 0.0 and 1.0 in stored records
    double one = 1.0;
};
static_assert(sizeof(Cline) == 64 && std::is_trivially_copyable_v<Cline> && std::is_standard_layout_v<Cline>);

struct Cgroup {
    int32_t group = 0;
    int32_t kind = 0;
    int32_t pen = 0;
    double x0 = 0, y0 = 0;  // start
    double x1 = 0, y1 = 0;  // end
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};
