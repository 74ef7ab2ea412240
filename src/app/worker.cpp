#include "app/worker.h"

#include <chrono>
#include <mutex>

#include "engine/engine.h"

namespace {
// Settings the worker reads while the interface thread may write them.
int load_setting(int& v) { return std::atomic_ref<int>(v).load(std::memory_order_relaxed); }
}  // namespace

int Cengine::reload_picture(int, int) { return 0; }

int machine_poll_pass(Cengine& e, const WorkerCalls& calls) {
    int r = calls.poll_machines ? calls.poll_machines(0) : 0;
    if (calls.poll_machines) {
        // A head that answered tells whether it runs a job.
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        for (int k = 1; k <= 4; ++k)
            if (e.m_poll_failures[k - 1].load() == 0 && e.m_poll_result[k - 1].load() == 0)
                e.m_head_busy[k].store(e.m_head_status[k - 1].running() != 0);
    }
    if (r != 0) {
        // A head that stopped answering cannot report that it finished: after 16 silent polls
        // it no longer counts as busy.
        for (int k = 1; k <= 4; ++k)
            if (e.m_poll_failures[k - 1].load() > 15) e.m_head_busy[k].store(0);
    }
    if (e.m_usb_send_request.load()) {
        int sent = calls.send_usb_job ? calls.send_usb_job() : 1;
        e.m_usb_send_request.store(0);
        e.m_usb_send_result.store(sent == 0 ? kUsbSent : kUsbFailed);  // written after the request is cleared
    }
    bool busy = false;
    for (int k = 1; k <= 4; ++k) busy = busy || e.m_head_busy[k].load() != 0;
    int ms = busy || load_setting(e.m_beams) > 1 ? 80 : 120;
    if (calls.sleep_ms) calls.sleep_ms(ms);
    int passes = e.m_poll_passes.fetch_add(1) + 1;
    // The request stays set: every fifth pass repaints for as long as it is pending.
    if (e.m_picture_reload.load() && passes % 5 == 0) {
        if (e.reload_picture(0, load_setting(e.m_bmp_rotate_type)) == 0) e.m_repaint_ticks.store(1);
    }
    return ms;
}

void MachinePollThread::start(Cengine& e, WorkerCalls calls) {
    if (m_thread.joinable()) return;
    m_stop.store(false);
    if (!calls.sleep_ms) calls.sleep_ms = [this](int ms) { pause(ms); };
    m_thread = std::thread([this, &e, calls]() {
        while (!m_stop.load()) machine_poll_pass(e, calls);
    });
}

void MachinePollThread::pause(int ms) {
    std::unique_lock<std::mutex> lock(m_pause_lock);
    m_pause_end.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void MachinePollThread::stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_pause_lock);
        m_stop.store(true);
    }
    m_pause_end.notify_all();
    m_thread.join();
}

namespace {
WorkerCalls* g_calls = nullptr;
}

WorkerCalls program_worker_calls() {
    if (g_calls) return *g_calls;
    WorkerCalls c;
    c.poll_machines = [](int force) { return theEngine.poll_machines(force); };
    c.send_usb_job = [] { return theEngine.send_usb_job(); };
    return c;
}

void set_program_worker_calls(const WorkerCalls* calls) {
    delete g_calls;
    g_calls = calls ? new WorkerCalls(*calls) : nullptr;
}
