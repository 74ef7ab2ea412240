// Taking a snapshot of the pieces for the undo ring and making pieces of it again, both in runs
// of pieces on the pool. The ring itself (slots, undo, redo) is in edits.cpp.
#include "engine/undo_snapshot.h"

#include <algorithm>
#include <atomic>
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

// The vertices as a copied polyline keeps them: its copy measures its box, which stores the
// first vertex's bulge and every bulge too small to be an arc as 0.
void copy_snapshot_points(const std::vector<Cpt>& from, Cpt* to) {
    std::memcpy(static_cast<void*>(to), from.data(), from.size() * sizeof(Cpt));
    to[0].bulge = 0;
    for (size_t i = 1; i < from.size(); ++i)
        if (!to[i].plainly_straight()) to[i].has_bulge();
    if (from.size() == 1) to[1] = to[0];
}

// Room for n vertices, unwritten. A large block is asked for in huge pages where the system
// gives them: the first touch of each small page of a snapshot of tens of megabytes cost more
// than copying into it.
Cpt* point_block(size_t n) {
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = std::max<size_t>(n, 1) * sizeof(Cpt);
    void* p = nullptr;
    if (bytes >= kHuge) {
        p = std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge);
        if (p) madvise(p, (bytes + kHuge - 1) / kHuge * kHuge, MADV_HUGEPAGE);
    } else {
        p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    return static_cast<Cpt*>(p);
}

}  // namespace

UndoSnapshot::UndoSnapshot(const UndoSnapshot& o) : m_pieces(o.m_pieces), m_lines(o.m_lines) {
    if (o.m_point_count == 0) return;
    Cpt* block = point_block(o.m_point_count);
    std::memcpy(static_cast<void*>(block), o.m_points.get(), o.m_point_count * sizeof(Cpt));
    m_points.reset(block);
    m_point_count = o.m_point_count;
}

UndoSnapshot& UndoSnapshot::operator=(const UndoSnapshot& o) {
    if (this != &o) *this = UndoSnapshot(o);
    return *this;
}

void UndoSnapshot::clear() { *this = UndoSnapshot(); }

int UndoSnapshot::take(const std::vector<std::unique_ptr<Cpiece>>& from) {
    clear();
    const size_t n = from.size();
    if (n == 0) return 0;
    const int runs = pool_run_count(n);
    // Where each run's records start: counted on the pool, summed here.
    std::vector<size_t> lines_at(runs + 1, 0), points_at(runs + 1, 0);
    vorn::parallel_for(runs, [&](int r) {
        for (size_t k = pool_run_start(n, runs, r); k < pool_run_start(n, runs, r + 1); ++k)
            for (const auto& pl : from[k]->plines)
                if (!pl->points.empty()) ++lines_at[r + 1], points_at[r + 1] += snapshot_point_count(*pl);
    });
    for (int r = 0; r < runs; ++r) lines_at[r + 1] += lines_at[r], points_at[r + 1] += points_at[r];

    vorn::FilledVector<Piece> pieces(n);
    vorn::FilledVector<Line> lines(lines_at[runs]);
    const size_t total = points_at[runs];
    std::unique_ptr<Cpt[], Free> block(point_block(total));
    std::atomic<bool> stopped{false};
    vorn::parallel_for(runs, [&](int r) {
        size_t line = lines_at[r], point = points_at[r];
        for (size_t k = pool_run_start(n, runs, r); k < pool_run_start(n, runs, r + 1); ++k) {
            // A copy of millions of pieces takes a while; a signal ends the program, so the copy
            // for an undo nobody will ask for is left off. The slot stays empty, never kept in part.
            if (stopped.load(std::memory_order_relaxed) || vorn::stop_reason() > 0) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            const Cpiece& p = *from[k];
            Piece& rec = pieces[k];
            rec = {p.selected, p.outer_first, p.tag, 0, line};
            for (const auto& pl : p.plines) {
                if (pl->points.empty()) continue;
                const size_t c = snapshot_point_count(*pl);
                lines[line++] = {pl->selected, pl->sp, pl->sort_key, pl->tag, point, c};
                copy_snapshot_points(pl->points, block.get() + point);
                point += c;
                ++rec.lines;
            }
        }
    });
    if (stopped.load()) return 1;
    m_pieces.swap(pieces);
    m_lines.swap(lines);
    m_points = std::move(block);
    m_point_count = total;
    return 0;
}

std::vector<std::unique_ptr<Cpiece>> UndoSnapshot::copy_pieces() const {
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
                const std::span<const Cpt> v = points_of(l);
                pl->points.assign(v.begin(), v.end());
                pc->plines.push_back(std::move(pl));
            }
            pc->calc_box(1);
            out[k] = std::move(pc);
        }
    });
    return out;
}
