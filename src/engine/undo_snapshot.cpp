// Taking a snapshot of the pieces for the undo ring and making pieces of it again, both in runs
// of pieces on the pool. The ring itself (slots, undo, redo) is in edits.cpp.
#include "engine/undo_snapshot.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "engine/worker_steps.h"
#include "geometry/path_group.h"
#include "platform/parallel.h"
#include "platform/work.h"

namespace {

// A single point is stored as a zero-length segment, as adding a polyline to a piece does.
size_t snapshot_point_count(const Cpline& pl) { return pl.points.size() == 1 ? 2 : pl.points.size(); }

// Vertex i as a copied polyline keeps it: its copy measures its box, which stores the first
// vertex's bulge and every bulge too small to be an arc as 0. A single point's second vertex
// is the first again.
Cpt snapshot_vertex(const std::vector<Cpt>& from, size_t i) {
    Cpt p = from[i < from.size() ? i : 0];
    if (i == 0 || i >= from.size()) p.bulge = 0;
    else if (!p.plainly_straight()) p.has_bulge();
    return p;
}

// The units whole-number coordinates are kept in: a multiple of the unit, or a whole number
// divided by it, as readers compute them (HPGL's plotter unit; whole and decimal numbers).
struct SnapshotUnit {
    double scale;
    bool divide;
    double decode(int32_t k) const { return divide ? double(k) / scale : double(k) * scale; }
    // The whole number that gives back exactly v, bit for bit; false where none does.
    bool encode(double v, int32_t* k) const {
        const double w = divide ? v * scale : v / scale;
        if (!(std::fabs(w) < 2147483647.0)) return false;
        *k = static_cast<int32_t>(std::lround(w));
        return std::bit_cast<uint64_t>(decode(*k)) == std::bit_cast<uint64_t>(v);
    }
};
constexpr SnapshotUnit kSnapshotUnits[] = {{0.025, false}, {1, true}, {10, true}, {100, true}, {1000, true}};

// The first unit of the table every coordinate of the polyline is a whole number of, or
// UndoSnapshot::kDoubles.
int32_t snapshot_unit(const std::vector<Cpt>& pts) {
    int32_t k = 0;
    for (int32_t u = 0; u < static_cast<int32_t>(std::size(kSnapshotUnits)); ++u) {
        const SnapshotUnit& unit = kSnapshotUnits[u];
        if (std::all_of(pts.begin(), pts.end(), [&](const Cpt& p) { return unit.encode(p.x, &k) && unit.encode(p.y, &k); }))
            return u;
    }
    return UndoSnapshot::kDoubles;
}

bool snapshot_has_extras(const std::vector<Cpt>& pts) {
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].flag != 0 || (i > 0 && std::fabs(pts[i].bulge) > kStraightBulge)) return true;
    return false;
}

// Room for n records, unwritten. A large block is asked for in huge pages where the system
// gives them: the first touch of each small page of a snapshot of tens of megabytes cost more
// than copying into it.
void* snapshot_block(size_t n, size_t size) {
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = std::max<size_t>(n, 1) * size;
    void* p = nullptr;
    if (bytes >= kHuge) {
        p = std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge);
        if (p) madvise(p, (bytes + kHuge - 1) / kHuge * kHuge, MADV_HUGEPAGE);
    } else {
        p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

template <class T, class B>
void snapshot_alloc(B* block, size_t n) {
    block->reset(n ? static_cast<T*>(snapshot_block(n, sizeof(T))) : nullptr);
}

template <class T, class B>
void snapshot_copy(B* block, const B& from, size_t n) {
    snapshot_alloc<T>(block, n);
    if (n) std::memcpy(static_cast<void*>(block->get()), from.get(), n * sizeof(T));
}

}  // namespace

