#include "view/vorn_view.h"

#include <QPainter>
#include <QResizeEvent>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/link.h"
#include "platform/work.h"
#include "ui/machine_panel.h"
#include "ui/window_frame.h"

CvornView::CvornView(CvornDoc* doc, QWidget* parent)
    : DrawingView(parent), m_input(doc), m_job(theEngine, doc), m_doc(doc) {
    setObjectName("CvornView");
    m_job.one_page_continue = [this] {
        widgets::WindowFrame* frame = widgets::frame_of(this);
        if (frame && frame->machine_window()) frame->machine_window()->OnOnePageContinue();
    };
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(0, 0);
    setMouseTracking(true);
    connect(&m_timer1, &QTimer::timeout, this, &CvornView::OnTimer1);
    connect(&m_timer3, &QTimer::timeout, this, &CvornView::OnTimer3);
    connect(&m_timer2, &QTimer::timeout, this, &CvornView::OnTimer2);
    // X11 sends a repeat's release and press together; 60 ms is far below a deliberate
    // release and press of the same key.
    m_jog_key_up.setSingleShot(true);
    m_jog_key_up.setInterval(60);
    connect(&m_jog_key_up, &QTimer::timeout, this, &CvornView::flush_jog_key_up);
}

CvornView::~CvornView() {
    // The frame's exit paths normally close the link first; this catches any other way out.
    if (theEngine.m_sock_connected) theEngine.close_machine_link(kViewLinkClosePauseMs);
}

void CvornView::OnInitialUpdate(const std::string& frame_title, const std::string& start_file) {
    m_frame_title = frame_title;
    if (!m_job.begin_run(m_switches)) return;
    setAcceptDrops(true);
    m_timer1.start(300);
    m_timer3.start(60);
    if (!start_file.empty()) m_job.open_start_file(start_file, m_switches);
    // A "/f" job need not wait 300 ms for its first tick: that tick runs as soon as the event
    // loop does, and the timer keeps its period.
    if (m_switches && m_switches->m_run_start_file) QTimer::singleShot(0, this, &CvornView::OnTimer1);
}

void CvornView::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    Cengine& e = theEngine;
    int h0 = e.m_view_height;
    // Exact: the fit's own values, copied. The panels settle after the first paint; a view
    // that was neither zoomed nor moved since fits again, or a lower view would cut the work
    // area's top.
    const bool fitted = m_fitted == std::array<double, 3>{e.m_view_scale, e.m_view_off_x, e.m_view_off_y};
    e.m_view_height = ev->size().height();
    e.m_view_width = ev->size().width();
    // Keeps the drawing at the same distance from the bottom edge.
    e.m_view_off_y += h0 - e.m_view_height;
    if (fitted) e.m_fit_view = 1;
}

void CvornView::paintEvent(QPaintEvent*) {
    // While work runs between its steps the drawing may be half changed: the last picture is shown.
    if (!vorn::work_running() || m_back.isNull()) OnDraw();
    QPainter p(this);
    std::lock_guard<std::mutex> lock(theEngine.m_lock_a);
    if (m_back.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(0, 0, m_back);
}
