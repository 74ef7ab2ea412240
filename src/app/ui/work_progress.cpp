// The window's side of long work: the operations run on this thread as before; between their
// steps the event loop is served here, with the window's input held back but for Cancel.
#include "app/ui/work_progress.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/ui/side_panel.h"
#include "engine/engine.h"
#include "platform/ticks.h"

int WorkProgress::s_show_after_ms = 300;

namespace {

// The bar counts in thousandths, so byte counts beyond the int range fit.
constexpr int kBarSteps = 1000;

bool is_input(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

WorkProgress::WorkProgress(QMainWindow* window) : QObject(window), m_window(window) {
    m_text = new QLabel(window);
    m_text->setObjectName("work_text");
    m_bar = new QProgressBar(window);
    m_bar->setObjectName("work_bar");
    m_bar->setMaximumWidth(200);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(window);
    m_cancel->setObjectName("work_cancel");
    m_cancel->setCursor(Qt::ArrowCursor);
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_cancel)})
        w->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        vorn::request_stop(vorn::kStopCancel);
        m_cancel->setEnabled(false);  // the work ends at its next step
    });
    // A headless run under a terminal reports there: the hidden window's bar would take its place.
    if (vorn::WorkSink* earlier = vorn::set_work_sink(this)) vorn::set_work_sink(earlier);
}

void WorkProgress::place_in(QStatusBar* bar) {
    // A new parent hides a widget: work already under way stays shown.
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_cancel)}) {
        const bool shown = !w->isHidden();
        bar->addWidget(w);
        w->setVisible(shown);
    }
}

WorkProgress::~WorkProgress() {
    if (m_shown) qApp->removeEventFilter(this);
    if (m_shown) QApplication::restoreOverrideCursor();
    vorn::WorkSink* old = vorn::set_work_sink(nullptr);
    if (old != this) vorn::set_work_sink(old);
}

void WorkProgress::work_begin(const std::string& what, int64_t total) {
    m_active = true;
    m_shown = false;
    m_t0 = vorn::ticks_ms();
    m_what = what;
    m_done = 0;
    m_total = total;
}

void WorkProgress::work_progress(int64_t done, int64_t total) {
    if (!m_active) return;
    m_done = done;
    m_total = total;
    if (!m_shown && vorn::ticks_passed(m_t0, uint32_t(s_show_after_ms))) show_busy();
    if (!m_shown) return;
    if (m_total > 0) {
        m_bar->setRange(0, kBarSteps);
        m_bar->setValue(int(std::clamp<int64_t>(m_done, 0, m_total) * kBarSteps / m_total));
    } else {
        m_bar->setRange(0, 0);  // a moving bar: the work cannot count itself
    }
    serve_events();
    // The tests that drive the real program on a display click the Cancel where it shows, once
    // the status bar has placed it.
    static const bool report = std::getenv("VORN_TEST_PANELS") != nullptr;
    if (report && !m_cancel_reported && m_cancel->isVisible()) {
        m_cancel_reported = true;
        std::fprintf(stderr, "%s\n", control_report_line(m_cancel).c_str());
        std::fflush(stderr);
    }
}

void WorkProgress::work_end() {
    if (m_shown) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
        m_text->hide();
        m_bar->hide();
        m_cancel->hide();
        set_enabled_controls(true);
        m_shown = false;
    }
    // The operator's Cancel ends this work only; a stop by a signal stays for the program's end.
    if (vorn::stop_reason() == vorn::kStopCancel) {
        ++m_cancelled;
        vorn::clear_stop();
    }
    m_active = false;
}

bool WorkProgress::offers_cancel() const { return m_window->isVisible(); }

void WorkProgress::show_busy() {
    const bool en = theEngine.m_language >= 2;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_text->setText(QString::fromStdString(m_what));
    m_cancel->setText(en ? "Cancel" : "取消");
    m_cancel->setEnabled(true);
    m_cancel->setVisible(vorn::work_cancellable());
    m_text->show();
    m_bar->show();
    set_enabled_controls(false);
    qApp->installEventFilter(this);
    m_shown = true;
    m_cancel_reported = false;
}

void WorkProgress::serve_events() {
    if (m_serving) return;
    m_serving = true;
    QApplication::processEvents(QEventLoop::AllEvents);
    m_serving = false;
}

void WorkProgress::set_enabled_controls(bool on) {
    // A hidden window may have no menu bar yet: none is made only to be disabled.
    if (QWidget* menu = m_window->menuWidget()) menu->setEnabled(on);
    for (QToolBar* t : m_window->findChildren<QToolBar*>()) t->setEnabled(on);
}

bool WorkProgress::eventFilter(QObject* watched, QEvent* ev) {
    // The window's keys arrive as events of their shortcut objects, not of a widget.
    if (auto* key = qobject_cast<QShortcut*>(watched)) {
        auto* owner = qobject_cast<QWidget*>(key->parent());
        return ev->type() == QEvent::Shortcut && owner && owner->window() == m_window;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != m_window) return false;  // a box the work asks through stays usable
    if (ev->type() == QEvent::Close) {
        ev->ignore();  // the window closes once the work has ended
        return true;
    }
    if (!is_input(ev->type())) return false;
    return w != m_cancel;
}