UndoSnapshot::UndoSnapshot(const UndoSnapshot& o)
    : m_pieces(o.m_pieces), m_lines(o.m_lines), m_doubles_count(o.m_doubles_count), m_whole_count(o.m_whole_count),
      m_extras_count(o.m_extras_count) {
    snapshot_copy<Doubles>(&m_doubles, o.m_doubles, m_doubles_count);
    snapshot_copy<Whole>(&m_whole, o.m_whole, m_whole_count);
    snapshot_copy<Extra>(&m_extras, o.m_extras, m_extras_count);
}

UndoSnapshot& UndoSnapshot::operator=(const UndoSnapshot& o) {
    if (this != &o) *this = UndoSnapshot(o);
    return *this;
}

void UndoSnapshot::clear() { *this = UndoSnapshot(); }

size_t UndoSnapshot::point_bytes() const {
    return m_doubles_count * sizeof(Doubles) + m_whole_count * sizeof(Whole) + m_extras_count * sizeof(Extra);
}

int UndoSnapshot::take(const std::vector<std::unique_ptr<Cpiece>>& from) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(from);
    clear();
    const size_t n = from.size();
    if (n == 0) return 0;
    const int runs = pool_run_count(n);
    std::vector<size_t> lines_at(runs + 1, 0);
    vorn::parallel_for(runs, [&](int r) {
        for (size_t k = pool_run_start(n, runs, r); k < pool_run_start(n, runs, r + 1); ++k)
            for (const auto& pl : from[k]->plines)
                if (!pl->points.empty()) ++lines_at[r + 1];
    });
    for (int r = 0; r < runs; ++r) lines_at[r + 1] += lines_at[r];

    // A copy of millions of pieces takes a while; a signal ends the program, so the copy for an
    // undo nobody will ask for is left off. The slot stays empty, never kept in part.
    std::atomic<bool> stopped{false};
    auto stop = [&] {
        if (stopped.load(std::memory_order_relaxed) ||
            (vorn::stop_requested_in("undo_snapshot") && vorn::stop_reason() > 0)) {
            stopped.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    };
    // The records, each line's way of keeping its vertices, and how much of each block a run
    // takes, counted within the run; the fill below moves them to where the run's part starts.
    vorn::FilledVector<Piece> pieces(n);
    vorn::FilledVector<Line> lines(lines_at[runs]);
    std::vector<size_t> doubles_at(runs + 1, 0), whole_at(runs + 1, 0), extras_at(runs + 1, 0);
    vorn::parallel_for(runs, [&](int r) {
        size_t line = lines_at[r];
        for (size_t k = pool_run_start(n, runs, r); k < pool_run_start(n, runs, r + 1); ++k) {
            if (stop()) return;
            const Cpiece& p = *from[k];
            pieces[k] = {p.selected, p.outer_first, p.tag, 0, line};
            for (const auto& pl : p.plines) {
                if (pl->points.empty()) continue;
                const size_t c = snapshot_point_count(*pl);
                const int32_t unit = snapshot_unit(pl->points);
                size_t& at = unit == kDoubles ? doubles_at[r + 1] : whole_at[r + 1];
                size_t extra = kNoExtras;
                if (snapshot_has_extras(pl->points)) extra = extras_at[r + 1], extras_at[r + 1] += c;
                lines[line++] = {pl->selected, pl->sp, pl->sort_key, pl->tag, c, at, unit, extra};
                at += c;
                ++pieces[k].lines;
            }
        }
    });
    if (stopped.load()) return 1;
    for (int r = 0; r < runs; ++r) {
        doubles_at[r + 1] += doubles_at[r];
        whole_at[r + 1] += whole_at[r];
        extras_at[r + 1] += extras_at[r];
    }
    Block<Doubles> doubles;
    Block<Whole> whole;
    Block<Extra> extras;
    snapshot_alloc<Doubles>(&doubles, doubles_at[runs]);
    snapshot_alloc<Whole>(&whole, whole_at[runs]);
    snapshot_alloc<Extra>(&extras, extras_at[runs]);
    vorn::parallel_for(runs, [&](int r) {
        size_t line = lines_at[r];
        for (size_t k = pool_run_start(n, runs, r); k < pool_run_start(n, runs, r + 1); ++k) {
            if (stop()) return;
            for (const auto& pl : from[k]->plines) {
                if (pl->points.empty()) continue;
                Line& l = lines[line++];
                if (l.unit == kDoubles) {
                    l.first += doubles_at[r];
                    for (size_t i = 0; i < l.points; ++i) {
                        const Cpt& q = pl->points[i < pl->points.size() ? i : 0];
                        doubles[l.first + i] = {q.x, q.y};
                    }
                } else {
                    l.first += whole_at[r];
                    const SnapshotUnit& unit = kSnapshotUnits[l.unit];
                    for (size_t i = 0; i < l.points; ++i) {
                        const Cpt& q = pl->points[i < pl->points.size() ? i : 0];
                        Whole& w = whole[l.first + i];
                        unit.encode(q.x, &w.x);
                        unit.encode(q.y, &w.y);
                    }
                }
                if (l.first_extra == kNoExtras) continue;
                l.first_extra += extras_at[r];
                for (size_t i = 0; i < l.points; ++i) {
                    const Cpt q = snapshot_vertex(pl->points, i);
                    extras[l.first_extra + i] = {q.bulge, q.flag};
                }
            }
        }
    });
    if (stopped.load()) return 1;
    m_pieces.swap(pieces);
    m_lines.swap(lines);
    m_doubles = std::move(doubles);
    m_whole = std::move(whole);
    m_extras = std::move(extras);
    m_doubles_count = doubles_at[runs];
    m_whole_count = whole_at[runs];
    m_extras_count = extras_at[runs];
    return 0;
}

