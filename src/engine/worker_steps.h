// Loops over the pieces of the drawing on the worker pool (platform/parallel.h) with the results
// of one thread: what the geometry writes to the engine while a step runs on a pool thread is
// kept per step and applied in step order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/parallel.h"

class Cengine;
class Cpiece;

// The engine writes of one step that ran on a pool thread. Steps run there only once the
// drawing's edit is open, so an edit they begin opens nothing and only counts.
struct TaskEdits {
    uint64_t edits = 0;
    bool has_arcs = false;
    bool drop_head_lists = false;
    std::vector<std::pair<std::string, int>> messages;  // text in the language of the run, style
};

// What a vertex of per-piece geometry (offsets, smoothing, arc fitting, compensation, overcuts,
// clipping) weighs beside one that a drawing-wide pass reads or moves, in the work
// vorn::pool_from_vertices() counts: those steps paid for the pool from about a tenth of the
// vertices (parallel_ops_bench's rows at growing sizes, on 2 and 4 pinned cores).
inline constexpr int64_t kGeometryVertexWork = 10;

// Keeps an operation on the pieces, or on the drawing, on the calling thread while it lives when
// their vertices, each weighing per_vertex, come to less work than vorn::pool_from_vertices()
// (counted only that far).
vorn::StayOnCaller stay_on_caller_if_small(const std::vector<std::unique_ptr<Cpiece>>& pieces, int64_t per_vertex = 1);
vorn::StayOnCaller stay_on_caller_if_small(const Cengine& e, int64_t per_vertex = 1);

// The runs of consecutive items a loop over n of them gives the pool: a few per thread, so that
// a run of large items leaves no thread idle for long and a task's cost stays in its items.
int pool_run_count(size_t n);
// Where run r of runs begins (run runs: n).
inline size_t pool_run_start(size_t n, int runs, int r) { return static_cast<size_t>(uint64_t{n} * r / runs); }

// Runs step(k) and then merge(k) (when given) for k = 0 .. n-1, with the drawing, undo ring,
// messages and engine state of that plain loop. With more than one thread allowed, the steps
// run one by one until the drawing's edit is open (so the undo snapshot is taken where the
// plain loop takes it) and the rest in parallel; then, in order, each step's engine writes are
// applied and its merge runs. A step writes only its own piece and results, and must not
// depend on another step or a merge: capture the pieces before the loop, since merges may
// insert or delete pieces. Steps may show messages but not ask questions (a deferred message
// answers OK). Merges run on the calling thread.
void run_piece_steps(Cengine& e, int n, const std::function<void(int)>& step,
                     const std::function<void(int)>& merge = nullptr);

// As run_piece_steps, for loops over many pieces that each take little: the pool's tasks are
// runs of consecutive steps, and each run's engine writes are applied at once, before the merges
// of its steps. Merges must not show messages (they would come after those of the whole run).
// edits(k), when given, tells reading only whether step k will begin an edit: when the steps run
// one by one for vorn::serial_steps_budget_us() and the edit is still closed, the first step that
// will begin one is searched for on the pool, and the steps before it go there at once, as none
// of them takes the snapshot; each must then begin no edit, whatever else it writes.
void run_piece_runs(Cengine& e, int n, const std::function<void(int)>& step,
                    const std::function<void(int)>& merge = nullptr, const std::function<bool(int)>& edits = nullptr);

// Runs task(t) for t = 0 .. n-1 on the pool, each task's engine writes kept apart, then, in
// order, applies them and runs merge(t) (when given) for every task that answered true. A task
// writes only what belongs to its own index.
void run_tasks_apart(Cengine& e, int n, const std::function<bool(int)>& task,
                     const std::function<void(int)>& merge = nullptr);

namespace vorn {
// How long run_piece_runs given edits runs its steps one by one before it looks ahead, in
// microseconds; the tests set 0 to look ahead at once.
int64_t& serial_steps_budget_us();
}  // namespace vorn

// f(piece) on every piece of the drawing through run_piece_steps, from the first piece on or
// from the last back, as the plain loop visits them. f changes its own piece only.
void for_each_piece(Cengine& e, bool from_last, const std::function<void(Cpiece&)>& f);
