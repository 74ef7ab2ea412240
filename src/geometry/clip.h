// The one door to the clipping library: paths cross into its integer grid here and nowhere
// else, with the range checked and the library's exceptions caught.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/pt.h"

// Point in polygon on the grid of `units_per_mm` (coordinates truncated toward zero, bulges
// ignored): *answer is 1 inside, -1 on the outline, 0 outside. Returns 0, or 1 with *answer 0
// when a coordinate does not fit the grid (or is not a number).
int clip_point_in_polygon(const std::vector<Cpt>& path, double x, double y, double units_per_mm, int* answer);

// dy / height for 0 <= dy and 0 < height, given inverse = 1 / height: by a product where that
// is off by less than one, which a comparison each way puts right, else by a division (the
// slowest step of a point's test against an outline).
inline long long grid_quotient(long long dy, long long height, double inverse) {
    constexpr long long kByProduct = 1LL << 50;  // both exact in a double, the error below one
    if (dy >= kByProduct || height >= kByProduct) return dy / height;
    long long q = static_cast<long long>(static_cast<double>(dy) * inverse);
    if (q * height > dy) --q;
    else if ((q + 1) * height <= dy) ++q;
    return q;
}

// One closed outline on the grid of clip_point_in_polygon, converted once and its edges filed
// in horizontal bands, for many points tested against it: locate() gives what
// clip_point_in_polygon gives for the same outline and point, reading only the edges of the
// point's band instead of converting and reading the whole outline each time.
class ClipOutline {
public:
    ClipOutline(const std::vector<Cpt>& path, double units_per_mm);
    // 1 inside, -1 on the outline, 0 outside or off the grid.
    int locate(double x, double y) const;
    // Whether locate() gives every point of the rectangle the same answer because no edge meets
    // it; false also where that cannot be told exactly (coordinates too large to multiply).
    bool one_answer_in(double x0, double y0, double x1, double y1) const;

private:
    struct Edge {
        long long ax, ay, bx, by;
    };
    double units_;
    bool ok_ = false;
    long long y0_ = 0;
    // At most the outline's height on the grid, which fits: a point's band is then a division
    // in 64 bits, with no 128-bit call for every point tested.
    long long band_height_ = 1;
    double band_inverse_ = 1;  // 1 / band_height_, for grid_quotient
    bool small_ = false;  // every vertex within kExactGrid of the origin
    // Band b's edges are entries band_start_[b] to band_start_[b + 1] - 1 of small_edges_ where
    // the outline is small, else of wide_edges_.
    struct SmallEdge {
        int32_t ax, ay, bx, by;
    };
    std::vector<int> band_start_;
    std::vector<SmallEdge> small_edges_;
    std::vector<Edge> wide_edges_;
    // A small outline's edges once more, each once, by the band of its lower end: band b's are
    // entries first_start_[b] to first_start_[b + 1] - 1 of first_edges_. A rectangle over many
    // bands reads its lowest band's edges and those that begin above it, each edge once.
    std::vector<int> first_start_;
    std::vector<SmallEdge> first_edges_;
};

// The grid of one offset: a point (x, y) becomes (trunc((x - ox) x units), trunc((y - oy) x
// units)) and a grid point (X, Y) comes back as (X / units + ox, Y / units + oy).
struct ClipGrid {
    double units = 200;
    double ox = 0, oy = 0;
};

// One path handed to the offset with the library's end type for it (0 closed polygon, 1
// closed line, 2 open butt, 3 open square, 4 open round); bulges are ignored.
struct ClipOffsetPath {
    const std::vector<Cpt>* points = nullptr;
    int end_type = 0;
};

// The paths offset by delta_mm (positive grows an outline) with join type 0 square, 1 round or
// 2 miter, miter limit 6 and arc tolerance 0.25 grid units. result_mode 0 gives every result
// path, 1 the outlines of the result tree without its holes, in the library's order. Returns
// 0 with *out filled, or 1 with *out empty when a type or mode is unknown, a coordinate or the
// delta does not fit the grid (or is no number), or the library fails. plain 1 always calls the
// library; plain 0 builds the inward offset of a lone convex outline itself (clip_convex_inward).
int clip_offset(const std::vector<ClipOffsetPath>& paths, int join_type, double delta_mm, const ClipGrid& grid,
                int result_mode, std::vector<std::vector<Cpt>>* out, int plain = 0);

// The inward offset (delta_mm < 0) of one closed outline as clip_offset makes it without the
// library: *out is the polygon the library's union leaves, anticlockwise, each vertex the
// crossing of two shifted edges rounded to the grid once (the library may move a crossing of
// edges that nearly run together by several units; the area agrees within 0.02 %). Returns 0,
// or 1 with *out empty when the outline is not one it knows the answer for (an outward corner,
// an edge the offset swallows, a crossing lost to rounding), a coordinate does not fit the
// grid, or delta_mm is not below zero; the library must answer then.
int clip_convex_inward(const std::vector<Cpt>& path, double delta_mm, const ClipGrid& grid, std::vector<Cpt>* out);

// One path handed to a boolean: subject or clip, closed or open (open ones only as subjects).
struct ClipBoolPath {
    const std::vector<Cpt>* points = nullptr;
    int subject = 1;
    int closed = 1;
};

// One result of a boolean with whether the library left it open.
struct ClipBoolResult {
    std::vector<Cpt> points;
    int open = 0;
    // clip_open_lines only: the line it was cut from, and 1 when it is that whole line on the
    // grid (either way round), so that a caller may keep the line as it was.
    int line = -1;
    int whole = 0;
};

// The boolean of the subject and clip paths on the grid (operation 0 intersection, 1 union,
// 2 difference; fill 0 even-odd, 1 non-zero on both sides); tree 1 executes into the
// library's tree and gives every node in its order, open ones included. Returns 0 with *out
// filled, or 1 with *out empty when an argument is unknown, a coordinate does not fit the grid
// (or is no number), an open path is a clip path, or the library fails.
int clip_boolean(const std::vector<ClipBoolPath>& paths, int operation, int fill, int tree, const ClipGrid& grid,
                 std::vector<ClipBoolResult>* out);

// Open lines cut to the closed clip paths (even-odd fill), each line as the library cuts it
// when given that line alone with the clip paths; the results in line order, each line's in the
// library's order. plain 1 calls the library for every line; plain 0 leaves the call out for a
// line that no clip edge comes near and whose answer is known: nothing outside, and inside the
// line itself as the library gives it back. plain 0 with a clip that is one rectangle with its
// edges on the axes (a work area, a page) cuts every line to it here instead: the pieces that
// lie in its open inside, each in the line's direction and in the line's order, the crossings
// rounded to the grid; a stretch along an edge or a touch from outside is no piece. The lines
// are cut on the worker pool, with the results of one thread. Each result names its line and
// whether it is the whole line. Returns 0 with *out filled, or 1 with *out empty when a
// coordinate does not fit the grid (or is no number) or the library fails.
int clip_open_lines(const std::vector<const std::vector<Cpt>*>& lines,
                    const std::vector<const std::vector<Cpt>*>& clips, const ClipGrid& grid, int plain,
                    std::vector<ClipBoolResult>* out);
