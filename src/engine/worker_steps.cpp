// The piece loop on the worker pool: serial until the edit is open, then the steps in parallel
// and their engine writes applied in order.
#include "engine/worker_steps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "platform/message.h"
#include "platform/parallel.h"
#include "platform/work.h"

constinit thread_local TaskEdits* t_task_edits = nullptr;

namespace {

// Sets the step's record for the pool thread while it runs, also when the step throws.
struct OnTask {
    explicit OnTask(TaskEdits* t) { t_task_edits = t; }
    ~OnTask() { t_task_edits = nullptr; }
    OnTask(const OnTask&) = delete;
    OnTask& operator=(const OnTask&) = delete;
};

void apply(Cengine& e, const TaskEdits& t) {
    e.m_edit_serial += t.edits;
    if (t.has_arcs) e.m_has_arcs = 1;
    if (t.drop_head_lists) e.drop_head_lists();
    for (const auto& [text, style] : t.messages) vorn::message_box(text, style);
}

}  // namespace

int task_begin_edit() {
    ++t_task_edits->edits;
    return 0;
}

void task_note_arcs() { t_task_edits->has_arcs = true; }

void task_drop_head_lists() { t_task_edits->drop_head_lists = true; }

int task_message(const char* text, int style) {
    t_task_edits->messages.emplace_back(text, style);
    return vorn::kAnswerOk;
}

namespace {

bool edit_open(const Cengine& e) {
    return e.m_no_edits > 0 || (e.m_pending_edit != 0 && e.m_pending_edit != kEditSelectionOnly);
}

// Steps from first on run one by one until the drawing's edit is open, so that the undo snapshot
// is taken where the plain loop takes it, or, with budget_us not negative, until that many
// microseconds have passed: the first step left, n when none is left.
int steps_until_edit_open(Cengine& e, int first, int n, const std::function<void(int)>& step,
                          const std::function<void(int)>& merge, int64_t budget_us = -1) {
    const bool parallel = vorn::thread_count() > 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<int64_t>(budget_us, 0));
    int k = first;
    for (; k < n && (!parallel || !edit_open(e)); ++k) {
        if (vorn::stop_requested()) return n;
        if (budget_us >= 0 && parallel && std::chrono::steady_clock::now() >= until) break;
        step(k);
        if (merge) merge(k);
    }
    return k;
}

// Steps [first, end) on the pool in runs of consecutive steps, each run's engine writes applied
// at once, before the merges of its steps.
void steps_in_runs(Cengine& e, int first, int end, const std::function<void(int)>& step,
                   const std::function<void(int)>& merge) {
    const int left = end - first;
    if (left <= 0) return;
    const int runs = pool_run_count(static_cast<size_t>(left));
    auto start = [&](int r) { return first + static_cast<int>(pool_run_start(static_cast<size_t>(left), runs, r)); };
    std::vector<int> ran(runs, 0);  // the steps of each run that ran before a stop
    run_tasks_apart(e, runs, [&](int r) {
        for (int k = start(r); k < start(r + 1) && !vorn::stop_requested(); ++k) {
            step(k);
            ++ran[r];
        }
        return true;
    }, merge ? [&](int r) {
        for (int k = start(r); k < start(r) + ran[r]; ++k) merge(k);
    } : std::function<void(int)>());
}

// The first k below n for which edits(k), n when none; runs past a step already found stop.
int first_editing_step(int n, const std::function<bool(int)>& edits) {
    const int runs = pool_run_count(static_cast<size_t>(n));
    std::atomic<int> found{n};
    vorn::parallel_for(runs, [&](int r) {
        const int end = static_cast<int>(pool_run_start(static_cast<size_t>(n), runs, r + 1));
        for (int k = static_cast<int>(pool_run_start(static_cast<size_t>(n), runs, r)); k < end; ++k) {
            if (k >= found.load(std::memory_order_relaxed) || vorn::stop_requested()) return;
            if (edits(k)) {
                for (int f = found.load(); k < f && !found.compare_exchange_weak(f, k);) {}
                return;
            }
        }
    });
    return found.load();
}

}  // namespace

