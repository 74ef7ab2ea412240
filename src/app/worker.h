// The one thread besides the interface thread: it polls the heads' status in a loop, performs
// a USB job transfer when asked, and paces itself with short sleeps. It talks to the rest of
// the program only through the engine's atomic cells and never touches a window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Cengine;

// What one pass calls. An empty poll counts as a pass in which every head answered; an empty
// USB sender makes a requested transfer fail, so a request is never reported as sent.
struct WorkerCalls {
    std::function<int(int)> poll_machines;  // nonzero when any head's poll failed
    std::function<int()> send_usb_job;      // 0 sent
    std::function<void(int)> sleep_ms;  // empty: the thread's own pause, which stop() ends
};

// One pass of the loop; returns the milliseconds it slept.
int machine_poll_pass(Cengine& e, const WorkerCalls& calls);

// The thread that runs the passes. The loop has no exit of its own; stop() is there so that
// the program can end the thread before the engine it reads is destroyed.
class MachinePollThread {
public:
    ~MachinePollThread() { stop(); }
    void start(Cengine& e, WorkerCalls calls);
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    // Waits ms, or less when the thread is stopped: the program's end does not wait out a
    // pause between polls.
    void pause(int ms);

    std::atomic<bool> m_stop{false};
    std::mutex m_pause_lock;
    std::condition_variable m_pause_end;
    std::thread m_thread;
};

// What the program's own thread calls: the engine's status polling and the USB transfer.
WorkerCalls program_worker_calls();
// Replaces those calls for the windows made afterwards (tests keep machines out); nullptr
// restores the program's own.
void set_program_worker_calls(const WorkerCalls* calls);