void UndoSnapshot::fill_points(const Line& l, Cpt* to) const {
    if (l.unit == kDoubles) {
        for (size_t i = 0; i < l.points; ++i) to[i] = Cpt(m_doubles[l.first + i].x, m_doubles[l.first + i].y);
    } else {
        const SnapshotUnit& unit = kSnapshotUnits[l.unit];
        for (size_t i = 0; i < l.points; ++i)
            to[i] = Cpt(unit.decode(m_whole[l.first + i].x), unit.decode(m_whole[l.first + i].y));
    }
    if (l.first_extra == kNoExtras) return;
    for (size_t i = 0; i < l.points; ++i) {
        to[i].bulge = m_extras[l.first_extra + i].bulge;
        to[i].flag = m_extras[l.first_extra + i].flag;
    }
}

std::vector<Cpt> UndoSnapshot::points_of(const Line& l) const {
    std::vector<Cpt> out(l.points);
    fill_points(l, out.data());
    return out;
}

std::vector<std::unique_ptr<Cpiece>> UndoSnapshot::copy_pieces() const {
    const vorn::StayOnCaller small(static_cast<int64_t>(m_doubles_count + m_whole_count));
    const size_t n = m_pieces.size();
    std::vector<std::unique_ptr<Cpiece>> out(n);
    const int runs = pool_run_count(n);
    vorn::parallel_for(runs, [&](int r) {
        for (size_t k = pool_run_start(n, runs, r); k < pool_run_start(n, runs, r + 1); ++k) {
            const Piece& rec = m_pieces[k];
            auto pc = std::make_unique<Cpiece>();
            pc->selected = rec.selected;
            pc->outer_first = rec.outer_first;
            pc->tag = rec.tag;
            pc->plines.reserve(static_cast<size_t>(rec.lines));
            for (const Line& l : lines_of(rec)) {
                auto pl = std::make_unique<Cpline>();
                pl->selected = l.selected;
                pl->sp = l.sp;
                pl->sort_key = l.sort_key;
                pl->tag = l.tag;
                pl->points.resize(l.points);
                fill_points(l, pl->points.data());
                pc->plines.push_back(std::move(pl));
            }
            pc->calc_box(1);
            out[k] = std::move(pc);
        }
    });
    return out;
}
