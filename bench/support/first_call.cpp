// One first call in a fresh process, for scripts/beside_anchors.sh: the program's cut of open
// lines to a square or its offset of closed rings, or GEOS's rectangle clip or buffer of the
// same input, made in the process before the clock starts. Only the call is timed: what a user
// waits for the first time the operation runs, the pages it touches for the first time
// included. Prints "first SECONDS s, pieces N, length L, page faults F" (the pieces' total
// length in mm, for the script to check both sides gave the same; the pages touched first). Run with VORN_THREADS=1 for a thread-fair
// figure. Usage: first_call vorn|geos clip|offset [COUNT]
#include <geos_c.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "platform/heap.h"

namespace {

using first_clock = std::chrono::steady_clock;

// clip_lines_bench's crossing lines: three points each, all across the 100 mm square. Each
// is handed to f as made, so that neither side starts on a heap of freed copies.
template <class F>
void crossing_lines(int n, F f) {
    Cpline pl;
    for (int i = 0; i < n; ++i) {
        const double y = -20 + 140.0 * i / n;
        pl.sp = 3;
        pl.points = {{-20, y}, {50, y + 7}, {120, y}};
        f(pl);
    }
}

// parallel_ops_bench's outlines: anticlockwise 99-gons of radius 10 with every third vertex
// pulled in, 30 mm apart, closed by their first vertex repeated.
template <class F>
void rings(int n, F f) {
    Cpline pl;
    for (int i = 0; i < n; ++i) {
        const double cx = (i % 100) * 30.0, cy = (i / 100) * 30.0;
        pl.sp = 3;
        pl.selected = 1;
        pl.points.clear();
        for (int k = 0; k < 99; ++k) {
            const double a = 2 * kPi * k / 99, r = k % 3 ? 10 : 9.7;
            pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        pl.points.push_back(pl.points.front());
        pl.calc_box(1);
        f(pl);
    }
}

constexpr double kIn = 1.5;

struct Result {
    double seconds = 0, length = 0;
    size_t pieces = 0;
    long faults = 0;  // the pages the call touched first
};

long minor_faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

Result vorn_clip(int n) {
    Cpiece lines, square, out;
    crossing_lines(n, [&](Cpline& pl) { lines.add_pline(pl, 1); });
    lines.calc_box(1);
    Cpline sq;
    sq.sp = 4;
    sq.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    square.add_pline(sq, 1);
    theEngine.new_document(nullptr);
    theEngine.m_chord_tol = 0.02;
    Result r;
    const long faults = minor_faults();
    const auto t0 = first_clock::now();
    theEngine.clip_intersection(&lines, &square, &out, 0, 6);
    r.seconds = std::chrono::duration<double>(first_clock::now() - t0).count();
    r.faults = minor_faults() - faults;
    for (const auto& pl : out.plines)
        if (pl->count() >= 2) ++r.pieces, r.length += pl->length();
    return r;
}

Result vorn_offset(int n) {
    theEngine.new_document(nullptr);
    theEngine.m_chord_tol = 0.02;
    rings(n, [](const Cpline& pl) { theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl)); });
    theEngine.update_extents(1);
    theEngine.m_pending_edit = 0;  // as after an open: the offset's edit takes the undo snapshot
    theEngine.reset_undo();
    Result r;
    const long faults = minor_faults();
    const auto t0 = first_clock::now();
    theEngine.offset_pieces(-kIn, 0, 2, 1, 1, 0, 0, 0, 0);
    r.seconds = std::chrono::duration<double>(first_clock::now() - t0).count();
    r.faults = minor_faults() - faults;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines)
            if (pl->sp == 3 && pl->count() >= 2) ++r.pieces, r.length += pl->length();
    return r;
}

GEOSGeometry* geos_line(GEOSContextHandle_t h, const Cpline& pl, bool ring) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pl.count()), 2);
    for (int k = 0; k < pl.count(); ++k)
        GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), pl.points[k].x, pl.points[k].y);
    return ring ? GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0)
                : GEOSGeom_createLineString_r(h, s);
}

// The lengths of the lines of a result (its polygons' outer rings for a buffer).
void add_geos_lengths(GEOSContextHandle_t h, const GEOSGeometry* g, Result* r) {
    const int type = GEOSGeomTypeId_r(h, g);
    if (type == GEOS_MULTILINESTRING || type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) add_geos_lengths(h, GEOSGetGeometryN_r(h, g, i), r);
        return;
    }
    const GEOSGeometry* line = type == GEOS_POLYGON ? GEOSGetExteriorRing_r(h, g) : g;
    double len = 0;
    if ((type == GEOS_LINESTRING || type == GEOS_POLYGON) && GEOSGeomGetLength_r(h, line, &len) && len > 0)
        ++r->pieces, r->length += len;
}

Result geos_call(int n, bool clip) {
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> in;
    auto add = [&](const Cpline& pl) { in.push_back(geos_line(h, pl, !clip)); };
    if (clip)
        crossing_lines(n, add);
    else
        rings(n, add);
    std::vector<GEOSGeometry*> out;
    out.reserve(in.size());
    Result r;
    const long faults = minor_faults();
    const auto t0 = first_clock::now();
    // The program's mitre joins with its limit of 6.
    for (GEOSGeometry* g : in)
        out.push_back(clip ? GEOSClipByRect_r(h, g, 0, 0, 100, 100)
                           : GEOSBufferWithStyle_r(h, g, -kIn, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 6.0));
    r.seconds = std::chrono::duration<double>(first_clock::now() - t0).count();
    r.faults = minor_faults() - faults;
    for (GEOSGeometry* g : out)
        if (g) add_geos_lengths(h, g, &r);
    GEOS_finish_r(h);  // the process ends here: its geometries go with it
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "vorn") != 0 && std::strcmp(argv[1], "geos") != 0) ||
        (std::strcmp(argv[2], "clip") != 0 && std::strcmp(argv[2], "offset") != 0)) {
        std::fprintf(stderr, "usage: first_call vorn|geos clip|offset [COUNT]\n");
        return 2;
    }
    const bool clip = std::strcmp(argv[2], "clip") == 0;
    const int n = argc > 3 ? std::atoi(argv[3]) : clip ? 100000 : 10000;
    if (n < 1) {
        std::fprintf(stderr, "first_call: the count must be a whole number above 0\n");
        return 2;
    }
    const bool geos = std::strcmp(argv[1], "geos") == 0;
    // The program sets its heap up so at start-up, before it reads anything.
    if (!geos) vorn::keep_freed_heap();
    const Result r = geos ? geos_call(n, clip) : clip ? vorn_clip(n) : vorn_offset(n);
    std::printf("first %.6f s, pieces %zu, length %.3f, page faults %ld\n", r.seconds, r.pieces, r.length, r.faults);
    return 0;
}
