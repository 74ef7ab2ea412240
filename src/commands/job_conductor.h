// The unattended job, from the start of the run to its end: the single-instance rule and the
// start file named on the command line (job_start.cpp), then one tick at a time what the hot
// folders or the "/f" start file bring is processed and, with automatic sending on, sent; a "/q"
// run then ends with a status that says whether its job went out (over USB once the worker has
// answered, within a bound). The view starts the run and its timer 1 calls tick(); the second
// device, continuous cutting and the heads stay the view's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Cengine;
class CvornDoc;
struct StartSwitches;

class JobConductor {
public:
    // A view made without a document (the painting tests) has nothing to conduct.
    JobConductor(Cengine& e, CvornDoc* doc) : m_e(e), m_doc(doc) {}

    // The run's start, switches being the command line's (nullptr: none): the single-instance
    // rule per machine number and the refusal of a program folder inside a temporary folder.
    // False when the run is refused and nothing more may start.
    bool begin_run(const StartSwitches* switches);
    // The start file: the job's names and the drawing's title, its reading and, without "/f"
    // (whose first tick processes the file), the after-open steps; its lines go to the output.
    void open_start_file(const std::string& path, const StartSwitches* switches);

    // One tick. run_start_file is the "/f" switch, cleared when its file is taken; quit_run the
    // "/q" switch. False when a stop came during the tick: nothing more of it may run.
    bool tick(int& run_start_file, bool quit_run);

    // The start file's reader answered r (0 read): a refused file is neither processed nor sent,
    // and a "/q" run ends as unreadable.
    void start_file_read(int r);
    // Timer 3 took the worker's USB result out of its cell: a run waiting for it gets it here.
    void usb_result_taken(int r) {
        if (m_usb_wait) m_usb_taken = r;
    }

    // What only the window does: the machine window's single-page continuous run.
    std::function<void()> one_page_continue;

    int m_job_status = 0;     // exit status of a "/q" run (kExit...)
    // The start file's job is complete at the machine: a later stop (a signal, a newer start)
    // no longer changes the run's status.
    bool m_job_done = false;
    bool m_start_job = false;  // this tick sends the start file's job
    int m_start_read = 0;     // the start file reader's result (0 read)
    int m_usb_wait = 0;       // the automatic send went to the worker; its result is awaited
    uint32_t m_usb_wait_t0 = 0;
    uint32_t m_usb_wait_limit = 60000;  // ms; a USB transfer without result by then failed
    int m_usb_taken = 0;      // the worker's result that timer 3 reported while the run waited

    int m_instance_fd = -1;  // the single-instance lock, kept until the process ends
    int m_refused = 0;       // 1 second instance, 2 temporary folder, 3 older one did not close, 4 no lock
    uint32_t m_takeover_limit_ms = 20000;  // instance mode 2: how long the older instance may take to end

private:
    void take_instance_lock(const StartSwitches* switches);
    void take_over_from(long older, const std::string& path);
    void auto_send();
    void end_run_when_known();

    Cengine& m_e;
    CvornDoc* m_doc;
};
