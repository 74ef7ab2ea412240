// Long work as the rest of the program sees it: a stop that a signal, a newer start or the
// operator's Cancel raises, and the progress that the window or the terminal shows. Readers,
// operations and transfers poll both at their natural steps; nothing here blocks.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// A stop's reason: the signal's number (SIGINT, SIGTERM), or kStopCancel for the operator's
// Cancel. 0 while no stop was asked.
inline constexpr int kStopCancel = -1;

// Async-signal-safe: a signal handler may call it. The first reason asked is kept.
void request_stop(int reason) noexcept;
bool stop_requested() noexcept;
int stop_reason() noexcept;
void clear_stop() noexcept;

// stop_requested() for a step that looks at the stop inside its own loops. The tests of the
// unattended run name a step in VORN_TEST_HOLD_IN: its first look waits for a stop (at most a
// minute), after saying on standard error that it holds there, so that a signal lands inside
// the step however fast the build is.
bool stop_requested_in(const char* step) noexcept;

// Where progress goes: the window's status bar, the terminal, or nowhere (no sink).
class WorkSink {
public:
    virtual ~WorkSink() = default;
    // total is 0 when the work cannot count itself.
    virtual void work_begin(const std::string& what, int64_t total) = 0;
    // Called at most about every 100 ms, on the thread that runs the work.
    virtual void work_progress(int64_t done, int64_t total) = 0;
    virtual void work_end() = 0;
    // True where the operator can cancel work (the window's status bar), not the terminal.
    virtual bool offers_cancel() const { return false; }
};

WorkSink* set_work_sink(WorkSink* sink);

// True while any piece of long work runs: timers that would start work of their own wait.
bool work_running() noexcept;
// Whether the outermost running work may be stopped by the operator's Cancel: a read, a send
// or the after-open chain (which puts the drawing back) may, a flow (whose rows may have
// written files or sent) may not.
bool work_cancellable() noexcept;
// Whether the operator can in fact cancel the running work: it is cancellable and its sink
// offers a Cancel. Work that must undo itself when cancelled prepares for it only then.
bool work_cancel_offered() noexcept;

// For waits inside long work (a reply, a connect, a pause): reports the outermost work's
// progress as its own steps do, so the window keeps being served while nothing counts. False
// once a stop was asked; outside any work only the stop is looked at.
bool work_poll();

// Clears the upper halves of the AVX registers where code built for AVX left them in use: every
// SSE instruction after it would wait on them. Long work calls it as it begins and after each
// report (which may serve the window); a pool thread as it starts, since a new thread takes its
// creator's registers.
void clear_vector_uppers() noexcept;

// One piece of long work. Scopes nest: only the outermost one begins and ends what the sink
// shows, so a reader called by the after-open chain does not replace the chain's bar.
class WorkScope {
public:
    WorkScope(const std::string& what, int64_t total, bool cancellable = true);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    // Cheap enough for a per-line loop. False once a stop was asked: the caller ends its work
    // as a failure and changes nothing more.
    bool step(int64_t done);
    // The same without a count.
    bool poll() { return step(m_done); }
    // For work of few, long steps (the after-open chain's operations, a flow's rows, a read's
    // blocks of the file, a transfer's packets): looks at the clock every time.
    bool long_step(int64_t done);

private:
    friend bool work_poll();
    void report();

    int64_t m_total;
    int64_t m_done = 0;
    uint32_t m_last_tick;
    int m_countdown = 0;
    bool m_outer;
};

}  // namespace vorn
