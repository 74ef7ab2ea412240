// Long work as the window shows it: after a moment a busy cursor, what runs and its progress in
// the status bar, a Cancel for reads and sends; the window keeps repainting because the event
// loop is served between steps, while every other command waits for the work to end.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "platform/work.h"

class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QStatusBar;

class WorkProgress : public QObject, public vorn::WorkSink {
public:
    // The status-bar widgets are made in the window's status bar, hidden until needed.
    explicit WorkProgress(QMainWindow* window);
    ~WorkProgress() override;

    void work_begin(const std::string& what, int64_t total) override;
    void work_progress(int64_t done, int64_t total) override;
    void work_end() override;
    // A hidden window (a batch run) has no operator to click its Cancel.
    bool offers_cancel() const override;

    // True from the start of a piece of work to its end.
    bool busy() const { return m_active; }
    // How many pieces of work the operator's Cancel has ended so far: a caller tells a
    // cancelled piece from a failed one after its end.
    int cancelled_count() const { return m_cancelled; }

    // Work shorter than this shows nothing; tests lower it.
    static int s_show_after_ms;

    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;

    // Its text, bar and Cancel go to the window's status bar once the window has one.
    void place_in(QStatusBar* bar);
    // The menu bar and toolbars, disabled while work runs.
    void set_enabled_controls(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void show_busy();
    void serve_events();

    QMainWindow* m_window;
    bool m_active = false;
    bool m_shown = false;
    bool m_serving = false;
    bool m_cancel_reported = false;  // VORN_TEST_PANELS: this work's Cancel was reported
    int m_cancelled = 0;
    uint32_t m_t0 = 0;
    std::string m_what;
    int64_t m_done = 0, m_total = 0;
};
