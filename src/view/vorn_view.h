// The drawing view: window state only (the drawing, settings and machine link belong to
// theEngine). Here the view object itself: its members and its initial update, which has the
// job's conductor begin the run and open the start file named on the command line, then starts
// its timers. Painting, dropped files and the timers are in their own files; mouse and keys
// come later.
#pragma once

#include <array>

#include <QImage>
#include <QTimer>
#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "commands/job_conductor.h"
#include "commands/mouse_dispatch.h"
#include "machine/supervision.h"
#include "ui/drawing_view.h"

class QRubberBand;

class CvornDoc;

// Marks one timer's tick as running for its scope: a box inside a tick runs the event loop,
// and a second tick of that timer must then return at once.
class TickScope {
public:
    explicit TickScope(int& running) : m_running(running) { m_running = 1; }
    ~TickScope() { m_running = 0; }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

private:
    int& m_running;
};

class CvornView : public widgets::DrawingView {
    Q_OBJECT
public:
    explicit CvornView(CvornDoc* doc, QWidget* parent = nullptr);
    ~CvornView() override;

    // frame_title is the main frame's title; start_file the application's start file.
    void OnInitialUpdate(const std::string& frame_title, const std::string& start_file) override;

    // Mouse and keys (view_input.cpp): the headless dispatcher holds the drag and jog state.
    vorn::MouseDispatch m_input;
    using Point = vorn::ClientPoint;
    Point& m_drag_start = m_input.m_drag_start;
    Point& m_drag_end = m_input.m_drag_end;
    int& m_jog_active = m_input.m_jog_active;
    int& m_spool_pending = m_input.m_spool_pending;
    int CancelMouseOperation();
    // The machine window's jog speed and head; nullptr while the layout shows no machine window.
    const vorn::JogLink* jog_link() const;
    double m_head_pos[4][2] = {};
    int m_track_index[4] = {-1, -1, -1, -1};
    int m_track_point[4] = {-1, -1, -1, -1};
    int m_start_wait[4] = {};
    int m_prev_point[4] = {};
    double m_eth_pos[2] = {};
    int m_eth_state[4] = {};
    int m_sim_delay = 40;
    unsigned m_label_tick = 0;
    unsigned m_label_repeat_tick = 0;  // the last label command of the label head's steps
    int SendLabelContent();
    int m_fbk_shown[4] = {};  // the feedback code each head's pane shows
    int m_conti_fbk_judged[4] = {};  // the code continuous cutting last judged each head by

    std::string m_frame_title;      // caption after the document title
    QTimer m_timer1, m_timer3;
    QTimer m_timer2;  // the cut-order simulation; runs only while it plays

    // Timer 3 (60 ms): the USB result, repaint requests, the projector spool after mouse edits,
    // the head positions. Timer 2: one more polyline of the send lists shown as cut.
    void OnTimer3();
    void OnTimer2();
    int StartSimulation() override;
    int m_in_timer1 = 0, m_in_timer3 = 0, m_in_timer2 = 0;  // a box inside a tick runs the event loop: no second tick

    // A file dropped on the view opens by its extension, once or as copies side by side.
    int OnDropFiles(const std::string& path);

    // Painting (view_paint.cpp): the whole view is composed in m_back, then blitted.
    int OnDraw();          // extents, then DrawAll; nothing without a document
    int DrawAll();
    int ResetRunIndex() override;
    QImage m_back;
    // The scale and offsets the last fit of the work area gave; a view still at them has been
    // neither zoomed nor moved since.
    std::array<double, 3> m_fitted{};

    // ---- batch ----
    // Timer 1: the unattended job (m_job), then the second device, continuous cutting and the heads.
    void OnTimer1();
    // The unattended job each tick conducts: its exit status, the USB wait, the "/q" quit.
    JobConductor m_job;
    const JobConductor& job() const override { return m_job; }
    // How the run's start went, as the conductor keeps it.
    int& m_instance_fd = m_job.m_instance_fd;
    int& m_refused = m_job.m_refused;
    // Timer 1's last step: the heads' feedback, silent heads and the machining track.
    void supervise();
    HeadWatch m_watch;
    // ---- end batch ----

protected:
    void resizeEvent(QResizeEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;
    // ---- input ----
    bool event(QEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void wheelEvent(QWheelEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void focusOutEvent(QFocusEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;
    // ---- end input ----
    void dragEnterEvent(QDragEnterEvent* ev) override;
    void dragMoveEvent(QDragMoveEvent* ev) override;
    void dropEvent(QDropEvent* ev) override;

private:
    void sync_input();  // the band, the clip and the cursor as the dispatcher left them
    void flush_jog_key_up();  // the held key's deferred release, now

    // A jog key's release waits this long for the press that makes it a repeat of a held key.
    QTimer m_jog_key_up;
    int m_jog_key_up_key = 0, m_jog_key_up_flags = 0;

    CvornDoc* m_doc;
    QRubberBand* m_band = nullptr;
    int m_wheel_rest = 0;  // wheel turn short of a notch, from fine-grained wheels
};