// A stop (a signal, a newer start, the operator's Cancel) ends the loop between two pieces: a
// drawing-wide step over a large drawing can take many seconds, and the stop must act within
// about one. What stops there is either the program ending or work whose drawing is put back.
void run_piece_steps(Cengine& e, int n, const std::function<void(int)>& step, const std::function<void(int)>& merge) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(e, kGeometryVertexWork);
    const int first = steps_until_edit_open(e, 0, n, step, merge);
    if (first >= n) return;
    run_tasks_apart(e, n - first, [&](int t) {
        if (vorn::stop_requested()) return false;
        step(first + t);
        return true;
    }, merge ? [&](int t) { merge(first + t); } : std::function<void(int)>());
}

// A small drawing is done, or meets its first change, within the budget, and is looked at once.
void run_piece_runs(Cengine& e, int n, const std::function<void(int)>& step, const std::function<void(int)>& merge,
                    const std::function<bool(int)>& edits) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(e);
    int first = steps_until_edit_open(e, 0, n, step, merge, edits ? vorn::serial_steps_budget_us() : -1);
    if (edits && first < n && !edit_open(e)) {
        const int changed = first + first_editing_step(n - first, [&](int k) { return edits(first + k); });
        steps_in_runs(e, first, changed, step, merge);
        first = steps_until_edit_open(e, changed, n, step, merge);
    }
    steps_in_runs(e, first, n, step, merge);
}

int64_t& vorn::serial_steps_budget_us() {
    // A drawing of a few thousand pieces meets its first change within this, as it did one by
    // one; past it, looking ahead on the pool costs less than the steps left on one thread, and
    // the pool's extra loops would only slow a small drawing on a busy machine.
    static int64_t us = 400;
    return us;
}

vorn::StayOnCaller stay_on_caller_if_small(const std::vector<std::unique_ptr<Cpiece>>& pieces, int64_t per_vertex) {
    // On one thread, or inside an operation already kept there, there is nothing to count.
    if (vorn::thread_count() < 2) return vorn::StayOnCaller(0);
    const int64_t from = vorn::pool_from_vertices();
    int64_t work = 0;
    for (size_t k = 0; k < pieces.size() && work < from; ++k)
        for (const auto& pl : pieces[k]->plines) work += per_vertex * pl->count();
    return vorn::StayOnCaller(work);
}

vorn::StayOnCaller stay_on_caller_if_small(const Cengine& e, int64_t per_vertex) {
    return stay_on_caller_if_small(e.m_pieces, per_vertex);
}

int pool_run_count(size_t n) {
    constexpr size_t kRunsPerThread = 8;
    return static_cast<int>(std::min(n, static_cast<size_t>(vorn::thread_count()) * kRunsPerThread));
}

void run_tasks_apart(Cengine& e, int n, const std::function<bool(int)>& task, const std::function<void(int)>& merge) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(e);
    std::vector<TaskEdits> edits(n);
    std::vector<char> ran(n, 0);
    vorn::parallel_for(n, [&](int t) {
        OnTask on(&edits[t]);
        ran[t] = task(t) ? 1 : 0;
    });
    for (int t = 0; t < n; ++t) {
        apply(e, edits[t]);
        if (merge && ran[t]) merge(t);
    }
}

void for_each_piece(Cengine& e, bool from_last, const std::function<void(Cpiece&)>& f) {
    std::vector<Cpiece*> work;
    work.reserve(e.m_pieces.size());
    for (const auto& p : e.m_pieces) work.push_back(p.get());
    if (from_last) std::reverse(work.begin(), work.end());
    run_piece_steps(e, static_cast<int>(work.size()), [&](int k) { f(*work[k]); });
}
